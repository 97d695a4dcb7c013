#pragma once
// The PowerLab Chart text converter: a head, then one line per sample with
// its time in the first column and one TAB-separated column per channel.
// Column settings are 0-based indexes of the dialog's lists.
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

// The conversion pass (ChartBeats.h).
ConversionPass ConvertChartText(std::string_view text, int columnCount, const TImportSettings& s,
                                int64_t lineEstimate,
                                const std::function<void(int)>& progress = {});

// The whole conversion of a file with its dialog cycle.
ConvertResult ConvertChart(const ConvertRequest& request, ConvertServices& sv);

// Decimals that show a gain as it is (at most 6).
int GainDecimals(double gain);

} // namespace qen::convert
