#pragma once
// Histogram of the five beat series over the analysed beats: moments,
// classes of a fixed width, class counts and shares, mode, the fitted normal
// curve, peak height and variability index, and the texts of the results
// grid and class tables. The Histogram window, its results file and report
// only copy from these results.
#include <cstdint>
#include <string>
#include <vector>

#include "app/Variable.h"
#include "plots/PlotPoint.h"

namespace qen
{

// Widths used when a stored width is unusable (0 or below, or so small
// that the classes would not fit in memory).
constexpr double DefaultRRIClassWidth = 20.0; // ms
constexpr double DefaultBPClassWidth = 2.0;   // mmHg

struct HistParams {
    int32_t FirstBeat = 0; // analysed beats FirstBeat..LastBeat
    int32_t LastBeat = -1;
    int32_t SampleTotal = 0; // S: resampled samples of the selection, scale of bars and curve
    double RRIClassWidth = DefaultRRIClassWidth; // ms
    double BPClassWidth = DefaultBPClassWidth;   // mmHg, one width for all four BP series
    double RRIAxisMin = 0, RRIAxisMax = 0;       // value range of the RRI classes
    double BPAxisMin = 0, BPAxisMax = 0;         // one value range for the four BP series
    // Automatic value ranges (the data's extremes, not the manual limits) are
    // widened to the analysed beats, so that every beat falls in a class even
    // where the resampled extremes miss a beat's peak. Manual limits are kept
    // as they are and beats outside them are counted in no class.
    bool RRIAutoRange = false, BPAutoRange = false;
    Array1<double, SeriesCount> Median{}; // medians of the range, shown unchanged
};

struct HistSeries {
    int32_t N = 0; // beats summed
    double Mean = NotComputable();
    double SD = NotComputable();          // divisor N - 1
    double SEM = NotComputable();         // SD / sqrt(N)
    double Uncertainty = NotComputable(); // 2 SD / sqrt(N)
    double Dispersion = NotComputable();  // SD / Mean
    double Skewness = NotComputable();
    double Kurtosis = NotComputable(); // excess
    double Median = NotComputable();

    // Classes. Bar j (0-based) is centred on BinCenter[j] and covers
    // [BinCenter[j] - w/2, BinCenter[j+1] - w/2); BinCenter holds one entry
    // more than there are bars.
    double ClassWidth = 0;      // w actually used
    bool WidthReplaced = false; // the given width was unusable; the default was used
    double LowerBound = 0;      // L: first centre
    double UpperBound = 0;      // U: first multiple of w above the value range's maximum
    double AxisMin = 0, AxisMax = 0, AxisIncrement = 0; // bottom axis of the chart
    int32_t BarCount = 0;                               // n
    std::vector<double> BinCenter;                      // n + 1
    std::vector<int64_t> BinCount;                      // n raw counts (class table)
    std::vector<double> BinShare;                       // n shares of the counted beats (sum 1)
    int64_t Counted = 0;                                // beats that fell in a bar
    double ClassInterval = NotComputable();             // BinCenter[1] - BinCenter[0]

    double FxUpper = NotComputable(); // peak of the normal curve, S w / (sqrt(2 pi) SD)
    double PeakHeight = 0;            // larger of FxUpper and the tallest bar
    double VariabilityIndex = NotComputable();
    double Mode = NotComputable(); // centre of the first tallest bar

    // Chart series.
    std::vector<PlotPoint> Bars;  // (centre, S * share), n points
    std::vector<PlotPoint> Curve; // normal curve, 200 points; empty without an SD
    PlotPoint HeadRoom;           // (0, 1.2 * peak)
    std::vector<PlotMark> Marks;  // Mean, -SD, +SD, Mode, Median (those computable)
    PlotMark MedianMark;          // blood-pressure series: median labelled with its name
};

struct HistResult {
    Array1<HistSeries, SeriesCount> Series;
};

HistResult ComputeHistogram(const TBeatSeries& beats, const HistParams& params);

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
