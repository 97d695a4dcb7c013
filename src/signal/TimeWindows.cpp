#include "signal/TimeWindows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>
#include <vector>

#include "signal/Ndsp.h"

// A 24-h selection has 131,072 samples, and each channel of the FFT window
// computes its coefficients when the window or the length changes, so they
// are computed in double (long double sines and Bessel series per sample
// cost a tenth of a second there) and the Chebyshev window by a transform
// rather than its recursion, which is quadratic in the length. The forms
// below avoid cancellation (1 - cos x as 2 sin^2(x / 2), 1 - r^2 from
// integers), so each value keeps the accuracy of double.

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

namespace
{

// pi = PiHi + PiLo: an angle pi * r keeps its accuracy where r is exact, so
// that rounding pi does not shift every angle of a window the same way.
constexpr double PiHi = std::numbers::pi;
constexpr double PiLo = 1.2246467991473532e-16;

double PiTimes(double r)
{
    return std::fma(PiHi, r, PiLo * r);
}

// Sum with Neumaier's compensation: the gains N / sum w stay within a few
// units in the last place however long the window is.
double SumOf(const double* w, int n)
{
    double sum = 0, carry = 0;
    for (int i = 0; i < n; ++i) {
        const double t = sum + w[i];
        carry += std::fabs(sum) >= std::fabs(w[i]) ? (sum - t) + w[i] : (w[i] - t) + sum;
        sum = t;
    }
    return sum + carry;
}

bool GainOf(int n, const double* w, double& gain)
{
    const double sum = SumOf(w, n);
    const double g = n / sum;
    if (!(sum != 0) || !std::isfinite(g))
        return false;
    gain = g;
    return true;
}

// Smallest 2^a 3^b 5^c not below n: a length FFTW transforms fast.
int SmoothLength(int n)
{
    for (int k = n;; ++k) {
        int r = k;
        for (int p : {2, 3, 5})
            while (r % p == 0)
                r /= p;
        if (r == 1)
            return k;
    }
}

// Three-term cosine sum a0 - a1 cos x + a2 cos 2x, x = 2 pi i / n, its
// constants in units of 1e-8 so that the sums below stay exact. Written in
// s = 1 - cos x = 2 sin^2(pi i / n): a0 - a1 + a2 + (a1 - 4 a2) s + 2 a2 s^2,
// which keeps the small values at the ends (Hanning, Blackman) accurate.
struct CosineTerms {
    int64_t a0, a1, a2;
};

void CosineSum(int n, CosineTerms t, double* w)
{
    const double c0 = static_cast<double>(t.a0 - t.a1 + t.a2) / 1e8;
    const double c1 = static_cast<double>(t.a1 - 4 * t.a2) / 1e8;
    const double c2 = static_cast<double>(2 * t.a2) / 1e8;
    // The window is symmetric: w[n - i] = w[i].
    for (int i = 0; 2 * i <= n; ++i) {
        const double h = std::sin(PiTimes(static_cast<double>(i) / n));
        const double s = 2 * h * h;
        const double v = c0 + s * (c1 + c2 * s);
        w[i] = v;
        if (i > 0)
            w[n - i] = v;
    }
}

// The full-length Hanning value sin^2(pi i / n) on the first and last m
// samples, 1 between.
void CosineTapered(int n, double* w)
{
    const int m = static_cast<int>(std::nearbyint(n / 10.0L));
    const auto hanning = [n](int i) {
        const double h = std::sin(PiTimes(static_cast<double>(i) / n));
        return h * h;
    };
    for (int i = 0; i < n; ++i)
        w[i] = 1.0;
    for (int i = 0; i < m; ++i)
        w[i] = hanning(i);
    for (int i = n - m; i < n; ++i)
        w[i] = hanning(n - i); // sin(pi - x) = sin x
}

// 1 - |2i - n| / n as the one quotient 2i / n or 2(n - i) / n of integers.
void Bartlett(int n, double* w)
{
    for (int i = 0; i < n; ++i)
        w[i] = 2.0 * (2 * i <= n ? i : n - i) / n;
}

// I0(beta sqrt(1 - r^2)) / I0(beta) with r = (i - M) / M, M = (n - 1) / 2.
// 1 - r^2 = 4 i (n - 1 - i) / (n - 1)^2 comes from integers, so the ends keep
// their accuracy. The series runs as many terms for every sample as
// BesselI0(beta) needs: the terms of a smaller argument fall faster, so its
// own stopping point is never later, and the extra terms are below its last
// significant bit. The samples go through the series in blocks, whose
// independent sums the compiler can vectorise.
bool Kaiser(int n, long double beta, double* w, double& gain)
{
    if (n < 2)
        return false;
    const long double i0b = BesselI0(beta);
    int terms = 0;
    {
        long double term = 1, sum = 1, k = 0;
        while (term > 2e-16L * sum) {
            k += 2;
            term = term * beta * beta / (k * k);
            sum += term;
            ++terms;
        }
    }
    std::vector<double> invSquares(static_cast<size_t>(terms) + 1);
    for (int j = 1; j <= terms; ++j)
        invSquares[j] = 1.0 / (static_cast<double>(j) * j);
    const double quarterBeta2 = static_cast<double>(beta * beta / 4);
    const double d2 = static_cast<double>(n - 1) * (n - 1);
    const double denominator = static_cast<double>(i0b);
    const int half = (n - 1) / 2; // w[n - 1 - i] = w[i]
    constexpr int Block = 64;
    double y[Block], term[Block], sum[Block];
    for (int start = 0; start <= half; start += Block) {
        const int count = std::min(Block, half + 1 - start);
        for (int b = 0; b < Block; ++b) {
            const int64_t i = start + std::min(b, count - 1);
            // (x / 2)^2 with x = beta sqrt(1 - r^2)
            y[b] = quarterBeta2 * (4.0 * static_cast<double>(i * (n - 1 - i)) / d2);
            term[b] = 1;
            sum[b] = 1;
        }
        for (int j = 1; j <= terms; ++j) {
            const double inv = invSquares[j];
            for (int b = 0; b < Block; ++b) {
                term[b] *= y[b] * inv;
                sum[b] += term[b];
            }
        }
        for (int b = 0; b < count; ++b) {
            const double v = sum[b] / denominator;
            w[start + b] = v;
            w[n - 1 - start - b] = v;
        }
    }
    return GainOf(n, w, gain);
}

// 0.01^(i / (n - 1)).
bool Exponent(int n, double* w, double& gain)
{
    if (n < 2)
        return false;
    const double k = static_cast<double>(std::log(0.01L) / (n - 1));
    for (int i = 0; i < n; ++i)
        w[i] = std::exp(k * i);
    return GainOf(n, w, gain);
}

} // namespace

