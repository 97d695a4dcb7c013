/*
 * Turns the analysed beats of each series into a histogram result. ComputeHistogram first builds
 * one set of fixed-width classes for RRI and one set shared by the four BP series, and rebuilds a
 * set whose automatic range misses a beat. For each series, Moments then fills the statistics and
 * the median is copied in. Classify then fills the classes, counts, shares, normal curve, peak and
 * marks, so it must run after both. The grid and class-table text functions only read a finished
 * HistResult.
 */
#include "plots/HistCompute.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "base/NumText.h"
#include "model/Vocabulary.h"

namespace qen
{

namespace
{

// The normal curve's constants; its heights depend on these rounded values.
constexpr double CurvePi = 3.14159265359;
constexpr double CurveE = 2.7182;
constexpr int CurvePoints = 200;
constexpr uint32_t Black = 0x000000;
constexpr uint32_t Green = 0x008000;

// Classes are found by stepping w from 0; these bound the steps and the bars
// so that a damaged width cannot stall the program or exhaust memory.
constexpr double MaxClassSteps = 1e7;
constexpr double MaxBars = 1e6;

// Left empty (w 0, n 0, no centres) when no usable classes exist; the callers test w > 0 or n
// before reading centre.
struct Classes {
    double w = 0;
    bool replaced = false;
    // upper is U, or U + w when MakeClasses adds the extra bar; the chart axis ends half a class
    // below it.
    double L = 0, U = 0, upper = 0;
    std::vector<double> centre; // n + 1
    int32_t n = 0;
};

// The steps run from 0 up to the maximum; the classes never start below -w.
bool WidthUsable(double w, double mn, double mx)
{
    // With w 0.001 and a maximum of 20000 there would be 2e7 steps, so the width is refused; a NaN
    // width fails isfinite.
    return std::isfinite(w) && w > 0 && std::max(mx, 0.0) / w < MaxClassSteps &&
           (mx - std::max(mn, -w)) / w < MaxBars;
}

Classes MakeClasses(double w, double defaultWidth, double mn, double mx)
{
    Classes c;
    // A non-finite or inverted range gives empty classes without marking the width as replaced.
    if (!std::isfinite(mn) || !std::isfinite(mx) || mn > mx)
        return c;
    if (!WidthUsable(w, mn, mx)) {
        w = defaultWidth;
        c.replaced = true;
        // If even the default width does not fit, the classes stay empty but replaced stays set.
        if (!WidthUsable(w, mn, mx))
            return c;
    }
    c.w = w;
    // L: the last step from 0 not above the minimum (-w for a negative one);
    // U: the first step above the maximum (0 for a negative one).
    double v = -w;
    // With w 20 and minimum 613, v stops at 620, so L is 600. A minimum of exactly 600 also gives
    // 620 and L 600, since v must exceed it. A minimum of -5 stops at 0, so L is -20.
    do
        v += w;
    while (!(v > mn));
    c.L = v - w;
    v = -w;
    // Maximum 987 gives U 1000, while a maximum of exactly 1000 gives 1020.
    do
        v += w;
    while (!(v > mx));
    c.U = v;
    c.upper = c.U;

    // U and L come from repeated addition, so (U - L) / w need not be an exact integer and is
    // rounded: 600..1000 by 20 gives 20.
    c.n = int32_t(std::max<int64_t>(RoundHalfEven((c.U - c.L) / w), 0));
    c.centre.resize(size_t(c.n) + 1);
    c.centre[0] = c.L;
    for (int32_t j = 1; j <= c.n; ++j)
        c.centre[size_t(j)] = c.centre[size_t(j) - 1] + w;
    // The bars end half a class below U; when the maximum lies in that last
    // half class, one more bar keeps the top of the range counted.
    if (c.n > 0 && mx >= c.centre[size_t(c.n)] - w / 2) {
        // With L 600, U 1000 and w 20, the bars end at 990. A maximum of 995 adds centre 1020 (21
        // bars, upper 1020), while 987 keeps 20 bars.
        c.centre.push_back(c.centre[size_t(c.n)] + w);
        ++c.n;
        c.upper = c.U + w;
    }
    return c;
}

void Moments(const SeriesReadings& x, HistSeries& s)
{
    const auto n = int32_t(x.Count());
    s.n = n;
    // With no readings every statistic stays NotComputable; with one, only the mean is set.
    if (n < 1)
        return;
    double sum = 0;
    x.ForEach([&](float v) { sum += v; });
    s.mean = sum / n;
    if (n < 2)
        return;
    // The sums are taken about the mean from the first pass, hence the second pass over the
    // readings.
    double s2 = 0, s3 = 0, s4 = 0;
    x.ForEach([&](float v) {
        const double d = double(v) - s.mean;
        const double d2 = d * d;
        s2 += d2;
        s3 += d2 * d;
        s4 += d2 * d2;
    });
    // The SD divides by n - 1, while skewness and kurtosis below use the moments divided by n.
    s.sd = std::sqrt(s2 / (n - 1));
    s.sem = s.sd / std::sqrt(double(n));
    s.uncertainty = s.sd / std::sqrt(double(n)) * 2.0;
    if (s.mean != 0)
        s.dispersion = s.sd / s.mean;
    const double m2 = s2 / n, m3 = s3 / n, m4 = s4 / n;
    // Readings that are all equal give m2 0 and leave skewness and kurtosis NotComputable.
    if (m2 > 0) {
        s.skewness = m3 / std::sqrt(m2 * m2 * m2);
        s.kurtosis = m4 / (m2 * m2) - 3.0;
    }
}

void Count(const SeriesReadings& x, const Classes& c, HistSeries& s)
{
    s.binCount.assign(size_t(c.n), 0);
    if (c.n == 0)
        return;
    // Lower edges; bar j covers [edge[j], edge[j+1]), so every value in the
    // bars' span lies in exactly one bar.
    std::vector<double> edge(size_t(c.n) + 1);
    for (size_t j = 0; j <= size_t(c.n); ++j)
        edge[j] = c.centre[j] - c.w / 2;
    const double lo = edge.front(), hi = edge.back();
    const int64_t lastBar = c.n - 1;
    x.ForEach([&](float value) {
        const double v = value;
        // Values outside the bars' span, and NaN, fail this test and are not counted, so counted
        // can be below n.
        if (!(v >= lo && v < hi))
            return;
        // The quotient is only a first guess; the loops correct it against edges built by repeated
        // addition. A value on an edge goes to the upper bar: with lo 590 and w 20, 610 gives bar
        // 1.
        int64_t j = std::clamp<int64_t>(int64_t((v - lo) / c.w), 0, lastBar);
        while (j > 0 && v < edge[size_t(j)])
            --j;
        while (j < lastBar && v >= edge[size_t(j) + 1])
            ++j;
        ++s.binCount[size_t(j)];
        ++s.counted;
    });
}

void Classify(const SeriesReadings& x, const Classes& c, double S, HistSeries& s)
{
    // Reads s.mean, s.sd and s.median, so Moments and the median must already be set.
    s.classWidth = c.w;
    s.widthReplaced = c.replaced;
    s.lowerBound = c.L;
    s.upperBound = c.U;
    s.barCount = c.n;
    s.binCenter = c.centre;
    if (c.w > 0) {
        // With L 600, upper 1000 and w 20, the axis runs from 590 to 990 in steps of 40.
        s.axisMin = c.L - c.w / 2;
        s.axisMax = c.upper - c.w / 2;
        s.axisIncrement = (c.upper - c.L) / 10;
    }
    if (s.binCenter.size() >= 2)
        s.classInterval = s.binCenter[1] - s.binCenter[0];

    Count(x, c, s);
    s.binShare.assign(size_t(c.n), 0.0);
    if (s.counted > 0)
        for (size_t j = 0; j < s.binCount.size(); ++j)
            s.binShare[j] = double(s.binCount[j]) / double(s.counted);

    // Normal curve over L..U and its peak.
    const bool haveSD = std::isfinite(s.sd) && s.sd > 0 && c.w > 0;
    if (haveSD) {
        // fxUpper is the curve's height at the mean; with S 300, w 20 and sd 40, it is about 59.8.
        const double root = std::sqrt(2 * CurvePi) * s.sd;
        s.fxUpper = S * c.w / root;
        s.curve.reserve(CurvePoints);
        for (int j = 1; j <= CurvePoints; ++j) {
            // The points start one step above L and end at U.
            const double xj = c.L + j * (c.U - c.L) / CurvePoints;
            const double z = (xj - s.mean) * (xj - s.mean) / (s.sd * s.sd * 2);
            const double g = 1 / root * RealPower(CurveE, -z);
            // Density times w times S puts the curve on the bars' scale, where a bar holding every
            // beat is S tall.
            s.curve.push_back({xj, g * c.w * S});
        }
    }

    s.peakHeight = haveSD ? s.fxUpper : 0.0;
    double drawn = 0;
    double best = 0;
    s.bars.reserve(size_t(c.n));
    for (size_t j = 0; j < size_t(c.n); ++j) {
        const double h = S * s.binShare[j];
        s.bars.push_back({s.binCenter[j], h});
        // When any beat was counted the shares sum to 1, so drawn equals S and the index is S /
        // peak: S 300 with peak 60 gives 5.
        drawn += h;
        if (h > s.peakHeight)
            s.peakHeight = h;
        // With no counted beat no share exceeds 0, so the mode stays NotComputable and its mark is
        // skipped.
        if (s.binShare[j] > best) { // first of equal tallest bars wins
            best = s.binShare[j];
            s.mode = s.binCenter[j];
        }
    }
    s.headRoom = {0, s.peakHeight + 0.2 * s.peakHeight};
    if (s.peakHeight > 0)
        s.variabilityIndex = drawn / s.peakHeight;

    const double P = s.peakHeight;
    auto mark = [&](double pos, double factor, const char* label, uint32_t colour) {
        // Non-finite positions are skipped, so a series without an SD gets no ±SD marks; heights
        // are fixed multiples of the peak.
        if (std::isfinite(pos))
            s.marks.push_back({pos, factor * P, label, colour});
    };
    mark(s.mean, 1.18, "Mean", Black);
    mark(s.mean - s.sd, 1.0, "-STd. Dev.", Green);
    mark(s.mean + s.sd, 1.0, "+STd. Dev.", Green);
    mark(s.mode, 1.06, "Mode", Green);
    mark(s.median, 1.12, "Median", Green);
}

} // namespace

double IntegerPower(double base, int64_t exponent)
{
    double result = 1.0;
    // The magnitude is negated in unsigned arithmetic so that the most negative int64 still has
    // one.
    uint64_t e = exponent < 0 ? uint64_t(0) - uint64_t(exponent) : uint64_t(exponent);
    // Trace for base 2, exponent 5: result becomes 2, base squares twice to 16, and result ends at
    // 32.
    while (e > 0) {
        while (e % 2 == 0) {
            e /= 2;
            base *= base;
        }
        --e;
        result *= base;
    }
    return exponent < 0 ? 1.0 / result : result;
}

double RealPower(double base, double exponent)
{
    // Any base, even 0 or NaN, gives 1 here.
    if (exponent == 0)
        return 1.0;
    // The integral route only where the exponent fits an integer.
    if (std::trunc(exponent) == exponent && std::fabs(exponent) < 2147483647.0)
        return IntegerPower(base, int64_t(exponent));
    // A negative base with a non-integral exponent gives NaN through log; the curve always passes
    // the positive CurveE.
    return std::exp(exponent * std::log(base));
}

HistResult ComputeHistogram(const AnalysisInput& in, const HistParams& p)
{
    HistResult r;
    const double S = in.range.selCount;

    // Each series over its readings (missing ones left out).
    PerSeries<SeriesReadings> values;
    for (SeriesId k : AllSeries)
        values[k] = in.RangeSeriesReadings(k);

    // The classes follow the value range. An automatic range (the resampled
    // extremes) can miss a beat's peak: only then is it widened, as far as
    // that beat, so that no analysed beat falls outside every class.
    double rriMin = p.rriAxisMin, rriMax = p.rriAxisMax;
    double bpMin = p.bpAxisMin, bpMax = p.bpAxisMax;
    Classes rri = MakeClasses(p.rriClassWidth, DefaultRRIClassWidth, rriMin, rriMax);
    Classes bp = MakeClasses(p.bpClassWidth, DefaultBPClassWidth, bpMin, bpMax);
    bool widenRRI = false, widenBP = false;
    for (SeriesId k : AllSeries) {
        const bool isRRI = k == SeriesId::RRI;
        const SeriesReadings& x = values[k];
        const Classes& c = isRRI ? rri : bp;
        // Skips series without readings, those on manual limits, and those whose classes are
        // empty.
        if (x.Count() == 0 || !(isRRI ? p.rriAutoRange : p.bpAutoRange) || c.w <= 0)
            continue;
        float lo = std::numeric_limits<float>::infinity(), hi = -lo;
        x.ForEach([&](float v) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        });
        // top is the last bar's upper edge; Count excludes values at or above it, hence >= below.
        const double bottom = c.centre.front() - c.w / 2, top = c.centre.back() - c.w / 2;
        // The four BP series write the same bpMin and bpMax, so the widened BP range covers the
        // extremes of all four.
        double& mn = isRRI ? rriMin : bpMin;
        double& mx = isRRI ? rriMax : bpMax;
        bool& widen = isRRI ? widenRRI : widenBP;
        if (double(lo) < bottom) {
            mn = std::min(mn, double(lo));
            widen = true;
        }
        if (double(hi) >= top) {
            mx = std::max(mx, double(hi));
            widen = true;
        }
    }
    // Rebuilt once, after all series, so the BP classes stay shared. For RRI 613..987 by 20 with a
    // beat at 1012, the range becomes 613..1012, giving U 1020 and an extra bar up to 1030.
    if (widenRRI)
        rri = MakeClasses(p.rriClassWidth, DefaultRRIClassWidth, rriMin, rriMax);
    if (widenBP)
        bp = MakeClasses(p.bpClassWidth, DefaultBPClassWidth, bpMin, bpMax);

