#include "plots/ScatCompute.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qen {

namespace {

constexpr double Sqrt2 = std::numbers::sqrt2;

void SortByX(std::vector<PlotPoint>& v)
{
    std::stable_sort(v.begin(), v.end(), [](const PlotPoint& a, const PlotPoint& b) { return a.x < b.x; });
}

void Indices(const float* X, int32_t n, ScatSeries& s)
{
    s.Pairs = n;
    if (n < 1)
        return;
    double sumC = 0, sum1 = 0, sum2 = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double a = X[i], b = X[i + 1];
        sumC += a;
        sum1 += (b - a) / Sqrt2;
        sum2 += (a + b) / Sqrt2;
    }
    s.Centroid = sumC / n;
    if (n >= 2) {
        const double m1 = sum1 / n, m2 = sum2 / n;
        double q1 = 0, q2 = 0;
        for (int32_t i = 0; i < n; ++i) {
            const double a = X[i], b = X[i + 1];
            const double d1 = (b - a) / Sqrt2 - m1;
            const double d2 = (a + b) / Sqrt2 - m2;
            q1 += d1 * d1;
            q2 += d2 * d2;
        }
        s.SD1 = std::sqrt(q1 / (n - 1));
        s.SD2 = std::sqrt(q2 / (n - 1));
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

ScatAxis Axis(const float* X, int32_t n, bool autoScale, double manualMin, double manualMax)
{
    if (!autoScale || n < 1)
        return {manualMin, manualMax, (manualMax - manualMin) / 5};
    // From the second members of the pairs, the upper margin taken from the lowered minimum.
    float lo = X[1], hi = X[1];
    for (int32_t i = 2; i <= n; ++i) {
        lo = std::min(lo, X[i]);
        hi = std::max(hi, X[i]);
    }
    double a = lo, b = hi;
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
        Indices(X, n, s);
        const bool rri = k == 1;
        s.Axis = Axis(X, n, p.AutoScale, rri ? p.RRIScaleMin : p.BPScaleMin,
                      rri ? p.RRIScaleMax : p.BPScaleMax);
        s.Geometry = PoincareGeometry(s.Centroid, s.SD1, s.SD2, rri ? 3000.0 : 500.0);
    }
    return r;
}

} // namespace qen
