// ctest-labels: dsp noqt
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

#include "signal/SignalErrors.h"
#include "signal/TimeWindows.h"
#include "signal/WindowFunction.h"

using namespace qen;

namespace
{

// Tests a window-function component that fills a coefficient buffer and reports a gain. Its
// results are checked against hand tables, the fixed gains, the Kaiser beta with its attenuation
// limits, the Bessel I0 series, failures on degenerate lengths, weighting of reversed samples, and
// long-double evaluations of each formula. Coefficients runs Compute and copies the first n
// values. LongDoubleWindow builds the reference values and their gain, and ExpectNearReference
// compares the two. The longest Chebyshev windows are checked instead through their frequency
// response at the side-lobe extrema.
std::vector<double> Coefficients(TWindowFunction& wf, TTimeWindow w, int n)
{
    wf.Compute(w, n, "test");
    return {wf.Coefficients.Re.begin(), wf.Coefficients.Re.begin() + n};
}

// The window definitions evaluated straight from their formulas in long
// double, the Chebyshev window by its recursion T(j+2) = 2 T2 T(j) - T(j-2)
// over coefficient vectors (quadratic in the length, so only for moderate
// lengths).
struct Reference {
    // Reference values in index order; empty for the rectangular window, which no comparison uses.
    std::vector<long double> w;
    // N over the sum of w, the same definition the component's computed gain is held to.
    long double gain = 0;
};

// Builds T_2M(x0 cos(theta/2)) as a symmetric vector of cos(j theta) coefficients centred at index
// m. T2 is b + a cos(theta), so it is stored as c, b, c around m, and T0 is 1 at m. For example, n
// = 5 gives M = 2, m = 3 and one pass.
std::vector<long double> ChebyshevByRecursion(int n, long double d)
{
    // d is att / (12 n) at the call, so d = 1 makes the cosine vanish and x0 huge, the main-lobe
    // edge at pi.
    const long double x0 = 1 / std::cos(std::numbers::pi_v<long double> * d / 2);
    const long double a = x0 * x0, b = a - 1, c = a / 2;
    const int M = (n - 1) / 2, m = M + 1;
    // Two spare slots keep R[k - 1] and R[k + 1] in range for every k from 1 to n.
    std::vector<long double> P(n + 2, 0), Q(n + 2, 0), R(n + 2, 0);
    Q[m] = 1;
    R[m - 1] = c;
    R[m] = b;
    R[m + 1] = c;
    // Multiplying by 2 T2 means 2b times the value plus a times both neighbours, so each pass
    // raises the degree by two. After M - 1 passes, starting from T2, P holds T_2M.
    for (int pass = 0; pass < M - 1; ++pass) {
        for (int k = 1; k <= n; ++k)
            P[k] = 2 * b * R[k] + a * (R[k - 1] + R[k + 1]) - Q[k];
        Q = R;
        R = P;
    }
    std::vector<long double> w(n);
    // The 2M + 1 nonzero coefficients occupy P[1..2M+1]. For even n that is n - 1 of them, so w[n
    // - 1] reads P[n], which stays zero, as in the Chebyshev 8 table.
    for (int k = 0; k < n; ++k)
        w[k] = P[k + 1] / P[m];
    return w;
}

Reference LongDoubleWindow(TTimeWindow window, int n, double att)
{
    const long double pi = std::numbers::pi_v<long double>;
    const auto cosineSum = [&](long double a0, long double a1, long double a2) {
        std::vector<long double> w(n);
        for (int i = 0; i < n; ++i) {
            // The denominator is n, not n - 1 (the periodic form), so Hanning of 16 has 0 at i = 0
            // and exactly 1 at i = 8.
            const long double x = 2 * pi * i / n;
            w[i] = a0 - a1 * std::cos(x) + a2 * std::cos(2 * x);
        }
        return w;
    };
    Reference r;
    switch (window) {
    case TTimeWindow::wtHanning:
        r.w = cosineSum(0.5L, 0.5L, 0);
        break;
    case TTimeWindow::wtHamming:
        r.w = cosineSum(0.54L, 0.46L, 0);
        break;
    case TTimeWindow::wtFlatTop:
        r.w = cosineSum(0.2810639L, 0.5208972L, 0.1980399L);
        break;
    case TTimeWindow::wtBlackman:
        r.w = cosineSum(0.42L, 0.5L, 0.08L);
        break;
    case TTimeWindow::wtBlackmanHarris:
        r.w = cosineSum(0.42323L, 0.49755L, 0.07922L);
        break;
    case TTimeWindow::wtBlackmanExact:
        r.w = cosineSum(0.42659071L, 0.49656062L, 0.07684867L);
        break;
    case TTimeWindow::wtBartlet:
        for (int i = 0; i < n; ++i)
            r.w.push_back(1 - std::fabs((2.0L * i - n) / n));
        break;
    case TTimeWindow::wtCosineTappered: {
        // nearbyint in the default rounding mode rounds halves to even, so n = 25 gives 2.5 and m
        // = 2. Only samples 0, 1, 23 and 24 are tapered.
        const int m = static_cast<int>(std::nearbyint(n / 10.0L));
        for (int i = 0; i < n; ++i)
            r.w.push_back(i < m || i >= n - m ? 0.5L * (1 - std::cos(2 * pi * i / n)) : 1.0L);
        break;
    }
    case TTimeWindow::wtKaiser: {
        // Beta comes from the clamped attenuation, through the same functions the component is
        // checked with.
        const long double beta = KaiserBeta(ClampSidelobeAtt(att));
        const long double M = (n - 1) / 2.0L;
        for (int i = 0; i < n; ++i) {
            const long double q = (i - M) / M;
            // The max with zero keeps a rounding error at the two ends from reaching sqrt as a
            // negative number.
            r.w.push_back(BesselI0(beta * std::sqrt(std::max(1 - q * q, 0.0L))) / BesselI0(beta));
        }
        break;
    }
    case TTimeWindow::wtChebyshev:
        r.w = ChebyshevByRecursion(n, att / (12.0L * n));
        break;
    case TTimeWindow::wtExponent:
        for (int i = 0; i < n; ++i)
            r.w.push_back(std::pow(0.01L, static_cast<long double>(i) / (n - 1)));
        break;
    case TTimeWindow::wtRectangular:
        break;
    }
    // For Bartlett 8 the sum is 4, so the gain is 2.
    r.gain = n / std::accumulate(r.w.begin(), r.w.end(), 0.0L);
    return r;
}

// Every coefficient within 1e-12 of the reference value, plus an absolute
// allowance for values near zero: floor times the window's largest value.
void ExpectNearReference(const std::vector<double>& w, const Reference& ref, long double floor)
{
    // The largest magnitude turns the relative floor into an absolute allowance near zero values.
    long double largest = 0;
    for (long double v : ref.w)
        largest = std::max(largest, std::fabs(v));
    int reported = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        const long double error = std::fabs(w[i] - ref.w[i]);
        // Only the first five excess errors are printed, and the test fails at the first one.
        if (error > 1e-12L * std::fabs(ref.w[i]) + floor * largest && reported++ < 5)
            ADD_FAILURE() << "w[" << i << "] = " << w[i] << ", reference "
                          << static_cast<double>(ref.w[i]) << ", error "
                          << static_cast<double>(error);
    }
}

} // namespace