    for (SeriesId k : AllSeries) {
        HistSeries& s = r.series[k];
        const SeriesReadings& x = values[k];
        Moments(x, s);
        s.median = p.median[k];
        Classify(x, k == SeriesId::RRI ? rri : bp, S, s);
        if (k != SeriesId::RRI)
            s.medianMark = {s.median, 1.18 * s.peakHeight, BPNames[size_t(BloodPressureNumber(k))],
                            Black};
    }
    return r;
}

std::string HistGridText(const HistSeries& s, int row, int decimals)
{
    // Rows outside 1..11 give empty text.
    switch (row) {
    case 1:
        return FormatFixed(s.mean, decimals);
    case 2:
        return FormatFixed(s.sd, decimals);
    case 3:
        return FormatFixed(s.mode, decimals);
    case 4:
        return FormatFixed(s.median, decimals);
    case 5:
        return FormatFixed(s.dispersion, decimals);
    case 6:
        return FormatFixed(s.skewness, decimals);
    case 7:
        return FormatFixed(s.kurtosis, decimals);
    case 8:
        return FormatFixed(s.fxUpper, decimals);
    case 9:
        return FormatFixed(s.uncertainty, decimals);
    case 10:
        return FormatFixed(s.variabilityIndex, decimals);
    case 11:
        // A series without readings has no classes.
        return FormatFixed(s.n > 0 ? s.classInterval : NotComputable(), 4);
    default:
        return {};
    }
}

