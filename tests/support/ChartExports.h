#pragma once
// PowerLab Chart exports written from a known beat series, as a recording
// device writes them: each channel holds a beat's value over one interval,
// the RR column over the interval that leads to the beat (shown before it)
// or over the one that follows it (shown once the beat's interval has
// ended), each pressure channel from its own moment on, up to a whole beat
// late or early, some beats updated inside the beat. A column may hold a
// waveform or noise instead. The writer also tells, from the series and
// what the file shows of it, which beats the file proves, which no
// conversion can tell, and where the file holds runs and pauses, so that a
// conversion can be checked against the truth.
#include <array>
#include <cstdint>
#include <random>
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

// A pressure column that updates inside a beat, as a cyclic measurement
// does: from the beat's moment it shows shownFirst, and the beat's own value
// only from the part at of the beat's interval on.
struct MidBeatUpdate {
    size_t beat = 0;
    int column = 2; // 2 SBP, 3 DBP
    double at = 0.5;
    int shownFirst = 0;
};

// A column that holds no beat's values but changes at every sample.
enum class OddColumn { None, Waveform, Noise };

// The unit of the time column (and of the head's Interval= line).
enum class TimeUnit { Seconds, Milliseconds };

// One beat's moment in a pressure channel moved, as a shorter or longer
// pulse transit moves it.
struct MomentShift {
    size_t beat = 0;
    int column = 2; // 2 SBP, 3 DBP
    int64_t us = 0;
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
    std::vector<MidBeatUpdate> updates = {};
    // The column (2 SBP, 3 DBP) that holds a pressure waveform or noise.
    OddColumn odd = OddColumn::None;
    int oddColumn = 2;
    // A beat's moment in a pressure channel varies around its lag: normal,
    // with this standard deviation, drawn from jitterSeed.
    int64_t sbpJitterUs = 0, dbpJitterUs = 0;
    // The lag counts from the beat's end in the RR column (the next beat's
    // start), as a DBP shown at the beat's end.
    bool sbpFromEnd = false, dbpFromEnd = false;
    // The lag grows by this much from the first beat to the last.
    int64_t sbpDriftUs = 0, dbpDriftUs = 0;
    // The lag moves by this much from beat stepBeat on: a sensor moved.
    int64_t sbpStepUs = 0, dbpStepUs = 0;
    size_t stepBeat = 0;
    std::vector<MomentShift> shifts = {};
    TimeUnit timeUnit = TimeUnit::Seconds;
    uint64_t jitterSeed = 0;
};

const char* PlacementName(ValuePlacement p);

// Where each beat's value begins to show in a pressure channel (column 2
// SBP, 3 DBP), on the series' time axis (us): its lag from the beat's start
// or end in the RR column, with its drift, step, shift and jitter, kept in
// order a sample apart. One more for the value after the series.
std::vector<int64_t> ChannelMoments(const std::vector<SeriesBeat>& series,
                                    const ChartExportSpec& spec, int column);
const char* ChannelName(RRChannel c);
// The decimals spec gives the RR text of channel c.
int RRDecimals(RRChannel c, int decimals = -1);
// The text the RR channel shows for an interval, and the interval it reads as.
std::string ChannelText(RRChannel c, int rrMs, int decimals = -1);
double ShownInterval(RRChannel c, int rrMs, int decimals = -1);

// Where each beat's interval begins in the RR channel (us), and where the
// last one ends: the series' first beat falls at 0.3337 s.
std::vector<int64_t> RRSpans(const std::vector<SeriesBeat>& series, ValuePlacement placement);

// Which pressure channels a conversion pairs with their beats (those whose
// pairing its notice does not call unclear): an index of ExportedBeat's
// proven and untold.
enum Pairing : uint8_t { NoChannelPaired = 0, SbpPaired = 1, DbpPaired = 2, BothPaired = 3 };

// A beat of the series as the export shows it.
struct ExportedBeat {
    size_t index = 0;     // in the series
    double rrMs = 0;      // as its RR text reads
    int sbp = 0, dbp = 0; // 0: a missing reading
    // The file shows its final value (the one after any update inside the
    // beat) in a sample that is clearly the beat's own: farther than a
    // sample and three standard deviations of the channel's jitter from the
    // beat's moment and from the next beat's, the beat not cut where the
    // file begins, pauses or ends. Where not, a conversion may take the
    // reading for missing, or for the value an update shows first (alt,
    // where there is one).
    bool sbpShown = false, dbpShown = false;
    int sbpAlt = 0, dbpAlt = 0;
    // The values the channel shows for the beats before and after it (for
    // the first and last beat, what it shows before and after the series;
    // -1: none): a conversion that says it cannot tell which beat each
    // value of the channel belongs to may give the beat one of them.
    std::array<int, 2> sbpNeighbours{-1, -1}, dbpNeighbours{-1, -1};
    // Its column holds no beat's values: any value is the column's.
    bool sbpAny = false, dbpAny = false;
    // The RR column never shows its value: its RR cells are empty, or the
    // samples stop over all of it.
    bool hidden = false;
    // By the channels a conversion pairs (Pairing): the file proves the
    // beat. Its RR text differs from the one shown just before it, or it
    // begins what the file shows of a run of one text, or a paired pressure
    // changes to its value at its moment, both values shown close around
    // the change, a beat after a beat whose start the file shows or a beat
    // before one.
    std::array<bool, 4> proven{};
    // By the channels a conversion pairs: no conversion can tell it, so it
    // may be left out without a word. A beat cut where the file or a block
    // begins or ends, with the RR text of its neighbour, that shows no
    // longer than that run's imprecision (shown from the beat on, any last
    // one); the first beat after a new block that may be the one before
    // going on; a beat the break between two blocks hides.
    std::array<bool, 4> untold{};
    // Where the file shows it: its block and its first sample of the RR
    // column (ms of the file's time, whatever the unit of its time column).
    int block = 0;
    double fromMs = 0;
};

