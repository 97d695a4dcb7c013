#include "signal/TimeWindows.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace qen
{

long double BesselI0(long double x)
{
    long double term = 1, sum = 1, k = 0;
    const long double x2 = x * x;
    while (term > 2e-16L * sum) {
        k += 2;
        term = term * x2 / (k * k);
        sum += term;
    }
    return sum;
}

bool ChebyshevWindow(int n, long double d, double& gain, double* w)
{
    if (n < 5)
        return false;
    const long double pi = std::numbers::pi_v<long double>;
    const long double x0 = 1 / std::cos(pi * d / 2);
    const long double a = x0 * x0;
    const long double b = a - 1;
    const long double c = a / 2;
    const int M = (n - 1) / 2;
    const int m = M + 1;
    std::vector<long double> P(n + 2, 0), Q(n + 2, 0), R(n + 2, 0);
    Q[m] = 1;
    R[m - 1] = c;
    R[m] = b;
    R[m + 1] = c;
    for (int pass = 0; pass < M - 1; ++pass) {
        for (int k = 1; k <= n; ++k)
            P[k] = 2 * b * R[k] + a * (R[k - 1] + R[k + 1]) - Q[k];
        for (int k = 0; k <= n + 1; ++k) {
            Q[k] = R[k];
            R[k] = P[k];
        }
    }
    const long double centre = P[m];
    if (!(centre != 0) || !std::isfinite(centre))
        return false;
    long double sum = 0;
    for (int k = 0; k < n; ++k) {
        const long double v = P[k + 1] / centre;
        w[k] = static_cast<double>(v);
        sum += v;
    }
    const long double g = n / sum;
    if (!std::isfinite(g))
        return false;
    gain = static_cast<double>(g);
    return true;
}

double ClampSidelobeAtt(double a)
{
    if (a > 300)
        return 300;
    if (a < 13)
        return 13;
    return a;
}

long double KaiserBeta(double a)
{
    const long double x = a;
    if (x < 13.26L)
        return 0;
    if (x <= 60)
        return 0.76609L * std::pow(x - 13.26L, 0.4L) + 0.09834L * (x - 13.26L);
    return 0.12438L * (x + 6.3L);
}

bool HasComputedGain(TTimeWindow w)
{
    return w == TTimeWindow::wtCosineTappered || w == TTimeWindow::wtKaiser ||
           w == TTimeWindow::wtChebyshev || w == TTimeWindow::wtExponent;
}

double FixedWindowGain(TTimeWindow w)
{
    switch (w) {
    case TTimeWindow::wtHanning:
    case TTimeWindow::wtBartlet:
        return 2.0;
    case TTimeWindow::wtHamming:
        return 1.85185185;
    case TTimeWindow::wtFlatTop:
        return 3.55790978;
    case TTimeWindow::wtBlackman:
        return 2.38095238;
    case TTimeWindow::wtBlackmanHarris:
        return 2.362782;
    case TTimeWindow::wtBlackmanExact:
        return 2.344168;
    default:
        return 1.0;
    }
}

namespace
{

// Three-term cosine sum a0 - a1 cos x + a2 cos 2x.
void CosineSum(int n, long double a0, long double a1, long double a2, double* w)
{
    const long double pi2 = 2 * std::numbers::pi_v<long double>;
    for (int i = 0; i < n; ++i) {
        const long double x = pi2 * i / n;
        w[i] = static_cast<double>(a0 - a1 * std::cos(x) + a2 * std::cos(2 * x));
    }
}

bool GainOf(int n, const double* w, double& gain)
{
    long double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += w[i];
    const long double g = n / sum;
    if (!(sum != 0) || !std::isfinite(g))
        return false;
    gain = static_cast<double>(g);
    return true;
}

} // namespace

bool ComputeWindow(TTimeWindow window, int n, long double beta, double sidelobeAtt, double* w,
                   double& gain)
{
    const long double pi2 = 2 * std::numbers::pi_v<long double>;
    switch (window) {
    case TTimeWindow::wtRectangular:
        return true;
    case TTimeWindow::wtHanning:
        CosineSum(n, 0.5L, 0.5L, 0, w);
        return true;
    case TTimeWindow::wtHamming:
        CosineSum(n, 0.54L, 0.46L, 0, w);
        return true;
    case TTimeWindow::wtFlatTop:
        CosineSum(n, 0.2810639L, 0.5208972L, 0.1980399L, w);
        return true;
    case TTimeWindow::wtBlackman:
        CosineSum(n, 0.42L, 0.5L, 0.08L, w);
        return true;
    case TTimeWindow::wtBlackmanHarris:
        CosineSum(n, 0.42323L, 0.49755L, 0.07922L, w);
        return true;
    case TTimeWindow::wtBlackmanExact:
        CosineSum(n, 0.42659071L, 0.49656062L, 0.07684867L, w);
        return true;
    case TTimeWindow::wtBartlet:
        for (int i = 0; i < n; ++i)
            w[i] = static_cast<double>(1 - std::fabs((2.0L * i - n) / n));
        return true;
    case TTimeWindow::wtCosineTappered: {
        const int m = static_cast<int>(std::nearbyint(n / 10.0L));
        for (int i = 0; i < n; ++i)
            w[i] = (i < m || i >= n - m) ? static_cast<double>(0.5L * (1 - std::cos(pi2 * i / n)))
                                         : 1.0;
        return GainOf(n, w, gain);
    }
    case TTimeWindow::wtKaiser: {
        const long double M = (n - 1) / 2.0L;
        if (!(M != 0))
            return false;
        const long double i0b = BesselI0(beta);
        for (int i = 0; i < n; ++i) {
            const long double r = (i - M) / M;
            const long double arg = 1 - r * r;
            w[i] = static_cast<double>(BesselI0(beta * std::sqrt(arg < 0 ? 0 : arg)) / i0b);
        }
        return GainOf(n, w, gain);
    }
    case TTimeWindow::wtChebyshev:
        return ChebyshevWindow(n, static_cast<long double>(sidelobeAtt) / (12.0L * n), gain, w);
    case TTimeWindow::wtExponent: {
        if (n < 2)
            return false;
        const long double k = std::log(0.01L) / (n - 1);
        for (int i = 0; i < n; ++i)
            w[i] = static_cast<double>(std::exp(k * i));
        return GainOf(n, w, gain);
    }
    }
    return true;
}

} // namespace qen
