#include "statistics/LineFit.h"

#include <algorithm>
#include <cmath>

namespace qen
{

// The sums run over four interleaved accumulators: a single running sum waits
// on each addition, and long fits are on the path of every trend and Poincare
// redraw. BM_Poincare (175,001 beats, five regressions): 6.2 ms with four
// lanes, 7.3 ms with plain loops here.
LineFitX PrepareLineFit(std::span<const float> x)
{
    LineFitX f;
    f.x = x;
    const size_t n = x.size();
    if (n == 0)
        return f;
    const size_t n4 = n - n % 4;
    double sx[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < n4; i += 4)
        for (size_t j = 0; j < 4; ++j)
            sx[j] += x[i + j];
    for (size_t i = n4; i < n; ++i)
        sx[0] += x[i];
    f.mean = ((sx[0] + sx[1]) + (sx[2] + sx[3])) / double(n);

    double sxx[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < n4; i += 4)
        for (size_t j = 0; j < 4; ++j) {
            const double dx = double(x[i + j]) - f.mean;
            sxx[j] += dx * dx;
        }
    for (size_t i = n4; i < n; ++i) {
        const double dx = double(x[i]) - f.mean;
        sxx[0] += dx * dx;
    }
    f.Sxx = (sxx[0] + sxx[1]) + (sxx[2] + sxx[3]);
    return f;
}

LineFit FitLine(const LineFitX& fx, std::span<const float> y)
{
    LineFit f;
    const std::span<const float> x = fx.x;
    const size_t n = x.size();
    if (n == 0)
        return f;
    f.count = int64_t(n);
    const double Sxx = fx.Sxx;
    if (!(Sxx > 0) || !std::isfinite(Sxx))
        return f; // all x equal (or one point): no line
    const size_t n4 = n - n % 4;

    double sy[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < n4; i += 4)
        for (size_t j = 0; j < 4; ++j)
            sy[j] += y[i + j];
    for (size_t i = n4; i < n; ++i)
        sy[0] += y[i];
    const double mx = fx.mean;
    const double my = ((sy[0] + sy[1]) + (sy[2] + sy[3])) / double(n);

    double syy[4] = {0, 0, 0, 0}, sxy[4] = {0, 0, 0, 0};
    auto centred = [&](size_t i, size_t j) {
        const double dx = double(x[i]) - mx;
        const double dy = double(y[i]) - my;
        syy[j] += dy * dy;
        sxy[j] += dx * dy;
    };
    for (size_t i = 0; i < n4; i += 4)
        for (size_t j = 0; j < 4; ++j)
            centred(i + j, j);
    for (size_t i = n4; i < n; ++i)
        centred(i, 0);
    const double Syy = (syy[0] + syy[1]) + (syy[2] + syy[3]);
    const double Sxy = (sxy[0] + sxy[1]) + (sxy[2] + sxy[3]);
    if (!std::isfinite(Syy))
        return f;

    f.slope = Sxy / Sxx;
    f.intercept = my - f.slope * mx;
    if (Syy > 0)
        f.r2 = std::clamp(Sxy / Sxx * (Sxy / Syy), 0.0, 1.0);
    if (n >= 3) {
        double SSE = Syy - f.slope * Sxy;
        // Near a perfect line that difference loses its digits; sum the
        // residuals themselves there (rare: plain loop).
        if (!(f.r2 < 0.9999)) {
            SSE = 0;
            for (size_t i = 0; i < n; ++i) {
                const double r = (double(y[i]) - my) - f.slope * (double(x[i]) - mx);
                SSE += r * r;
            }
        }
        f.see = std::sqrt(std::max(SSE, 0.0) / double(n - 2));
    }
    return f;
}

LineFit FitLine(std::span<const float> x, std::span<const float> y)
{
    const size_t n = std::min(x.size(), y.size());
    return FitLine(PrepareLineFit(x.first(n)), y.first(n));
}

} // namespace qen