std::string HistEdgeText(double edge, char decimalSep)
{
    std::string t = FormatGeneral(edge, decimalSep);
    const auto comma = t.find(',');
    // Cuts rather than rounds, keeping one decimal: "612,39" becomes "612,3". With '.' as
    // separator nothing is cut.
    if (comma != std::string::npos && comma + 2 < t.size())
        t.resize(comma + 2);
    return t;
}

namespace
{

TextTable ClassTable(const HistResult& r, char decimalSep, std::vector<std::string> head,
                     SeriesId firstSeries, SeriesId lastSeries)
{
    // The series share their classes; one without readings has none.
    const HistSeries* ref = nullptr;
    // With no series holding readings n is 0, and the table is only the header and footer rows.
    for (int k = int(firstSeries); k <= int(lastSeries) && !ref; ++k)
        if (r.series[SeriesId(k)].n > 0)
            ref = &r.series[SeriesId(k)];
    const size_t n = ref ? size_t(ref->barCount) : 0;
    const size_t cols = head.size();
    // head must have one more entry than there are series from firstSeries to lastSeries, or the
    // count columns fall outside the rows.
    TextTable t(n + 2, std::vector<std::string>(cols));
    t[0] = std::move(head);
    for (size_t j = 0; j < n; ++j)
        t[j + 1][0] =
            HistEdgeText(std::max(ref->binCenter[j] - ref->classWidth / 2, 0.0), decimalSep);
    t[n + 1][0] = "No. of Bars=";
    for (int k = int(firstSeries); k <= int(lastSeries); ++k) {
        const HistSeries& s = r.series[SeriesId(k)];
        const size_t col = size_t(k - int(firstSeries)) + 1;
        // A series without readings gets NotAvailableText in the footer and empty count cells.
        if (s.n == 0) {
            t[n + 1][col] = NotAvailableText;
            continue;
        }
        for (size_t j = 0; j < n && j < s.binCount.size(); ++j)
            t[j + 1][col] = std::to_string(s.binCount[j]);
        t[n + 1][col] = std::to_string(s.barCount);
    }
    return t;
}

} // namespace

TextTable HistClassTableRRI(const HistResult& r, char decimalSep)
{
    return ClassTable(r, decimalSep, {"   RR", "Quantity"}, SeriesId::RRI, SeriesId::RRI);
}

TextTable HistClassTableBP(const HistResult& r, char decimalSep)
{
    return ClassTable(r, decimalSep, {" BP", "SBP Quant.", "MBP Quant.", "DBP Quant.", "PP Quant."},
                      SeriesId::SBP, SeriesId::PP);
}

} // namespace qen
