#include "plots/ScatCompute.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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

// Pair i is (a, b) = (X[i], X[i+1]). Its rotated coordinates are
// x1 = (b - a)/sqrt2 and x2 = (a + b)/sqrt2, so SD1 and SD2 are the SDs of
// the differences and of the sums, divided by sqrt2.
void Indices(const float* X, int32_t n, ScatSeries& s, float& lowest, float& highest)
{
    s.Pairs = n;
    if (n < 1)
        return;
    const int32_t n4 = n - n % 4;
    double sa[4] = {0, 0, 0, 0}, sd[4] = {0, 0, 0, 0};
    float lo = X[1], hi = X[1];
    auto first = [&](int32_t i, int j) {
        const double a = X[i], b = X[i + 1];
        sa[j] += a;
        sd[j] += b - a;
        lo = std::min(lo, X[i + 1]);
        hi = std::max(hi, X[i + 1]);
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
    s.Centroid = sumA / n;
    // Sum of a + b over the pairs: twice the first members plus the differences.
    const double meanD = sumD / n;
    const double meanS = (2 * sumA + sumD) / n;

    if (n >= 2) {
        double qd[4] = {0, 0, 0, 0}, qs[4] = {0, 0, 0, 0};
        auto second = [&](int32_t i, int j) {
            const double a = X[i], b = X[i + 1];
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
        s.SD1 = std::sqrt(QD / (2.0 * (n - 1)));
        s.SD2 = std::sqrt(QS / (2.0 * (n - 1)));
    }
    if (std::isfinite(s.SD1) && s.Centroid != 0) {
        s.SD1Nu = 100 * s.SD1 / std::fabs(s.Centroid);
        s.SD2Nu = 100 * s.SD2 / std::fabs(s.Centroid);
    }
    if (s.SD2 > 0)
        s.Ratio = s.SD1 / s.SD2;
    if (s.SD1 > 0)
        s.CSI = s.SD2 / s.SD1;
    if (s.SD1 > 0 && s.SD2 > 0)
        s.CVI = std::log10(16 * s.SD1 * s.SD2);
    if (std::isfinite(s.SD1))
        s.EllipseArea = std::numbers::pi * s.SD1 * s.SD2;
    s.Regression = FitLine(X, X + 1, n);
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
    g.Identity = {{0, 0}, {identityEnd, identityEnd}};
    if (!std::isfinite(C) || !std::isfinite(SD1) || !std::isfinite(SD2))
        return g;
    const double s1 = Sqrt2 * SD1 / 2;
    const double s2 = Sqrt2 * SD2 / 2;
    g.SD1Segment = {{C - s1, C + s1}, {C, C}};
    g.SD2Segment = {{C, C}, {C + s2, C + s2}};
    g.CrossLine = {{C - 3 * s1, C + 3 * s1}, {C + 3 * s1, C - 3 * s1}};
    if (!(SD2 > 0))
        return g;

    // t runs along the line of identity from -SD2 to SD2; v is the
    // half-width of the ellipse across it.
    const PlotPoint left{C - s2, C - s2}, right{C + s2, C + s2};
    g.EllipseUpperFalling.push_back(left);
    g.EllipseLowerRising.push_back(left);
    const double step = SD2 / 500;
    double t = -SD2;
    double prevUpper = 1e6, prevLower = 0;
    for (int guard = 0; guard < 1002; ++guard) {
        t += step;
        const double q = t * SD1 / SD2;
        const double v = std::sqrt(std::max(SD1 * SD1 - q * q, 0.0));
        const PlotPoint up{C + Sqrt2 * t / 2 - Sqrt2 * v / 2, C + Sqrt2 * t / 2 + Sqrt2 * v / 2};
        const PlotPoint low{C + Sqrt2 * t / 2 + Sqrt2 * v / 2, C + Sqrt2 * t / 2 - Sqrt2 * v / 2};
        (up.x > prevUpper ? g.EllipseUpperRising : g.EllipseUpperFalling).push_back(up);
        (low.x > prevLower ? g.EllipseLowerRising : g.EllipseLowerFalling).push_back(low);
        prevUpper = up.x;
        prevLower = low.x;
        if (!(SD2 - step > t))
            break;
    }
    g.EllipseUpperRising.push_back(right);
    g.EllipseLowerFalling.push_back(right);
    SortByX(g.EllipseUpperRising);
    SortByX(g.EllipseUpperFalling);
    SortByX(g.EllipseLowerRising);
    SortByX(g.EllipseLowerFalling);
    return g;
}

ScatResult ComputePoincare(const TBeatSeries& beats, const ScatParams& p)
{
    ScatResult r;
    const int32_t last = std::min(p.LastBeat, std::min(beats.BeatLast, int32_t(MaxBeats - 1)));
    const int32_t first = std::max(p.FirstBeat, int32_t(0));
    const int32_t n = last > first ? last - first : 0;
    for (int k = 1; k <= SeriesCount; ++k) {
        ScatSeries& s = r.Series[size_t(k)];
        const float* X = n > 0 ? beats.Series(k).data() + first : nullptr;
        float lowest = 0, highest = 0;
        Indices(X, n, s, lowest, highest);
        const bool rri = k == 1;
        s.Axis = Axis(n, lowest, highest, p.AutoScale, rri ? p.RRIScaleMin : p.BPScaleMin,
                      rri ? p.RRIScaleMax : p.BPScaleMax);
        s.Geometry = PoincareGeometry(s.Centroid, s.SD1, s.SD2, rri ? 3000.0 : 500.0);
    }
    return r;
}

} // namespace qen
