#pragma once
// The Histogram window's results file: the twelve distribution measures of
// RRI, SBP, MBP, DBP and PP, then every class of every series with its edges
// and its drawn height. Also the measures as the report lists them.
#include <array>
#include <string>

#include "plots/HistCompute.h"

namespace qen
{

// What the file says about the recording and the range.
struct HistFileInfo {
    std::string fileName;                       // DisplayFileName
    double rangeStart = 0, rangeEndClipped = 0; // s
    int32_t selCount = 0;                       // S: the drawn bars add up to it
};

// The twelve rows of the file and the report, in order; captions as the
// report shows them.
inline constexpr int HistMeasureCount = 12;
inline constexpr std::array<const char*, HistMeasureCount> HistMeasureCaptions = {
    "Class Interval", "Mean",      "Std. Deviation", "Std. Error",
    "Mode",           "Median",    "F(x) Upper",     "Uncertainty",
    "Dispersion",     "Skeweness", "Kurtosis",       "Variability Index"};
// Value of measure row (0-based) of a series; NaN where it cannot be computed.
double HistMeasure(const HistSeries& s, int row);

// "Histogram of <file> from <start> to <end> s" / "of <file> from ...".
std::string HistRangeText(const HistFileInfo& info);

// The quantity of a bar: its drawn height S x share, rounded half up.
int64_t HistBarQuantity(const HistSeries& s, size_t bar, int32_t selCount);

// The file's text, lines ended by CR LF; values with `decimals` decimals
// right-aligned in 14 characters, "n/a" where they cannot be computed.
std::string HistResultsText(const HistResult& r, const HistFileInfo& info, int decimals);

} // namespace qen
