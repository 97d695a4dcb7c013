#include "statistics/LineFit.h"

#include <algorithm>
#include <cmath>

namespace qen
{

// The sums run over four interleaved accumulators: a single running sum is
// bound by the latency of each addition, and long fits are on the path of
// every trend and Poincare redraw.
LineFit FitLine(const float* x, const float* y, int64_t n)
{
    LineFit f;
    if (n <= 0)
        return f;
    f.N = n;
    const int64_t n4 = n - n % 4;

    double sx[4] = {0, 0, 0, 0}, sy[4] = {0, 0, 0, 0};
    for (int64_t i = 0; i < n4; i += 4)
        for (int j = 0; j < 4; ++j) {
            sx[j] += x[i + j];
            sy[j] += y[i + j];
        }
    for (int64_t i = n4; i < n; ++i) {
        sx[0] += x[i];
        sy[0] += y[i];
    }
    const double mx = ((sx[0] + sx[1]) + (sx[2] + sx[3])) / double(n);
    const double my = ((sy[0] + sy[1]) + (sy[2] + sy[3])) / double(n);

    double sxx[4] = {0, 0, 0, 0}, syy[4] = {0, 0, 0, 0}, sxy[4] = {0, 0, 0, 0};
    auto centred = [&](int64_t i, int j) {
        const double dx = double(x[i]) - mx;
        const double dy = double(y[i]) - my;
        sxx[j] += dx * dx;
        syy[j] += dy * dy;
        sxy[j] += dx * dy;
    };
    for (int64_t i = 0; i < n4; i += 4)
        for (int j = 0; j < 4; ++j)
            centred(i + j, j);
    for (int64_t i = n4; i < n; ++i)
        centred(i, 0);
    const double Sxx = (sxx[0] + sxx[1]) + (sxx[2] + sxx[3]);
    const double Syy = (syy[0] + syy[1]) + (syy[2] + syy[3]);
    const double Sxy = (sxy[0] + sxy[1]) + (sxy[2] + sxy[3]);
    if (!(Sxx > 0) || !std::isfinite(Sxx) || !std::isfinite(Syy))
        return f; // all x equal (or one point): no line

    f.B = Sxy / Sxx;
    f.A = my - f.B * mx;
    if (Syy > 0)
        f.R2 = std::clamp(Sxy / Sxx * (Sxy / Syy), 0.0, 1.0);
    if (n >= 3) {
        double SSE = Syy - f.B * Sxy;
        // Near a perfect line that difference loses its digits; sum the
        // residuals themselves there.
        if (!(f.R2 < 0.9999)) {
            double sse[4] = {0, 0, 0, 0};
            const double B = f.B;
            auto residual = [&](int64_t i, int j) {
                const double r = (double(y[i]) - my) - B * (double(x[i]) - mx);
                sse[j] += r * r;
            };
            for (int64_t i = 0; i < n4; i += 4)
                for (int j = 0; j < 4; ++j)
                    residual(i + j, j);
            for (int64_t i = n4; i < n; ++i)
                residual(i, 0);
            SSE = (sse[0] + sse[1]) + (sse[2] + sse[3]);
        }
        f.SEE = std::sqrt(std::max(SSE, 0.0) / double(n - 2));
    }
    return f;
}

} // namespace qen
