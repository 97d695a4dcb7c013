#pragma once
// PowerLab Chart exports written from a known beat series, as a recording
// device writes them: each channel holds a beat's value over one interval,
// the RR column over the interval that leads to the beat (shown before it)
// or over the one that follows it (shown once the beat's interval has
// ended), each pressure channel from its own moment on. The writer also
// tells which beats the file shows and which of them it proves, so that a
// conversion can be checked against the truth.
#include <cstdint>
#include <string>
#include <vector>

#include "import/ChartBeats.h"
#include "import/ChartConvert.h"
#include "model/DataTypes.h"

namespace qen::test
{

struct SeriesBeat {
    int rrMs = 0; // the interval that ends at the beat
    // 0: a missing reading, whose cells hold ChartExportSpec::missingText.
    int sbp = 0, dbp = 0;
};

// 81 beats of sinus rhythm between 0.64 and 1.16 s with its breathing swing,
// runs of two and three equal intervals, a premature beat (0.52 s) with its
// compensatory pause (1.26 s), a pause of 4 s and a last beat equal to the
// one before. Neighbouring beats never share their pressures.
std::vector<SeriesBeat> RealShapedSeries();

enum class ValuePlacement { BeforeBeat, FromBeat };
// Heart rates with six decimals, or as whole numbers (a coarse text: "75"
// stands for any interval from 794.7 to 805.4 ms).
enum class RRChannel { Seconds, Milliseconds, HeartRate, WholeHeartRate };

// Cells that hold a text instead of their value: in column 0 (the time), 1
// (RR), 2 (SBP) or 3 (DBP) of the first samples written at or after fromUs
// (on the series' time axis).
struct CellText {
    int64_t fromUs = 0;
    int samples = 1;
    int column = 0;
    std::string text;
};

// Samples left out from fromUs (on the series' time axis) for lengthUs; with
// newBlock the file goes on with a new block: its head lines, then times
// from 0.
struct SampleGap {
    int64_t fromUs = 0;
    int64_t lengthUs = 0;
    bool newBlock = false;
};

struct ChartExportSpec {
    ValuePlacement placement = ValuePlacement::BeforeBeat;
    int rate = 1000; // samples per second; a divisor of 1,000,000
    RRChannel channel = RRChannel::Seconds;
    // Where in the last beat's interval the export ends, as a part of it.
    double lastCut = 0.5;
    // Beats whose RR field stays empty while their values are shown (gaps
    // in the RR column); their pressures are still there.
    std::vector<size_t> blankRR = {};
    // Decimals of the RR text; -1: the channel's own (s 3, ms 0, heart
    // rate 6, whole heart rate 0).
    int decimals = -1;
    // How much of the first beat's interval the export shows, as a part of it.
    double firstCut = 1;
    // How long after the RR column each pressure channel shows a beat's
    // value (negative: before it).
    int64_t sbpLagUs = 0, dbpLagUs = 0;
    std::vector<CellText> cells = {};
    std::vector<SampleGap> gaps = {};
    std::string missingText = "";
};

const char* PlacementName(ValuePlacement p);
const char* ChannelName(RRChannel c);
// The decimals spec gives the RR text of channel c.
int RRDecimals(RRChannel c, int decimals = -1);
// The text the RR channel shows for an interval, and the interval it reads as.
std::string ChannelText(RRChannel c, int rrMs, int decimals = -1);
double ShownInterval(RRChannel c, int rrMs, int decimals = -1);

// Where each beat's interval begins in the RR channel (us), and where the
// last one ends: the series' first beat falls at 0.3337 s.
std::vector<int64_t> RRSpans(const std::vector<SeriesBeat>& series, ValuePlacement placement);

// A beat of the series as the export shows it.
struct ExportedBeat {
    size_t index = 0;     // in the series
    double rrMs = 0;      // as its RR text reads
    int sbp = 0, dbp = 0; // 0: a missing reading
    // Its value is shown in fewer than half the samples of its time in the
    // channel (counting those where the RR column shows no pause around
    // it), a text hides it in some, or the beat is cut where the file
    // begins, breaks off or ends: a conversion may take it for missing.
    bool sbpFaint = false, dbpFaint = false;
    // The file proves the beat: its RR text differs from the one shown just
    // before it, or it begins what the file shows of a run of one text, or
    // a pressure changes to its value where both values are shown close
    // around the change, in a channel that changes with the RR text at
    // least three times (so that its moment can be learned).
    bool proven = false;
    // Shown with the RR text of its neighbour only briefly where the file
    // begins or breaks off (a sample at the end; at the start no longer
    // than the text's imprecision and three samples): no conversion can
    // tell it.
    bool untold = false;
};

struct ChartExportFile {
    std::string text;
    std::vector<ExportedBeat> beats; // those the file shows, in order
    int64_t samples = 0;
};

// The export: a head of six lines, then one line per sample with its time
// in seconds, the RR channel, SBP and DBP. The beats fall between samples
// (the first at 0.3337 s); the first sample lies firstCut before the end of
// the first beat's interval in the RR channel, and the last one lastCut into
// the last beat's interval.
ChartExportFile WriteChartExport(const std::vector<SeriesBeat>& series,
                                 const ChartExportSpec& spec);
std::string ChartExport(const std::vector<SeriesBeat>& series, const ChartExportSpec& spec);

// How a conversion differs from the truth of its export: a beat that the
// export does not show in that place (invented), a proven beat left out, a
// beat left out where no doubt names it or more there than the doubt says,
// a pressure that is not the beat's (0 only where it is faint), a running
// time that is not the sum of the shown intervals, a notice that is not the
// doubts'. Empty when none.
std::string ConversionDifference(const convert::ChartBeats& got, const ChartExportFile& file);

// The conversion pass over an export with its columns, with its doubts.
convert::ChartBeats ConvertChartBeats(const ChartExportFile& file, RRChannel c);

// The column settings of such an export.
void ChartExportColumns(TImportSettings& s, RRChannel c);

// The conversion pass over such an export, with its columns.
convert::ConversionPass ConvertChartExport(const std::string& text, RRChannel c);

// How a VOR text differs from the series as the RR channel shows it: its
// first beat whose running time, RR interval or pressures differ (to the VOR
// file's decimals), or its number of beats; empty when it holds the series.
std::string DifferenceFromSeries(const std::string& vor, const std::vector<SeriesBeat>& series,
                                 RRChannel channel = RRChannel::Milliseconds);

// The rows of a VOR text: time, RR, SBP, MBP, DBP.
std::vector<std::vector<double>> VorRows(const std::string& vor);

} // namespace qen::test
