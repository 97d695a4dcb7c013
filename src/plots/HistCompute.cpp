#include "plots/HistCompute.h"

#include <algorithm>
#include <cmath>

#include "base/NumText.h"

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

struct Classes {
    double w = 0;
    bool replaced = false;
    double L = 0, U = 0, upper = 0;
    std::vector<double> centre; // n + 1
    int32_t n = 0;
};

// The steps run from 0 up to the maximum; the classes never start below -w.
bool WidthUsable(double w, double mn, double mx)
{
    return std::isfinite(w) && w > 0 && std::max(mx, 0.0) / w < MaxClassSteps &&
           (mx - std::max(mn, -w)) / w < MaxBars;
}

Classes MakeClasses(double w, double defaultWidth, double mn, double mx)
{
    Classes c;
    if (!std::isfinite(mn) || !std::isfinite(mx) || mn > mx)
        return c;
    if (!WidthUsable(w, mn, mx)) {
        w = defaultWidth;
        c.replaced = true;
        if (!WidthUsable(w, mn, mx))
            return c;
    }
    c.w = w;
    // L: the last step from 0 not above the minimum (-w for a negative one);
    // U: the first step above the maximum (0 for a negative one).
    double v = -w;
    do
        v += w;
    while (!(v > mn));
    c.L = v - w;
    v = -w;
    do
        v += w;
    while (!(v > mx));
    c.U = v;
    c.upper = c.U;

    c.n = int32_t(std::max<int64_t>(RoundHalfEven((c.U - c.L) / w), 0));
    c.centre.resize(size_t(c.n) + 1);
    c.centre[0] = c.L;
    for (int32_t j = 1; j <= c.n; ++j)
        c.centre[size_t(j)] = c.centre[size_t(j) - 1] + w;
    // The bars end half a class below U; when the maximum lies in that last
    // half class, one more bar keeps the top of the range counted.
    if (c.n > 0 && mx >= c.centre[size_t(c.n)] - w / 2) {
        c.centre.push_back(c.centre[size_t(c.n)] + w);
        ++c.n;
        c.upper = c.U + w;
    }
    return c;
}

void Moments(const float* x, int32_t n, HistSeries& s)
{
    s.N = n;
    if (n < 1)
        return;
    double sum = 0;
    for (int32_t i = 0; i < n; ++i)
        sum += x[i];
    s.Mean = sum / n;
    if (n < 2)
        return;
    double s2 = 0, s3 = 0, s4 = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double d = double(x[i]) - s.Mean;
        const double d2 = d * d;
        s2 += d2;
        s3 += d2 * d;
        s4 += d2 * d2;
    }
    s.SD = std::sqrt(s2 / (n - 1));
    s.SEM = s.SD / std::sqrt(double(n));
    s.Uncertainty = s.SD / std::sqrt(double(n)) * 2.0;
    if (s.Mean != 0)
        s.Dispersion = s.SD / s.Mean;
    const double m2 = s2 / n, m3 = s3 / n, m4 = s4 / n;
    if (m2 > 0) {
        s.Skewness = m3 / std::sqrt(m2 * m2 * m2);
        s.Kurtosis = m4 / (m2 * m2) - 3.0;
    }
}

void Count(const float* x, int32_t n, const Classes& c, HistSeries& s)
{
    s.BinCount.assign(size_t(c.n), 0);
    if (c.n == 0)
        return;
    // Lower edges; bar j covers [edge[j], edge[j+1]), so every value in the
    // bars' span lies in exactly one bar.
    std::vector<double> edge(size_t(c.n) + 1);
    for (size_t j = 0; j <= size_t(c.n); ++j)
        edge[j] = c.centre[j] - c.w / 2;
    const double lo = edge.front(), hi = edge.back();
    const int64_t lastBar = c.n - 1;
    for (int32_t i = 0; i < n; ++i) {
        const double v = x[i];
        if (!(v >= lo && v < hi))
            continue;
        int64_t j = std::clamp<int64_t>(int64_t((v - lo) / c.w), 0, lastBar);
        while (j > 0 && v < edge[size_t(j)])
            --j;
        while (j < lastBar && v >= edge[size_t(j) + 1])
            ++j;
        ++s.BinCount[size_t(j)];
        ++s.Counted;
    }
}