// A run of one RR text as the file shows it.
struct ExportedRun {
    int block = 0;
    double firstMs = 0, lastMs = 0; // its first and last sample, file time
    // The samples of the RR column just outside it, where no pause lies
    // between: it may begin or end anywhere in between.
    double beforeMs = 0, afterMs = 0;
    double lo = 0, hi = 0;     // the intervals its text stands for
    std::vector<size_t> beats; // in ChartExportFile::beats
    bool endsBlock = false;    // the file or its block ends with it
    bool endsAtChange = false; // the next run begins with a change of the RR text
};

// Where the RR column shows no value between two of its samples for at least
// half the shortest interval: samples stop, the column is empty, or a new
// block begins.
struct ExportedPause {
    int block = 0;      // of the samples after it
    double startMs = 0; // the first sample missing or empty, file time
    double ms = 0;      // from the last sample before it to the first after it
    bool newBlock = false;
    size_t runBefore = 0; // in ChartExportFile::runs
};

struct ChartExportFile {
    std::string text;
    std::vector<ExportedBeat> beats; // those the file shows or hides, in order
    std::vector<ExportedRun> runs;
    std::vector<ExportedPause> pauses;
    int64_t samples = 0;
    int blocks = 1;
    double stepMs = 1;
    // Where each beat's value begins to show in SBP and DBP (ChannelMoments).
    std::vector<int64_t> sbpAtUs, dbpAtUs;
    double shortestLo = 0; // the shortest interval any RR text shown stands for
    ValuePlacement placement = ValuePlacement::BeforeBeat;
};

// The export: a head of six lines, then one line per sample with its time
// (in seconds, or in ms as spec.timeUnit says), the RR channel, SBP and DBP. The beats fall between
// samples (the first at 0.3337 s); the first sample lies firstCut before the end of the first
// beat's interval in the RR channel, and the last one lastCut into the last beat's interval.
ChartExportFile WriteChartExport(const std::vector<SeriesBeat>& series,
                                 const ChartExportSpec& spec);
std::string ChartExport(const std::vector<SeriesBeat>& series, const ChartExportSpec& spec);

// How a conversion differs from the truth of its export, as "kind: what":
// a beat the export does not show in that place (invented), a proven beat
// left out (proven-lost), a beat left out where no doubt names it or more
// there than the doubts say (untold-loss), a pressure written missing where
// the file shows it (missing-reading), a neighbour's where the notice does
// not say the channel's pairing is unclear (neighbour-reading), the first
// value of an update where the final one is shown (update-reading), or no
// beat's (wrong-reading), a running time that is not the sum of the shown
// intervals (running-time), a doubt whose place is no pause or run of the
// file there (doubt-place) or whose count is more than the file can hold
// there (doubt-bound), a notice that is not the doubts' (notice). Empty
// when none.
std::string ConversionDifference(const convert::ChartBeats& got, const ChartExportFile& file);

// Its kind ("ok" where empty).
std::string DifferenceKind(const std::string& difference);

// The channels (Pairing bits) whose pairing a notice's first line calls
// unclear; none where it has no such line or does not say it in the one form.
int UnclearPairing(const std::string& notice);

// The first line of a notice that cannot tell which beat each value of the
// channels (Pairing bits, one at least) belongs to, with its line end; the
// rest of the notice follows it.
std::string UnclearPairingLine(int unclear);

// The conversion pass over an export with its columns, with its doubts.
convert::ChartBeats ConvertChartBeats(const ChartExportFile& file, RRChannel c);

// An export written from a series, and its conversion.
struct ExportConversion {
    ChartExportFile file;
    convert::ChartBeats got;
};
ExportConversion ConvertExport(const std::vector<SeriesBeat>& series, const ChartExportSpec& spec);

inline constexpr ValuePlacement BothPlacements[] = {ValuePlacement::BeforeBeat,
                                                    ValuePlacement::FromBeat};
// "before the beat, 100 Hz", for a test's trace.
std::string PlacementAndRate(ValuePlacement placement, int rate);

// A sinus rhythm of n beats, 0.7 to 1.0 s with its breathing swing, whose
// pressures change at every beat.
std::vector<SeriesBeat> SinusSeries(int n);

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

// A random export as devices write them: sinus rhythm with its swing and
// noise, runs of equal intervals, premature beats, bigeminy, paced
// stretches, AF and tachycardia, pressures that wander, stay for long
// stretches or go missing; both placements, 10 to 1000 Hz, time in s or ms,
// RR in s, ms or heart rate at several precisions; each channel's moment
// with its jitter, early or late up to a whole beat, from the beat's start
// or end, drifting, moved partway or for single beats; updates inside
// beats, a waveform or noise column, texts in cells, blank RR beats, gaps,
// pauses and new blocks, cut edges; 4 beats to 160. family: what it shows
// most ("plain", "jitter", "drift", "step", "shift", "dbp-end",
// "before-rr", "late", "short", "low-rate", "ms-time", "updates",
// "odd-column", "pauses", "blank-rr", "text-cells", "paced", "whole-hr",
// "bigeminy", "af", "steady"); what: the export in words, for a failure.
struct RandomChartExport {
    std::vector<SeriesBeat> series;
    ChartExportSpec spec;
    std::string family;
    std::string what;
};
RandomChartExport MakeRandomChartExport(std::mt19937_64& rng);

} // namespace qen::test
