// ctest-labels: dsp
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

#include "signal/SignalErrors.h"
#include "signal/TimeWindows.h"
#include "signal/WindowFunction.h"

using namespace qen;

namespace
{

std::vector<double> Coefficients(TWindowFunction& wf, TTimeWindow w, int n)
{
    wf.Compute(w, n, "test");
    return {wf.Coefficients.Re.begin(), wf.Coefficients.Re.begin() + n};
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
        if (c.gain != 0) {
            EXPECT_NEAR(wf.Gain(), c.gain, c.window == TTimeWindow::wtKaiser ? 5e-5 : 1e-6);
        }
        // A computed gain is N over the sum of the coefficients.
        if (HasComputedGain(c.window)) {
            EXPECT_NEAR(wf.Gain(), c.n / std::accumulate(w.begin(), w.end(), 0.0), 1e-12);
        }
    }
}

TEST(Windows, HanningOf16AndTheFixedGains)
{
    TWindowFunction wf;
    const auto w = Coefficients(wf, TTimeWindow::wtHanning, 16);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[8], 1);
    EXPECT_EQ(wf.Gain(), 2.0);
    EXPECT_DOUBLE_EQ(16 / std::accumulate(w.begin(), w.end(), 0.0), 2.0);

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
        for (int k = 1; k < 200; ++k) {
            term *= (x / 2) / k;
            sum += term * term;
        }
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
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_FALSE(wf.IsCurrent(c.window, c.n));
            try {
                wf.Compute(c.window, c.n, "AmpltAnalysis.SetTimeWindow");
                ADD_FAILURE() << "no error";
            } catch (const EFloatingPointErr& e) {
                EXPECT_STREQ(e.what(), "AmpltAnalysis.SetTimeWindow");
            }
            // The window and the buffer length stay the new ones.
            EXPECT_EQ(wf.Window(), c.window);
            EXPECT_EQ(wf.Coefficients.Length, c.n);
        }
    }
    // A good length afterwards computes again.
    TWindowFunction wf;
    EXPECT_THROW(wf.Compute(TTimeWindow::wtKaiser, 1, "x"), EFloatingPointErr);
    wf.Compute(TTimeWindow::wtKaiser, 8, "x");
    EXPECT_TRUE(wf.IsCurrent(TTimeWindow::wtKaiser, 8));
    EXPECT_NEAR(wf.Coefficients.Re[0], 0.023815, 1e-6);
}

TEST(Windows, ApplyingWeightsTheReversedSamplesOnly)
{
    TWindowFunction wf;
    wf.Compute(TTimeWindow::wtBartlet, 4, "x"); // 0, 0.5, 1, 0.5
    std::vector<double> work = {7, 7, 7, 7, 1, 1, 1, 1};
    wf.ApplyReversed(work.data(), 8, 4);
    const double expected[] = {7, 7, 7, 7, 0.5, 1, 0.5, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(work[i], expected[i]) << i;

    TWindowFunction rect;
    rect.Compute(TTimeWindow::wtRectangular, 4, "x");
    std::vector<double> same = {1, 2, 3, 4};
    rect.ApplyReversed(same.data(), 4, 4);
    EXPECT_EQ(same, (std::vector<double>{1, 2, 3, 4}));
}