// The recursion builds T_2M(x0 cos(theta / 2)), M = (n - 1) div 2, as the
// coefficient vector of a cosine polynomial of degree M: the window is that
// polynomial's coefficients over its centre one (the last of an even length
// is 0). Instead of M - 1 passes over the vector, the polynomial is sampled
// at theta_k = 2 pi k / K (K >= 2M + 1, so nothing aliases) and one real FFT
// gives the coefficients, which are real and even.
//
// With x0 = 1 / cos(phi), t0 = acosh x0 = asinh(tan phi) and psi = theta / 2:
// - main lobe (psi < phi): T = cosh(2M t), t = t0 - D, where
//   sinh D = x0 sin^2 psi / (cos psi tan phi + sqrt(y^2 - 1)), y = x0 cos psi;
// - side lobes: T = cos(2M s), s = psi + e, where
//   sin e = -cos psi tan^2 phi / (sqrt(1 - y^2) + x0 sin psi).
// Both differences are free of cancellation, y - 1 and 1 - y come from
// products of sines, and 2M psi is reduced exactly with integers, so the
// large phases 2M s (up to about n pi / 2) lose nothing to rounding. Every
// sample is scaled by exp(-2M t0), which keeps T(x0) of a short window with a
// large x0 finite.
bool ChebyshevWindow(int n, long double d, double& gain, double* w)
{
    if (n < 5)
        return false;
    const int M = (n - 1) / 2;
    const int K = SmoothLength(n);
    // Only x0^2 matters: phi is reduced to [0, pi / 2] with the same cos^2.
    const long double pi = std::numbers::pi_v<long double>;
    const long double phiL = pi * d / 2;
    const double phi = static_cast<double>(std::fabs(phiL - pi * std::nearbyint(phiL / pi)));
    if (!(phi > 0))
        return false; // x0 = 1: cos(M theta), whose centre coefficient is 0
    const double cosPhi = std::cos(phi), tanPhi = std::tan(phi), x0 = 1 / cosPhi;
    const double sinHalfPhi = std::sin(phi / 2), cosHalfPhi = std::cos(phi / 2);
    const double twoM = 2.0 * M;
    const double t0 = std::asinh(tanPhi);
    const double sideScale = std::exp(-twoM * t0);

    std::vector<double> samples(static_cast<size_t>(K));
    for (int k = 0; 2 * k <= K; ++k) {
        const double r = static_cast<double>(k) / K;
        const double psi = PiTimes(r);
        const double sinHalf = std::sin(psi / 2), cosHalf = std::cos(psi / 2);
        const double sinPsi = 2 * sinHalf * cosHalf;
        const double cosPsi = (cosHalf - sinHalf) * (cosHalf + sinHalf);
        // sin((psi + phi) / 2) and |sin((psi - phi) / 2)|
        const double sinSum = sinHalf * cosHalfPhi + cosHalf * sinHalfPhi;
        const double sinDiff = std::fabs(sinHalf * cosHalfPhi - cosHalf * sinHalfPhi);
        const double gap = 2 * sinSum * sinDiff / cosPhi; // |y - 1|
        double value;
        if (psi < phi) {
            const double sinhT = std::sqrt(gap * (gap + 2));
            const double D = std::asinh(x0 * sinPsi * sinPsi / (cosPsi * tanPhi + sinhT));
            value = 0.5 * (std::exp(-twoM * D) + std::exp(-twoM * (2 * t0 - D)));
        } else {
            const double sinS = std::sqrt(gap * (2 - gap));
            // (at most 1; rounding may pass it where the lobe edge lies at pi / 2)
            const double e =
                -std::asin(std::min(1.0, cosPsi * tanPhi * tanPhi / (sinS + x0 * sinPsi)));
            // 2M psi = pi q / K, q = 2M k reduced to (-K, K].
            int64_t q = (2 * static_cast<int64_t>(M) * k) % (2 * static_cast<int64_t>(K));
            if (q > K)
                q -= 2 * static_cast<int64_t>(K);
            const double rq = static_cast<double>(q) / K;
            value = sideScale * std::cos(std::fma(PiHi, rq, PiLo * rq + twoM * e));
        }
        samples[static_cast<size_t>(k)] = value;
        if (k > 0)
            samples[static_cast<size_t>(K - k)] = value;
    }
    std::vector<double> spectrum(2 * (static_cast<size_t>(K) / 2 + 1));
    RealFft(samples.data(), spectrum.data(), K);
    if (nspGetErrStatus() != NSP_StsOk)
        throw std::bad_alloc();

    const double centre = spectrum[0];
    if (!(centre != 0) || !std::isfinite(centre))
        return false;
    for (int j = 0; j <= M; ++j) {
        const double v = spectrum[2 * static_cast<size_t>(j)] / centre;
        w[M + j] = v;
        w[M - j] = v;
    }
    for (int i = 2 * M + 1; i < n; ++i)
        w[i] = 0;
    return GainOf(n, w, gain);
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

bool ComputeWindow(TTimeWindow window, int n, long double beta, double sidelobeAtt, double* w,
                   double& gain)
{
    switch (window) {
    case TTimeWindow::wtRectangular:
        return true;
    case TTimeWindow::wtHanning:
        CosineSum(n, {50000000, 50000000, 0}, w);
        return true;
    case TTimeWindow::wtHamming:
        CosineSum(n, {54000000, 46000000, 0}, w);
        return true;
    case TTimeWindow::wtFlatTop:
        CosineSum(n, {28106390, 52089720, 19803990}, w);
        return true;
    case TTimeWindow::wtBlackman:
        CosineSum(n, {42000000, 50000000, 8000000}, w);
        return true;
    case TTimeWindow::wtBlackmanHarris:
        CosineSum(n, {42323000, 49755000, 7922000}, w);
        return true;
    case TTimeWindow::wtBlackmanExact:
        CosineSum(n, {42659071, 49656062, 7684867}, w);
        return true;
    case TTimeWindow::wtBartlet:
        Bartlett(n, w);
        return true;
    case TTimeWindow::wtCosineTappered:
        CosineTapered(n, w);
        return GainOf(n, w, gain);
    case TTimeWindow::wtKaiser:
        return Kaiser(n, beta, w, gain);
    case TTimeWindow::wtChebyshev:
        return ChebyshevWindow(n, static_cast<long double>(sidelobeAtt) / (12.0L * n), gain, w);
    case TTimeWindow::wtExponent:
        return Exponent(n, w, gain);
    }
    return true;
}

} // namespace qen
