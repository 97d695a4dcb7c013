#pragma once
// Histogram of the five beat series over the analysed beats: moments,
// classes of a fixed width, class counts and shares, mode, the fitted normal
// curve, peak height and variability index, and the texts of the results
// grid and class tables. The Histogram window, its results file and report
// only copy from these results.
#include <cstdint>
#include <string>
#include <vector>

#include "model/AnalysisInput.h"
#include "model/DataTypes.h"
#include "plots/PlotPoint.h"

namespace qen
{

// Widths used when a stored width is unusable (0 or below, or so small
// that the classes would not fit in memory).
constexpr double DefaultRRIClassWidth = 20.0; // ms
constexpr double DefaultBPClassWidth = 2.0;   // mmHg

// The histogram counts the beats of the input's range and scales its bars
// and curve to the samples of the selection (S = range.selCount).
struct HistParams {
    double rriClassWidth = DefaultRRIClassWidth; // ms
    double bpClassWidth = DefaultBPClassWidth;   // mmHg, one width for all four BP series
    double rriAxisMin = 0, rriAxisMax = 0;       // value range of the RRI classes
    double bpAxisMin = 0, bpAxisMax = 0;         // one value range for the four BP series
    // Automatic value ranges (the data's extremes, not the manual limits) are
    // widened only where an analysed beat would otherwise fall outside every
    // class (the resampled extremes can miss a beat's peak), and then just
    // far enough to hold it. Manual limits are kept as they are and beats
    // outside them are counted in no class.
    bool rriAutoRange = false, bpAutoRange = false;
    PerSeries<double> median{}; // medians of the range, shown unchanged
};

struct HistSeries {
    int32_t n = 0; // beats summed
    double mean = NotComputable();
    double sd = NotComputable();          // divisor n - 1
    double sem = NotComputable();         // sd / sqrt(n)
    double uncertainty = NotComputable(); // 2 sd / sqrt(n)
    double dispersion = NotComputable();  // sd / mean
    double skewness = NotComputable();
    double kurtosis = NotComputable(); // excess
    double median = NotComputable();

    // Classes. Bar j (0-based) is centred on binCenter[j] and covers
    // [binCenter[j] - w/2, binCenter[j+1] - w/2); binCenter holds one entry
    // more than there are bars.
    double classWidth = 0;      // w actually used
    bool widthReplaced = false; // the given width was unusable; the default was used
    double lowerBound = 0;      // L: first centre
    double upperBound = 0;      // U: first multiple of w above the value range's maximum
    double axisMin = 0, axisMax = 0, axisIncrement = 0; // bottom axis of the chart
    int32_t barCount = 0;                               // bars
    std::vector<double> binCenter;                      // barCount + 1
    std::vector<int64_t> binCount;                      // raw counts (class table)
    std::vector<double> binShare;                       // shares of the counted beats (sum 1)
    int64_t counted = 0;                                // beats that fell in a bar
    double classInterval = NotComputable();             // binCenter[1] - binCenter[0]

    double fxUpper = NotComputable(); // peak of the normal curve, S w / (sqrt(2 pi) sd)
    double peakHeight = 0;            // larger of fxUpper and the tallest bar
    double variabilityIndex = NotComputable();
    double mode = NotComputable(); // centre of the first tallest bar

    // Chart series.
    std::vector<PlotPoint> bars;  // (centre, S * share), one point a bar
    std::vector<PlotPoint> curve; // normal curve, 200 points; empty without an SD
    PlotPoint headRoom;           // (0, 1.2 * peak)
    std::vector<PlotMark> marks;  // Mean, -SD, +SD, Mode, Median (those computable)
    PlotMark medianMark;          // blood-pressure series: median labelled with its name
};

struct HistResult {
    PerSeries<HistSeries> series;
};

HistResult ComputeHistogram(const AnalysisInput& in, const HistParams& params);

// Text of the results grid: row 1..11 (Mean, Std.Dev., Mode, Median,
// Dispersion, Skeweness, Kurtosis, F(x) Upper, Uncertainty, Variability Ind.,
// Class Interval), "." as separator, "n/a" for a value that cannot be computed.
std::string HistGridText(const HistSeries& s, int row, int decimals);

// Class tables as text cells [row][column]: the header row, one row per bar
// (its lower edge, never below 0, and its count), then the "No. of Bars="
// row. The RRI table has 2 columns; the blood-pressure table 5 (edge, SBP,
// MBP, DBP, PP), the four series sharing their classes. decimalSep is the
// user's decimal separator for the edges.
using TextTable = std::vector<std::vector<std::string>>;
TextTable HistClassTableRRI(const HistResult& r, char decimalSep);
TextTable HistClassTableBP(const HistResult& r, char decimalSep);

// Lower edge as the class tables list it: general format, cut one
// character after a "," separator.
std::string HistEdgeText(double edge, char decimalSep);

// Powers of the normal curve: IntegerPower by repeated squaring; RealPower
// takes that route for integral exponents, else exp(e ln b).
double IntegerPower(double base, int64_t exponent);
double RealPower(double base, double exponent);

} // namespace qen