TEST(Windows, TablesOfKnownCoefficients)
{
    const double pi = std::numbers::pi;
    struct Case {
        const char* name;
        TTimeWindow window;
        int n;
        std::vector<double> expected;
        double gain; // 0: not checked
        double tolerance;
    };
    // With n = 25 and m = 2, only the two first and two last samples get the cosine taper.
    std::vector<double> tapered(25, 1.0);
    for (int i : {0, 1, 23, 24})
        tapered[i] = 0.5 * (1 - std::cos(2 * pi * i / 25));
    const Case cases[] = {
        {"Bartlett 8",
         TTimeWindow::wtBartlet,
         8,
         {0, 0.25, 0.5, 0.75, 1, 0.75, 0.5, 0.25},
         2.0,
         1e-15},
        {"Kaiser 8 at 40 dB",
         TTimeWindow::wtKaiser,
         8,
         {0.023815, 0.233803, 0.621872, 0.950502, 0.950502, 0.621872, 0.233803, 0.023815},
         2.1858,
         1e-6},
        {"Chebyshev 8 at 40 dB",
         TTimeWindow::wtChebyshev,
         8,
         {0.251675, 0.55961, 0.870689, 1, 0.870689, 0.55961, 0.251675, 0},
         1.833203,
         1e-6},
        {"Chebyshev 5 at 40 dB",
         TTimeWindow::wtChebyshev,
         5,
         {0.242424, 0.727273, 1, 0.727273, 0.242424},
         1.701031,
         1e-6},
        {"cosine tapered 25 (m = 2.5 rounds to 2)", TTimeWindow::wtCosineTappered, 25, tapered, 0,
         1e-15},
        {"exponent 2", TTimeWindow::wtExponent, 2, {1, 0.01}, 2 / 1.01, 1e-15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TWindowFunction wf;
        const auto w = Coefficients(wf, c.window, c.n);
        for (int i = 0; i < c.n; ++i)
            EXPECT_NEAR(w[i], c.expected[i], c.tolerance) << i;
        // The Kaiser gain is listed only to four decimals, hence its looser tolerance.
        if (c.gain != 0) {
            EXPECT_NEAR(wf.Gain(), c.gain, c.window == TTimeWindow::wtKaiser ? 5e-5 : 1e-6);
        }
        // A computed gain is N over the sum of the coefficients.
        if (HasComputedGain(c.window)) {
            // A computed gain must equal N over the sum of the returned coefficients to 1e-12.
            EXPECT_NEAR(wf.Gain(), c.n / std::accumulate(w.begin(), w.end(), 0.0), 1e-12);
        }
    }
}

TEST(Windows, HanningOf16AndTheFixedGains)
{
    TWindowFunction wf;
    const auto w = Coefficients(wf, TTimeWindow::wtHanning, 16);
    // The periodic Hanning hits 0 and 1 exactly, and its fixed gain is exactly 2.
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[8], 1);
    EXPECT_EQ(wf.Gain(), 2.0);
    EXPECT_DOUBLE_EQ(16 / std::accumulate(w.begin(), w.end(), 0.0), 2.0);

    // Each fixed gain is the rounded reciprocal of the window's constant term, for example 1 /
    // 0.54 ≈ 1.85185185. EXPECT_EQ makes FixedWindowGain return these literals bit for bit.
    const std::pair<TTimeWindow, double> gains[] = {
        {TTimeWindow::wtRectangular, 1.0},
        {TTimeWindow::wtHanning, 2.0},
        {TTimeWindow::wtBartlet, 2.0},
        {TTimeWindow::wtHamming, 1.85185185},
        {TTimeWindow::wtFlatTop, 3.55790978},
        {TTimeWindow::wtBlackman, 2.38095238},
        {TTimeWindow::wtBlackmanHarris, 2.362782},
        {TTimeWindow::wtBlackmanExact, 2.344168},
    };
    for (auto [window, gain] : gains)
        EXPECT_EQ(FixedWindowGain(window), gain);
}