void Classify(const float* x, int32_t n, const Classes& c, double S, HistSeries& s)
{
    s.ClassWidth = c.w;
    s.WidthReplaced = c.replaced;
    s.LowerBound = c.L;
    s.UpperBound = c.U;
    s.BarCount = c.n;
    s.BinCenter = c.centre;
    if (c.w > 0) {
        s.AxisMin = c.L - c.w / 2;
        s.AxisMax = c.upper - c.w / 2;
        s.AxisIncrement = (c.upper - c.L) / 10;
    }
    if (s.BinCenter.size() >= 2)
        s.ClassInterval = s.BinCenter[1] - s.BinCenter[0];

    Count(x, n, c, s);
    s.BinShare.assign(size_t(c.n), 0.0);
    if (s.Counted > 0)
        for (size_t j = 0; j < s.BinCount.size(); ++j)
            s.BinShare[j] = double(s.BinCount[j]) / double(s.Counted);

    // Normal curve over L..U and its peak.
    const bool haveSD = std::isfinite(s.SD) && s.SD > 0 && c.w > 0;
    if (haveSD) {
        const double root = std::sqrt(2 * CurvePi) * s.SD;
        s.FxUpper = S * c.w / root;
        s.Curve.reserve(CurvePoints);
        for (int j = 1; j <= CurvePoints; ++j) {
            const double xj = c.L + j * (c.U - c.L) / CurvePoints;
            const double z = (xj - s.Mean) * (xj - s.Mean) / (s.SD * s.SD * 2);
            const double g = 1 / root * RealPower(CurveE, -z);
            s.Curve.push_back({xj, g * c.w * S});
        }
    }

    s.PeakHeight = haveSD ? s.FxUpper : 0.0;
    double drawn = 0;
    double best = 0;
    s.Bars.reserve(size_t(c.n));
    for (size_t j = 0; j < size_t(c.n); ++j) {
        const double h = S * s.BinShare[j];
        s.Bars.push_back({s.BinCenter[j], h});
        drawn += h;
        if (h > s.PeakHeight)
            s.PeakHeight = h;
        if (s.BinShare[j] > best) { // first of equal tallest bars wins
            best = s.BinShare[j];
            s.Mode = s.BinCenter[j];
        }
    }
    s.HeadRoom = {0, s.PeakHeight + 0.2 * s.PeakHeight};
    if (s.PeakHeight > 0)
        s.VariabilityIndex = drawn / s.PeakHeight;

    const double P = s.PeakHeight;
    auto mark = [&](double pos, double factor, const char* label, uint32_t colour) {
        if (std::isfinite(pos))
            s.Marks.push_back({pos, factor * P, label, colour});
    };
    mark(s.Mean, 1.18, "Mean", Black);
    mark(s.Mean - s.SD, 1.0, "-STd. Dev.", Green);
    mark(s.Mean + s.SD, 1.0, "+STd. Dev.", Green);
    mark(s.Mode, 1.06, "Mode", Green);
    mark(s.Median, 1.12, "Median", Green);
}

} // namespace

double IntegerPower(double base, int64_t exponent)
{
    double result = 1.0;
    uint64_t e = exponent < 0 ? uint64_t(0) - uint64_t(exponent) : uint64_t(exponent);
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
    if (exponent == 0)
        return 1.0;
    // The integral route only where the exponent fits an integer.
    if (std::trunc(exponent) == exponent && std::fabs(exponent) < 2147483647.0)
        return IntegerPower(base, int64_t(exponent));
    return std::exp(exponent * std::log(base));
}

