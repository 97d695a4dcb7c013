#include "statistics/LineFit.h"

#include <algorithm>
#include <cmath>

namespace qen {

LineFit FitLine(const float* x, const float* y, int64_t n)
{
    LineFit f;
    if (n <= 0)
        return f;
    f.N = n;

    double sx = 0, sy = 0;
    for (int64_t i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
    }
    const double mx = sx / double(n);
    const double my = sy / double(n);

    double sxx = 0, syy = 0, sxy = 0;
    for (int64_t i = 0; i < n; ++i) {
        const double dx = double(x[i]) - mx;
        const double dy = double(y[i]) - my;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    if (!(sxx > 0) || !std::isfinite(sxx) || !std::isfinite(syy))
        return f; // all x equal (or one point): no line

    f.B = sxy / sxx;
    f.A = my - f.B * mx;
    if (syy > 0)
        f.R2 = std::clamp(sxy / sxx * (sxy / syy), 0.0, 1.0);
    if (n >= 3) {
        // Residuals summed directly: never negative, no cancellation near R2 = 1.
        double sse = 0;
        for (int64_t i = 0; i < n; ++i) {
            const double r = (double(y[i]) - my) - f.B * (double(x[i]) - mx);
            sse += r * r;
        }
        f.SEE = std::sqrt(std::max(sse, 0.0) / double(n - 2));
    }
    return f;
}

} // namespace qen
