#include "plots/ScatCompute.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace qen
{

namespace
{

constexpr double Sqrt2 = std::numbers::sqrt2;

void SortByX(std::vector<PlotPoint>& v)
{
    std::stable_sort(v.begin(), v.end(),
                     [](const PlotPoint& a, const PlotPoint& b) { return a.x < b.x; });
}

// Pair i is (a, b) = (A[i], B[i]), in a series (X[i], X[i+1]). Its rotated
// coordinates are x1 = (b - a)/sqrt2 and x2 = (a + b)/sqrt2, so SD1 and SD2
// are the SDs of the differences and of the sums, divided by sqrt2.
void Indices(std::span<const float> A, std::span<const float> B, ScatSeries& s, float& lowest,
             float& highest)
{
    const auto n = int32_t(A.size());
    s.pairs = n;
    if (n < 1)
        return;
    // Four interleaved sums: a single running sum waits on each addition.
    // BM_Poincare (175,001 beats, five series): 6.0 ms with four lanes,
    // 8.5 ms with plain loops here.
    const int32_t n4 = n - n % 4;
    double sa[4] = {0, 0, 0, 0}, sd[4] = {0, 0, 0, 0};
    float lo = B[0], hi = B[0];
    auto first = [&](int32_t i, int j) {
        const double a = A[size_t(i)], b = B[size_t(i)];
        sa[j] += a;
        sd[j] += b - a;
        lo = std::min(lo, B[size_t(i)]);
        hi = std::max(hi, B[size_t(i)]);
    };
    for (int32_t i = 0; i < n4; i += 4)
        for (int j = 0; j < 4; ++j)
            first(i + j, j);
    for (int32_t i = n4; i < n; ++i)
        first(i, 0);
    lowest = lo;
    highest = hi;
    const double sumA = (sa[0] + sa[1]) + (sa[2] + sa[3]);
    const double sumD = (sd[0] + sd[1]) + (sd[2] + sd[3]);
    s.centroid = sumA / n;
    // Sum of a + b over the pairs: twice the first members plus the differences.
    const double meanD = sumD / n;
    const double meanS = (2 * sumA + sumD) / n;

    if (n >= 2) {
        double qd[4] = {0, 0, 0, 0}, qs[4] = {0, 0, 0, 0};
        auto second = [&](int32_t i, int j) {
            const double a = A[size_t(i)], b = B[size_t(i)];
            const double dd = (b - a) - meanD;
            const double ds = (a + b) - meanS;
            qd[j] += dd * dd;
            qs[j] += ds * ds;
        };
        for (int32_t i = 0; i < n4; i += 4)
            for (int j = 0; j < 4; ++j)
                second(i + j, j);
        for (int32_t i = n4; i < n; ++i)
            second(i, 0);
        const double QD = (qd[0] + qd[1]) + (qd[2] + qd[3]);
        const double QS = (qs[0] + qs[1]) + (qs[2] + qs[3]);
        s.sd1 = std::sqrt(QD / (2.0 * (n - 1)));
        s.sd2 = std::sqrt(QS / (2.0 * (n - 1)));
    }
    if (std::isfinite(s.sd1) && s.centroid != 0) {
        s.sd1Nu = 100 * s.sd1 / std::fabs(s.centroid);
        s.sd2Nu = 100 * s.sd2 / std::fabs(s.centroid);
    }
    if (s.sd2 > 0)
        s.ratio = s.sd1 / s.sd2;
    if (s.sd1 > 0)
        s.csi = s.sd2 / s.sd1;
    if (s.sd1 > 0 && s.sd2 > 0)
        s.cvi = std::log10(16 * s.sd1 * s.sd2);
    if (std::isfinite(s.sd1))
        s.ellipseArea = std::numbers::pi * s.sd1 * s.sd2;
    s.regression = FitLine(A, B);
}

// Auto scale takes the second members' extremes, the upper margin taken from
// the lowered minimum; without points, or by choice, the manual limits hold.
ScatAxis Axis(int32_t n, float lowest, float highest, bool autoScale, double manualMin,
              double manualMax)
{
    if (!autoScale || n < 1)
        return {manualMin, manualMax, (manualMax - manualMin) / 5};
    double a = lowest, b = highest;
    if (!(b > a)) { // one value only: give the plot some extent
        a -= 1;
        b += 1;
    }
    const double lo2 = a - (b - a) / 20;
    const double hi2 = b + (b - lo2) / 20;
    return {lo2, hi2, (hi2 - lo2) / 5};
}

} // namespace

ScatGeometry PoincareGeometry(double C, double SD1, double SD2, double identityEnd)
{
    ScatGeometry g;
    g.identity = {{0, 0}, {identityEnd, identityEnd}};
    if (!std::isfinite(C) || !std::isfinite(SD1) || !std::isfinite(SD2))
        return g;
    const double s1 = Sqrt2 * SD1 / 2;
    const double s2 = Sqrt2 * SD2 / 2;
    g.sd1Segment = {{C - s1, C + s1}, {C, C}};
    g.sd2Segment = {{C, C}, {C + s2, C + s2}};
    g.crossLine = {{C - 3 * s1, C + 3 * s1}, {C + 3 * s1, C - 3 * s1}};
    // A flat ellipse (SD1 or SD2 zero) is not drawn.
    if (!(SD1 > 0 && SD2 > 0))
        return g;

    // t runs along the line of identity from -SD2 to SD2; v is the
    // half-width of the ellipse across it.
    const PlotPoint left{C - s2, C - s2}, right{C + s2, C + s2};
    g.ellipseUpperFalling.push_back(left);
    g.ellipseLowerRising.push_back(left);
    const double step = SD2 / 500;
    double t = -SD2;
    double prevUpper = 1e6, prevLower = 0;
    for (int guard = 0; guard < 1002; ++guard) {
        t += step;
        const double q = t * SD1 / SD2;
        const double v = std::sqrt(std::max(SD1 * SD1 - q * q, 0.0));
        const PlotPoint up{C + Sqrt2 * t / 2 - Sqrt2 * v / 2, C + Sqrt2 * t / 2 + Sqrt2 * v / 2};
        const PlotPoint low{C + Sqrt2 * t / 2 + Sqrt2 * v / 2, C + Sqrt2 * t / 2 - Sqrt2 * v / 2};
        (up.x > prevUpper ? g.ellipseUpperRising : g.ellipseUpperFalling).push_back(up);
        (low.x > prevLower ? g.ellipseLowerRising : g.ellipseLowerFalling).push_back(low);
        prevUpper = up.x;
        prevLower = low.x;
        if (!(SD2 - step > t))
            break;
    }
    g.ellipseUpperRising.push_back(right);
    g.ellipseLowerFalling.push_back(right);
    SortByX(g.ellipseUpperRising);
    SortByX(g.ellipseUpperFalling);
    SortByX(g.ellipseLowerRising);
    SortByX(g.ellipseLowerFalling);
    return g;
}

ScatResult ComputePoincare(const AnalysisInput& in, const ScatParams& p)
{
    ScatResult r;
    // The pairs of a series that misses readings, kept from call to call so
    // that a redraw takes no fresh memory.
    thread_local std::vector<float> firsts, seconds;
    for (SeriesId k : AllSeries) {
        ScatSeries& s = r.series[k];
        float lowest = 0, highest = 0;
        const SeriesReadings X = in.RangeSeriesReadings(k);
        const size_t n = X.values.size() >= 2 ? X.values.size() - 1 : 0;
        if (n > 0 && !X.missing.empty()) {
            // Only pairs whose both members are readings: neighbours in one run.
            firsts.clear();
            seconds.clear();
            X.ForEachRun([&](size_t from, size_t to) {
                for (size_t i = from; i + 1 < to; ++i) {
                    firsts.push_back(X.values[i]);
                    seconds.push_back(X.values[i + 1]);
                }
            });
            Indices(firsts, seconds, s, lowest, highest);
        } else {
            Indices(X.values.first(n), X.values.last(n), s, lowest, highest);
        }
        const bool rri = k == SeriesId::RRI;
        s.axis = Axis(s.pairs, lowest, highest, p.autoScale, rri ? p.rriScaleMin : p.bpScaleMin,
                      rri ? p.rriScaleMax : p.bpScaleMax);
        // The line of identity reaches the end of the axis, also beyond
        // 3000 ms (a pause of several seconds) or 500 mmHg.
        const double identityEnd = rri ? 3000.0 : 500.0;
        s.geometry = PoincareGeometry(s.centroid, s.sd1, s.sd2,
                                      std::isfinite(s.axis.max) ? std::max(identityEnd, s.axis.max)
                                                                : identityEnd);
    }
    return r;
}

} // namespace qen