TEST(Windows, ExponentGainIsTheCoherentGainOfTheWindowItself)
{
    // 0.01^(n/(N-1)) over 256 samples: N / sum w is about 4.6, far from the
    // constant that belongs to a window decaying to 0.1.
    TWindowFunction wf;
    const auto w = Coefficients(wf, TTimeWindow::wtExponent, 256);
    EXPECT_NEAR(w[255], 0.01, 1e-15);
    // The sum is formed independently, in long double, from the same 0.01^(i/255) formula.
    long double sum = 0;
    for (int i = 0; i < 256; ++i)
        sum += std::pow(0.01L, i / 255.0L);
    EXPECT_NEAR(wf.Gain(), static_cast<double>(256 / sum), 1e-12);
    EXPECT_GT(std::abs(wf.Gain() - 2.55832615), 1.0);
}

TEST(Windows, KaiserBetaAndTheAttenuationLimits)
{
    struct Case {
        double in, stored, beta, tolerance;
    };
    // Inputs below 13 are stored as 13 and those above 300 as 300. A tolerance of 0 demands a beta
    // of exactly zero at 13 and 13.26.
    const Case cases[] = {
        {40, 40, 5.4816, 5e-5},    {60, 60, 8.1622, 5e-5}, {90, 90, 11.9778, 5e-5}, {5, 13, 0, 0},
        {500, 300, 38.0976, 5e-5}, {13.26, 13.26, 0, 0},   {13, 13, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        TWindowFunction wf;
        wf.StoreSidelobeAtt(c.in);
        EXPECT_EQ(wf.SidelobeAtt(), c.stored);
        EXPECT_NEAR(static_cast<double>(wf.Beta()), c.beta, c.tolerance);
    }
}

TEST(Windows, BesselI0MatchesItsSeries)
{
    // I0(x) = sum ((x/2)^k / k!)^2, summed independently here.
    for (double x : {0.0, 0.5, 5.4816, 20.0}) {
        long double term = 1, sum = 1;
        // term holds (x/2)^k / k!, and 200 terms are far more than x = 20 needs.
        for (int k = 1; k < 200; ++k) {
            term *= (x / 2) / k;
            sum += term * term;
        }
        // The result is compared as a ratio, so large values such as I0(20) are held to a relative
        // 1e-15.
        EXPECT_NEAR(static_cast<double>(BesselI0(x) / sum), 1.0, 1e-15) << x;
    }
}

TEST(Windows, DegenerateLengthsRaiseOnEveryComputation)
{
    struct Case {
        const char* name;
        TTimeWindow window;
        int n;
    };
    const Case cases[] = {
        {"Kaiser of 1", TTimeWindow::wtKaiser, 1},
        {"exponent of 1", TTimeWindow::wtExponent, 1},
        {"Chebyshev of 4", TTimeWindow::wtChebyshev, 4},
        {"Chebyshev of 1", TTimeWindow::wtChebyshev, 1},
        {"Chebyshev of 0", TTimeWindow::wtChebyshev, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TWindowFunction wf;
        // The second attempt shows that a failure leaves the window not current, so it throws
        // again rather than returning stale values.
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_FALSE(wf.IsCurrent(c.window, c.n));
            try {
                wf.Compute(c.window, c.n, "AmpltAnalysis.SetTimeWindow");
                ADD_FAILURE() << "no error";
            } catch (const EFloatingPointErr& e) {
                // The context string passed to Compute becomes the exception text.
                EXPECT_STREQ(e.what(), "AmpltAnalysis.SetTimeWindow");
            }
            // The window and the buffer length stay the new ones.
            EXPECT_EQ(wf.Window(), c.window);
            // The buffer length takes the new n even though computing failed.
            EXPECT_EQ(wf.Coefficients.Length, c.n);
        }
    }
    // A good length afterwards computes again.
    TWindowFunction wf;
    EXPECT_THROW(wf.Compute(TTimeWindow::wtKaiser, 1, "x"), EFloatingPointErr);
    // The same object must recover, giving the Kaiser 8 table value.
    wf.Compute(TTimeWindow::wtKaiser, 8, "x");
    EXPECT_TRUE(wf.IsCurrent(TTimeWindow::wtKaiser, 8));
    EXPECT_NEAR(wf.Coefficients.Re[0], 0.023815, 1e-6);
}

TEST(Windows, ApplyingWeightsTheReversedSamplesOnly)
{
    TWindowFunction wf;
    wf.Compute(TTimeWindow::wtBartlet, 4, "x"); // 0, 0.5, 1, 0.5
    std::vector<double> work = {7, 7, 7, 7, 1, 1, 1, 1};
    // Only the last 4 of 8 samples are weighted, in reverse order: work[4 + j] is multiplied by
    // w[3 - j]. So the ones become 0.5, 1, 0.5, 0 and the sevens stay.
    wf.ApplyReversed(work.data(), 8, 4);
    const double expected[] = {7, 7, 7, 7, 0.5, 1, 0.5, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(work[i], expected[i]) << i;

    TWindowFunction rect;
    rect.Compute(TTimeWindow::wtRectangular, 4, "x");
    std::vector<double> same = {1, 2, 3, 4};
    // Weights of one leave every sample unchanged.
    rect.ApplyReversed(same.data(), 4, 4);
    EXPECT_EQ(same, (std::vector<double>{1, 2, 3, 4}));
}

TEST(Windows, AgreeWithTheLongDoubleDefinitions)
{
    using W = TTimeWindow;
    struct Case {
        const char* name;
        W window;
        std::vector<int> lengths;
        std::vector<double> attenuations; // Kaiser and Chebyshev only
        long double floor;
    };
    // The lengths run from 2 to 131072, covering odd, even, prime-like and power-of-two sizes.
    const std::vector<int> lengths = {2, 3, 5, 8, 25, 64, 127, 1000, 4096, 131072};
    // The long double values themselves are good to about 1e-19.
    const long double tight = 1e-18L;
    // Eight units in the last place: the flat top changes sign, and near its
    // zero only an absolute bound holds; the Chebyshev window comes from a
    // transform, which gives every coefficient to a few units of the largest
    // (the recursion keeps the tiny end values of a high attenuation more
    // closely, but loses more than that at large lengths).
    const long double ulps = 8 * std::numeric_limits<double>::epsilon();
    const Case cases[] = {
        {"Hanning", W::wtHanning, lengths, {40}, tight},
        {"Hamming", W::wtHamming, lengths, {40}, tight},
        {"flat top", W::wtFlatTop, lengths, {40}, ulps},
        {"Bartlett", W::wtBartlet, lengths, {40}, tight},
        {"Blackman", W::wtBlackman, lengths, {40}, tight},
        {"Blackman-Harris", W::wtBlackmanHarris, lengths, {40}, tight},
        {"exact Blackman", W::wtBlackmanExact, lengths, {40}, tight},
        {"cosine tapered", W::wtCosineTappered, lengths, {40}, tight},
        {"exponent", W::wtExponent, lengths, {40}, tight},
        {"Kaiser", W::wtKaiser, lengths, {13, 40, 60, 100, 300}, tight},
        {"Chebyshev",
         W::wtChebyshev,
         {5, 6, 7, 8, 9, 16, 25, 31, 32, 33, 100, 128, 255, 1000, 1024, 4096},
         {13, 40, 60, 100, 300},
         ulps},
        // The main-lobe edge at pi (cos(phi) near 0, x0 about 1e16).
        {"Chebyshev, edge at pi", W::wtChebyshev, {5, 6, 20, 25}, {}, ulps},
    };
    for (const auto& c : cases) {
        for (int n : c.lengths) {
            // 12 n dB puts the main-lobe edge at pi.
            const std::vector<double> atts =
                c.attenuations.empty() ? std::vector<double>{12.0 * n} : c.attenuations;
            for (double att : atts) {
                SCOPED_TRACE(std::string(c.name) + ", n " + std::to_string(n) + ", " +
                             std::to_string(att) + " dB");
                TWindowFunction wf;
                wf.StoreSidelobeAtt(att);
                const auto w = Coefficients(wf, c.window, n);
                const Reference ref = LongDoubleWindow(c.window, n, att);
                ExpectNearReference(w, ref, c.floor);
                if (HasComputedGain(c.window)) {
                    // The gain is compared as a ratio, since gains differ widely between windows.
                    EXPECT_NEAR(wf.Gain() / ref.gain, 1, 1e-12);
                }
            }
        }
    }
}

TEST(Windows, ChebyshevOfAFullDayHasItsSidelobeLevel)
{
    // Lengths with K = n, an odd one and one whose transform is not a power
    // of two. The response H(theta) = sum w[M + j] cos(j theta) must be
    // T_2M(x0 cos(theta / 2)) scaled: at the main-lobe edge and at every
    // side-lobe extremum it is +-H(0) / T_2M(x0).
    const long double pi = std::numbers::pi_v<long double>;
    for (int n : {131072, 131071, 100000}) {
        for (double att : {13.0, 40.0, 100.0}) {
            SCOPED_TRACE(std::to_string(n) + " samples, " + std::to_string(att) + " dB");
            TWindowFunction wf;
            wf.StoreSidelobeAtt(att);
            const auto w = Coefficients(wf, TTimeWindow::wtChebyshev, n);
            // M is the centre index; for even n the last sample falls outside the symmetric range.
            const int M = (n - 1) / 2;
            // The centre is normalised to exactly 1, and the mirrored samples must be bit-equal.
            EXPECT_EQ(w[M], 1.0);
            bool symmetric = true;
            for (int j = 1; j <= M; ++j)
                symmetric = symmetric && w[M - j] == w[M + j];
            EXPECT_TRUE(symmetric);
            if (n % 2 == 0) {
                EXPECT_EQ(w[n - 1], 0.0);
            }
            const long double sum = std::accumulate(w.begin(), w.end(), 0.0L);
            EXPECT_NEAR(wf.Gain() / static_cast<double>(n / sum), 1, 1e-13);

            // H(theta) adds w[M] once and each symmetric pair w[M - j], w[M + j] as 2 w[M + j]
            // cos(j theta). Rotating (c, s) by theta each step accumulates drift over up to 65535
            // steps. Recomputing cos and sin directly every 1024 steps bounds that drift.
            const auto response = [&](long double theta) {
                // cos(j theta) by rotation, restarted exactly every 1024 steps
                long double h = w[M], c = 1, s = 0;
                const long double ct = std::cos(theta), st = std::sin(theta);
                for (int j = 1; j <= M; ++j) {
                    if (j % 1024 == 0) {
                        c = std::cos(j * theta);
                        s = std::sin(j * theta);
                    } else {
                        const long double next = c * ct - s * st;
                        s = s * ct + c * st;
                        c = next;
                    }
                    h += 2 * w[M + j] * c;
                }
                return h;
            };
            // phi = pi d / 2, with d = att / (12 n) as in the reference, so x0 = 1 / cos(phi).
            // Since acosh(sec phi) equals asinh(tan phi), level is 1 / T_2M(x0), found without
            // forming x0, which is about 1e16 near the edge at pi.
            const long double phi = pi * (att / (12.0L * n)) / 2;
            const long double level = 1 / std::cosh(2 * M * std::asinh(std::tan(phi)));
            const long double h0 = response(0);
            for (int q : {0, 1, 2, 3, M / 3, M / 2, M - 1, M}) {
                // T_2M(y) = cos(2M acos y) = (-1)^q at y = cos(q pi / 2M); the
                // main-lobe edge y = 1 lies at theta = 2 phi.
                const long double y = std::cos(q * pi / (2 * M));
                // x0 cos(theta / 2) = y gives cos(theta / 2) = y cos(phi). At q = 0, y = 1 and
                // theta = 2 phi is written directly.
                const long double theta = q == 0 ? 2 * phi : 2 * std::acos(y * std::cos(phi));
                const long double expected = (q % 2 ? -level : level);
                // Dividing by H(0) removes the window's scaling, so only the shape of T_2M is
                // tested, to a relative 1e-10.
                EXPECT_NEAR(static_cast<double>(response(theta) / h0 / expected), 1, 1e-10)
                    << "extremum " << q;
            }
        }
    }
}
