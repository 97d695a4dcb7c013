#pragma once
// The PowerLab Chart text converter: a head, then one line per sample with
// its time in the first column and one TAB-separated column per channel.
// Channels of beat-to-beat values hold each beat's value over a whole
// interval, so a row whose RR text differs from that of the line before
// starts a beat, and a run of one RR value holds the beats of that interval
// the file shows in it. Column settings are 0-based indexes of the dialog's
// lists.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "import/ConvertFrame.h"

namespace qen::convert
{

// Lines of the head: the preview and the time-step test use them.
inline constexpr int ChartHeadLines = 31;
// The first data line is searched among lines 2..29.
inline constexpr int ChartLastSearchLine = 29;
// Items of the column lists ("Column 1" .. "Column 16").
inline constexpr int ChartColumnItems = 16;
inline constexpr double ChartGainMin = 0.1;
inline constexpr double ChartGainMax = 100000;
inline constexpr int ChartOffsetMax = 1000;

std::string ChartCaption(const std::string& source);
inline constexpr const char* ChartFormatName = "a PowerLab\u2122 Chart TXT format";
inline constexpr const char* ChartNotCompatibleText =
    "The selected file either is not a PowerLab\u2122 Chart compatible file\r\n or the "
    "parameters were set incorrectly.";
const std::array<std::string, 4>& ChartExamples();

// The head: lines 1..31, line 1 without its blanks when it holds a TAB,
// lines 2..31 with their blanks collapsed; lines the file lacks are empty.
std::vector<std::string> ChartHead(std::string_view text);

struct ChartRecognition {
    bool ok = false;
    int firstDataLine = 0; // D, 1-based
};
// The first data line D is the first of lines 2..29 whose first field is a
// number; line D+1 must hold a TAB, and the times of lines D+1..31 must step
// evenly (compared at 0.1 ms).
ChartRecognition RecogniseChart(const std::vector<std::string>& head);

// A line with its blanks collapsed, cut at TABs into columnCount fields (the
// last takes the rest), decimal commas turned into points.
std::vector<std::string> SplitChartLine(std::string_view line, int columnCount);
// Field k (0-based list index + 1 = 1-based); empty for a column the line lacks.
const std::string& ChartField(const std::vector<std::string>& fields, int k);

// The TABs of line offset+1 (blanks collapsed) plus one.
int ChartColumnCount(std::string_view text, int offset);

struct ChartFirstRow {
    bool found = false;
    std::string line; // as read
};
// The first line after line offset+1 whose RR, SBP and DBP fields are numbers.
ChartFirstRow ChartFindFirstRow(std::string_view text, int columnCount, const TImportSettings& s);
// True when the first row fails the checks: none found, no TAB, or the text
// after its last TAB is no number.
bool ChartFirstRowRefused(const ChartFirstRow& row);

// The conversion pass: a row with a number in its RR column whose text
// differs from the sample before starts a run of one value. A run that the
// next value ends holds as many beats of its interval as its length gives,
// at the precision of its text, in the placement the file's runs show
// (values shown before their beats, or from the beat on until the next);
// where more than one count fits, the smallest is kept and told. A run that
// no next value ends (a gap, the end of a block or of the file) keeps the
// beats it shows for certain: those whose pressures begin where they would
// begin and, shown before the beat, those that have begun; the notice says
// how many such runs may hold more. In a file that shows neither placement
// clearly, runs ended by a next value are one beat each. A run's first beat
// takes the pressures of its first sample, a further beat those shown
// midway through its interval; a missing pressure is written as 0. A row
// with text where its time or a pressure belongs (a head line) is no
// sample, and times that go back or leap ahead begin a new block.
ConversionPass ConvertChartText(std::string_view text, int columnCount, const TImportSettings& s,
                                int64_t lineEstimate,
                                const std::function<void(int)>& progress = {});

// Runs of one value whose beats a file leaves in doubt.
struct ChartDoubts {
    // Ended by a next value in a file that shows no placement clearly, and
    // long enough for more than one beat.
    int64_t unclearRuns = 0;
    // Ended by no next value, and long enough for beats the file does not show.
    int64_t openRuns = 0;
    // Their length fits more than one count at the precision of their text.
    int64_t coarseRuns = 0;
};
// What the user is told about them; empty when there are none.
std::string ChartNotice(const ChartDoubts& doubts);

// The notice of a file whose runs show neither placement clearly, runs of
// them long enough for more than one beat.
std::string UnclearPlacementNotice(int64_t runs);

// The whole conversion of a file with its dialog cycle.
ConvertResult ConvertChart(const ConvertRequest& request, ConvertServices& sv);

// Decimals that show a gain as it is (at most 6).
int GainDecimals(double gain);

} // namespace qen::convert