HistResult ComputeHistogram(const TBeatSeries& beats, const HistParams& p)
{
    HistResult r;
    const int32_t last = std::min(p.LastBeat, std::min(beats.BeatLast, int32_t(MaxBeats - 1)));
    const int32_t first = std::max(p.FirstBeat, int32_t(0));
    const int32_t n = last >= first ? last - first + 1 : 0;
    const double S = p.SampleTotal;

    double rriMin = p.RRIAxisMin, rriMax = p.RRIAxisMax;
    double bpMin = p.BPAxisMin, bpMax = p.BPAxisMax;
    for (int k = 1; k <= SeriesCount && n > 0; ++k) {
        if (k == 1 ? !p.RRIAutoRange : !p.BPAutoRange)
            continue;
        const auto [lo, hi] =
            std::minmax_element(beats.Series(k).data() + first, beats.Series(k).data() + first + n);
        double& mn = k == 1 ? rriMin : bpMin;
        double& mx = k == 1 ? rriMax : bpMax;
        mn = std::min(mn, double(*lo));
        mx = std::max(mx, double(*hi));
    }
    const Classes rri = MakeClasses(p.RRIClassWidth, DefaultRRIClassWidth, rriMin, rriMax);
    const Classes bp = MakeClasses(p.BPClassWidth, DefaultBPClassWidth, bpMin, bpMax);

    for (int k = 1; k <= SeriesCount; ++k) {
        HistSeries& s = r.Series[size_t(k)];
        const float* x = n > 0 ? beats.Series(k).data() + first : nullptr;
        Moments(x, n, s);
        s.Median = p.Median[size_t(k)];
        Classify(x, n, k == 1 ? rri : bp, S, s);
        if (k >= 2)
            s.MedianMark = {s.Median, 1.18 * s.PeakHeight, BPNames[size_t(k - 1)], Black};
    }
    return r;
}

std::string HistGridText(const HistSeries& s, int row, int decimals)
{
    switch (row) {
    case 1:
        return FormatFixed(s.Mean, decimals);
    case 2:
        return FormatFixed(s.SD, decimals);
    case 3:
        return FormatFixed(s.Mode, decimals);
    case 4:
        return FormatFixed(s.Median, decimals);
    case 5:
        return FormatFixed(s.Dispersion, decimals);
    case 6:
        return FormatFixed(s.Skewness, decimals);
    case 7:
        return FormatFixed(s.Kurtosis, decimals);
    case 8:
        return FormatFixed(s.FxUpper, decimals);
    case 9:
        return FormatFixed(s.Uncertainty, decimals);
    case 10:
        return FormatFixed(s.VariabilityIndex, decimals);
    case 11:
        return FormatFixed(s.ClassInterval, 4);
    default:
        return {};
    }
}

std::string HistEdgeText(double edge, char decimalSep)
{
    std::string t = FormatGeneral(edge, decimalSep);
    const auto comma = t.find(',');
    if (comma != std::string::npos && comma + 2 < t.size())
        t.resize(comma + 2);
    return t;
}

namespace
{

TextTable ClassTable(const HistResult& r, char decimalSep, std::vector<std::string> head,
                     int firstSeries, int lastSeries)
{
    const HistSeries& ref = r.Series[size_t(firstSeries)];
    const size_t n = size_t(ref.BarCount);
    const size_t cols = head.size();
    TextTable t(n + 2, std::vector<std::string>(cols));
    t[0] = std::move(head);
    for (size_t j = 0; j < n; ++j)
        t[j + 1][0] =
            HistEdgeText(std::max(ref.BinCenter[j] - ref.ClassWidth / 2, 0.0), decimalSep);
    t[n + 1][0] = "No. of Bars=";
    for (int k = firstSeries; k <= lastSeries; ++k) {
        const HistSeries& s = r.Series[size_t(k)];
        const size_t col = size_t(k - firstSeries + 1);
        for (size_t j = 0; j < n && j < s.BinCount.size(); ++j)
            t[j + 1][col] = std::to_string(s.BinCount[j]);
        t[n + 1][col] = std::to_string(s.BarCount);
    }
    return t;
}

} // namespace

TextTable HistClassTableRRI(const HistResult& r, char decimalSep)
{
    return ClassTable(r, decimalSep, {"   RR", "Quantity"}, 1, 1);
}

TextTable HistClassTableBP(const HistResult& r, char decimalSep)
{
    return ClassTable(r, decimalSep, {" BP", "SBP Quant.", "MBP Quant.", "DBP Quant.", "PP Quant."},
                      2, 5);
}

} // namespace qen
