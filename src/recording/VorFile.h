#pragma once
// The VOR recording file: one line per beat with five blank-separated numbers
// (time ms, RR interval ms, SBP, MBP, DBP mmHg), no header. Also the files
// that live beside a recording: event markers (".ema") and the patient
// record (".rec"), and the line filter of Save As.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/FileIO.h"
#include "model/DataTypes.h"
#include "recording/RecordingText.h"

namespace qen
{

// The file beside a recording with its last three characters replaced by ext
// ("rec01.VOR" -> "rec01.rec"). When that exact name does not exist, a file
// in the same folder whose name differs only in case is returned instead.
std::string FileBeside(const std::string& recordingName, std::string_view ext);

// ---- Number text on hot paths (no allocation) -------------------------------

// Reads a whole token as a plain decimal number with "." (a leading "+"
// allowed); false for anything else.
bool ParsePlainNumber(std::string_view token, double& value);
// Appends v with the given decimals (0..9), "." as separator; non-finite
// values are written as "n/a".
void AppendFixed(std::string& out, double v, int decimals);
// The same into p, which has room for FixedTextRoom characters; returns the end.
inline constexpr size_t FixedTextRoom = 420;
char* WriteFixed(char* p, double v, int decimals);
// The value ParsePlainNumber reads back from WriteFixed(v, 6), without the
// text where the arithmetic gives it exactly; false where the text reads as
// no number ("n/a").
bool ReadBackFixed6(double v, double& readBack);

// A double as the single-precision arrays hold it; out-of-range values
// saturate instead of overflowing the conversion.
inline float ToSingle(double v)
{
    constexpr double Max = 3.4028234663852886e38;
    return static_cast<float>(v > Max ? Max : (v < -Max ? -Max : v));
}

// ---- VOR lines --------------------------------------------------------------

// One line of a VOR file split the way the beat reader does it: blanks
// trimmed and collapsed, fields 1..4 up to the next blank, field 5 the rest,
// "," read as ".". A field that is not a number reads as 0.
struct VorLine {
    double field[5] = {0, 0, 0, 0, 0};
    int64_t lineNo = 0;
    int32_t fieldCount = 0;   // blank-separated texts on the line
    bool rrIsNumber = false;  // field 2 is a number
    bool plainTimeRR = false; // fields 1 and 2 are numbers with "." (the resampler's demand)
    // Only a line with a positive RR interval is a beat, for the beat
    // series and the resampler alike; positive as the single-precision
    // arrays hold it, so that no loaded beat has an RR interval of 0.
    bool IsBeat() const { return rrIsNumber && ToSingle(field[1]) > 0.0f; }
};

// True when the line holds nothing but blanks.
bool IsBlankLine(std::string_view line);
// Splits and converts one non-blank line.
VorLine ParseVorLine(std::string_view line);

// How much of a long file a table keeps. A load keeps what its series can
// hold and what their spline needs beyond it: lines are kept up to a beat at
// which all of these hold (every line by default):
// - the RR intervals summed since the first knot (the beat after the first)
//   passed knotSpan seconds;
// - it holds all three pressures, so that no gap in their readings reaches
//   into the kept span from beyond it;
// - maxBeats beats are kept, or its time column lies more than timeSpan
//   seconds after the first beat's.
struct VorKeep {
    double knotSpan = std::numeric_limits<double>::infinity();
    double timeSpan = std::numeric_limits<double>::infinity();
    int64_t maxBeats = std::numeric_limits<int64_t>::max();
};

// What the lines after those a table keeps hold, counted and checked as the
// kept ones are, without keeping them.
struct VorRest {
    int64_t lines = 0;            // non-blank lines
    int64_t beats = 0;            // of them with a positive RR interval
    int64_t firstSkippedLine = 0; // the first of them without one
    int64_t timeGoesBackAt = 0;   // the first beat whose time is before the previous beat's
    // The first line that is no VOR line (lineNo 0: none); the rest of the
    // file is not read after it.
    VorLine damaged;
    std::vector<double> shortRR; // RR intervals below MinMedianRR, ms
    double fileSeconds = 0;      // the RR intervals of the whole file, summed in order, s
};

// Every non-blank line of a VOR file, in order, up to where VorKeep stops
// keeping them. The file may be UTF-8 (with or without a byte-order mark),
// UTF-16 or UTF-32 with a byte-order mark, with LF, CR LF or CR line ends.
struct VorTable {
    std::string fileName;
    std::vector<VorLine> lines;
    VorRest rest;
    int64_t fileLines = 0; // lines read from the file, blank ones included
    // Lines of the file follow those kept.
    bool Partial() const { return rest.lines > 0; }
};
FileStatus ReadVorTable(const std::string& fileName, VorTable& table, const VorKeep& keep = {});
void ParseVorText(std::string_view text, VorTable& table, const VorKeep& keep = {});

// What a load must know of a table before it uses it.
// Of the whole file, the lines a table does not keep included.
struct VorTableCheck {
    int64_t beats = 0;            // lines with a positive RR interval
    int64_t linesSkipped = 0;     // lines without one
    int64_t firstSkippedLine = 0; // line number of the first of them
    int64_t timeGoesBackAt = 0;   // first beat line whose time is before the previous beat's
    // ms, over the beats; over the kept ones when the table keeps part of
    // the file and the file's median is not below MinMedianRR.
    double medianRR = 0;
};
// Below this median the RR column is not in milliseconds (seconds, most
// likely); the RR intervals of small animals lie far above it.
inline constexpr double MinMedianRR = 10.0;
// Refuses a table that is not a recording: a line without exactly five
// fields, a time or RR interval that is not a plain number, no beat at all,
// or a median RR interval below MinMedianRR. The message names the file and,
// for a damaged line, its number.
FileStatus CheckVorTable(const VorTable& table, VorTableCheck& check);
// The line number of the first beat whose time column lies before that of
// the beat before it, in the whole file; 0 when the column never goes back.
int64_t FirstBackwardTimeLine(const VorTable& table);

// ---- Beat reader --------------------------------------------------------------

struct BeatReadInfo {
    int64_t beatsInFile = 0;  // lines with a positive RR interval
    int64_t beatsLoaded = 0;  // BeatLast + 1
    int64_t linesSkipped = 0; // lines without a positive RR interval
    bool timesFromRR = false; // the time column goes back: times are RR sums
};

// Fills beats from the lines of the table with a positive RR interval (the
// others are no beats): the first is beat 0 at time 0, the others follow at
// their time less its time. When the time column goes back somewhere in the
// file, every beat time is the sum of the RR intervals after the first beat
// instead, as the resampler counts it. Stops at the array size or the kept
// lines. Fails when no line has a positive RR interval. Entries above
// BeatLast are left as they were.
FileStatus ReadVORFile(const VorTable& table, TBeatSeries& beats, BeatReadInfo& info);
FileStatus ReadVORFile(const std::string& fileName, TBeatSeries& beats, BeatReadInfo& info);

// ---- Event markers and patient record ---------------------------------------

// Markers of an ".ema" file: time in ms, TAB, text. At most MaxEventMarkers
// are kept; lines whose time is not a number are skipped. Marker and patient
// files that are not valid UTF-8 are read as Windows-1252.
struct EventMarkerData {
    std::vector<double> time; // s
    std::vector<std::string> text;
    int64_t linesIgnored = 0; // markers beyond the limit
};
FileStatus ReadEventMarkerFile(const std::string& fileName, EventMarkerData& markers);
EventMarkerData ParseEventMarkers(std::string_view text);
// Copies markers into the marker list (times, texts, count).
void StoreEventMarkers(const EventMarkerData& markers, TEventMarkerList& list);

// The twelve lines of a patient file; missing lines stay empty.
FileStatus ReadPatientFile(const std::string& fileName,
                           Array1<std::string, PatientRecordLines>& record);

// ---- Save As -------------------------------------------------------------------

struct SaveRangeParams {
    double sampleStep = 0.5;
    int32_t selFirstDrawn = 0;  // first resampled sample of the shown range
    int32_t selLastClipped = 0; // last resampled sample of the shown range
    int32_t resCount = 0;       // samples of the loaded recording
};

// Writes the beats of source whose rounded time lies in the shown range to
// target as a VOR file. A range that covers the whole recording writes every
// beat line. The target is written atomically, so it may be the source.
FileStatus FileSaveAsLines(const std::string& source, const std::string& target,
                           const SaveRangeParams& params, int64_t* linesWritten = nullptr);

// Appends one VOR line as Save As writes it: time, SBP, MBP and DBP with three
// decimals, the RR interval as read; CR LF.
void AppendVorLine(std::string& out, const VorLine& line);

} // namespace qen
