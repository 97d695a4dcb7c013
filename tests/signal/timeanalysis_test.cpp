// ctest-labels: dsp-periphery noqt
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "signal/TestSignal.h"
#include "signal/TimeAnalysis.h"

using namespace qen;

namespace
{

// Pi in long double, so the reference sums are formed in extended precision before being compared
// as double.
constexpr long double PiL = std::numbers::pi_v<long double>;

// Builds a real point of n samples spanning t seconds and fills its real parts with f(i).
std::unique_ptr<TSpectrumPoint> MakePoint(int n, double t, const std::function<double(int)>& f)
{
    auto p = std::make_unique<TSpectrumPoint>();
    p->SetLength(n);
    p->SetSampleTime(t);
    for (int i = 0; i < n; ++i)
        p->TimeSignal->Re[i] = f(i);
    return p;
}

// Draws the real part and then the imaginary part for each sample in turn, so the same seed always
// gives the same complex signal.
std::unique_ptr<TSpectrumPoint> MakeComplexPoint(int n, double t, std::mt19937& rng)
{
    auto p = std::make_unique<TSpectrumPoint>();
    p->SetComplex(true);
    p->SetLength(n);
    p->SetSampleTime(t);
    std::uniform_real_distribution<double> d(-1, 1);
    for (int i = 0; i < n; ++i) {
        p->TimeSignal->Re[i] = d(rng);
        p->TimeSignal->Im[i] = d(rng);
    }
    return p;
}

using cld = std::complex<long double>;

// Uses 0 as the imaginary part of a real signal, so real and complex signals go through the same
// complex sums.
cld Sample(const TTimeSignal& s, int i)
{
    return {s.Re[i], s.Complex ? s.Im[i] : 0.0};
}

// sum conj(a[n]) b[n+k] over the overlap, in extended precision.
cld DirectCorrelation(const TTimeSignal& a, const TTimeSignal& b, int k)
{
    cld sum = 0;
    // Lag k pairs a[n] with b[n+k]. The bounds test lets the two signals differ in length and lets
    // products outside b drop out.
    for (int n = 0; n < a.Length; ++n)
        if (n + k >= 0 && n + k < b.Length)
            sum += std::conj(Sample(a, n)) * Sample(b, n + k);
    return sum;
}

// Orthonormal DCT-II of x, in extended precision.
std::vector<long double> DirectDct(const std::vector<long double>& x)
{
    const size_t n = x.size();
    std::vector<long double> out(n);
    for (size_t k = 0; k < n; ++k) {
        long double s = 0;
        for (size_t i = 0; i < n; ++i)
            s += x[i] * std::cos(PiL * (2 * i + 1) * k / (2 * n));
        // The weight √(1/n) for k = 0 and √(2/n) otherwise makes the transform orthonormal. For
        // example, n = 8 gives 0.354 and 0.5.
        out[k] = s * std::sqrt((k == 0 ? 1.0L : 2.0L) / n);
    }
    return out;
}

std::vector<long double> Values(const TTimeSignal& s, bool imaginary = false)
{
    const auto& v = imaginary ? s.Im : s.Re;
    // Copies only the first Length samples, because the vectors can hold more than that (the
    // search tests write one past Length).
    return {v.begin(), v.begin() + s.Length};
}

// ResultData set to x, dt seconds apart.
void SetResult(TTimeAnalysis& ta, const std::vector<double>& x, double dt)
{
    // The sample time set here is the whole span n·dt. For example, 4 samples 1 s apart give 4.
    const int n = static_cast<int>(x.size());
    ta.ResultData.SetLength(n);
    ta.ResultData.SetSampleTime(n * dt);
    std::copy(x.begin(), x.end(), ta.ResultData.Re.begin());
}

} // namespace

// The ramp 1 + 0.5i is used with the three windows whose weights have simple closed forms.
TEST(TimeAnalysis, WindowTransformScalesAndWeightsTheBlock)
{
    auto p = MakePoint(16, 4.0, [](int i) { return 1.0 + 0.5 * i; });
    for (TTimeWindow w :
         {TTimeWindow::wtRectangular, TTimeWindow::wtHanning, TTimeWindow::wtBartlet}) {
        SCOPED_TRACE(static_cast<int>(w));
        TTimeAnalysis ta;
        ta.SetWindow(TTimeWindow::wtHamming); // no point yet: not stored
        EXPECT_EQ(ta.Window(), TTimeWindow::wtRectangular);
        ta.SetMPoint(p.get());
        ta.SetWindow(w);
        ta.SetScaleFactor(2.0);
        ta.SetRemoveDC(true);
        ta.AnalyzeData();
        ASSERT_EQ(ta.ResultData.Length, 16);
        EXPECT_EQ(ta.ResultData.SampleTime, 4.0);
        EXPECT_EQ(ta.ResultData.TimeSpan, 4000.0); // milliseconds
        // The mean of 1 + 0.5i over i = 0 to 15 is 1 + 0.5·7.5 = 4.75. RemoveDC subtracts it
        // before scaling by 2 and weighting.
        const double mean = 1.0 + 0.5 * 7.5;
        for (int i = 0; i < 16; ++i) {
            const double x = 1.0 + 0.5 * i - mean;
            double weight = 1;
            // Hanning is 0.5(1 − cos(2πi/16)). Bartlett is 1 − |2i − 16|/16, which is 0 at i = 0
            // and 1 at i = 8.
            if (w == TTimeWindow::wtHanning)
                weight = 0.5 * (1 - std::cos(2 * std::numbers::pi * i / 16));
            else if (w == TTimeWindow::wtBartlet)
                weight = 1 - std::abs((2.0 * i - 16) / 16);
            EXPECT_NEAR(ta.ResultData.Re[i], 2 * x * weight, 1e-12) << i;
        }
        // The point keeps its samples.
        EXPECT_EQ(p->TimeSignal->Re[3], 2.5);
        // Dirty is cleared only by a completed analysis.
        EXPECT_FALSE(ta.Dirty);
        // ResultData's maximum is updated to the largest result sample after the analysis.
        EXPECT_DOUBLE_EQ(ta.ResultData.Max, *std::max_element(ta.ResultData.Re.begin(),
                                                              ta.ResultData.Re.begin() + 16));
    }

    TTimeAnalysis seconds;
    seconds.SetMPoint(p.get());
    // With milliseconds off, TimeSpan is given in seconds, 4.0 instead of 4000.
    seconds.SetmSecs(false);
    seconds.AnalyzeData();
    EXPECT_EQ(seconds.ResultData.TimeSpan, 4.0);
}

TEST(TimeAnalysis, WindowFollowsThePointAndItsAttenuation)
{
    auto p = MakePoint(8, 1.0, [](int) { return 1.0; });
    TTimeAnalysis ta;
    ta.SetMPoint(p.get());
    ta.SetWindow(TTimeWindow::wtKaiser);
    ta.AnalyzeData();
    // 40 dB: the coefficients of Kaiser's window with beta 5.4816.
    const double at40[] = {0.023815, 0.233803, 0.621872, 0.950502};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(ta.ResultData.Re[i], at40[i], 1e-6);
        EXPECT_NEAR(ta.ResultData.Re[7 - i], at40[i], 1e-6);
    }
    ta.SetSidelobeAtt(5); // limited to 13 dB: beta 0, a flat window
    EXPECT_EQ(ta.SidelobeAtt(), 13);
    ta.AnalyzeData();
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(ta.ResultData.Re[i], 1, 1e-12);

    // A longer point: the coefficients follow its length.
    p->SetLength(16);
    for (int i = 0; i < 16; ++i)
        p->TimeSignal->Re[i] = 1;
    ta.SetSidelobeAtt(40);
    ta.AnalyzeData();
    // The coefficients are rebuilt for the new length of 16 instead of keeping the 8 from the
    // earlier run.
    ASSERT_EQ(ta.WindowFunction.Coefficients.Length, 16);
    EXPECT_NEAR(ta.ResultData.Re[0], ta.ResultData.Re[15], 1e-15);
    // Restoring 40 dB makes the ends taper again: equal at both ends and below 0.1.
    EXPECT_LT(ta.ResultData.Re[0], 0.1);

    // Degenerate lengths raise the platform's floating-point errors.
    struct Case {
        TTimeWindow window;
        const char* message;
    };
    // Each window raises its error during SetWindow itself on a one-sample point, before any
    // analysis is run.
    const Case cases[] = {
        {TTimeWindow::wtKaiser, "Invalid floating point operation"},
        {TTimeWindow::wtChebyshev, "Invalid floating point operation"},
        {TTimeWindow::wtExponent, "Floating point division by zero"},
    };
    auto one = MakePoint(1, 1.0, [](int) { return 1.0; });
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.window));
        TTimeAnalysis t;
        t.SetMPoint(one.get());
        try {
            t.SetWindow(c.window);
            FAIL() << "no error";
        } catch (const EFloatingPointErr& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// The Done-when check: the autocorrelation of a generated sine equals the
// direct sum, for each normalisation.
TEST(TimeAnalysis, AutocorrelationOfAGeneratedSineEqualsTheDirectSum)
{
    TSpectrumPoint p;
    p.SetLength(256);
    p.SetSampleTime(2.0);
    TSignal gen;
    gen.SetMPoint(&p);
    gen.SetSF1(7.3);
    gen.SetSA1(1.5);
    gen.SetSP1(20);
    gen.SetDC1(0.25);
    // Generates 256 samples over 2 s of 1.5·sin(2π·7.3t + 20°) + 0.25. The offset stays in,
    // because RemoveDC is not set.
    gen.ProcessData();

    const int lags = 40;
    for (TAutoCorrType type :
         {TAutoCorrType::ctNormal, TAutoCorrType::ctBiased, TAutoCorrType::ctUnbiased}) {
        SCOPED_TRACE(static_cast<int>(type));
        TTimeAnalysis ta;
        ta.SetMPoint(&p);
        ta.SetTransform(TTimeTransform::ttAutoCorr);
        ta.SetAutoCorrType(type);
        ta.SetCorrTaps1(lags);
        ta.AnalyzeData();
        ASSERT_EQ(ta.ResultData.Length, lags);
        // The result spans the lags, lags·dt = 40·2/256 = 0.3125 s, and TimeSpan gives the same in
        // milliseconds, 312.5.
        EXPECT_DOUBLE_EQ(ta.ResultData.SampleTime, lags * 2.0 / 256);
        EXPECT_DOUBLE_EQ(ta.ResultData.TimeSpan, lags * 2.0 / 256 * 1000);
        for (int k = 0; k < lags; ++k) {
            long double direct = 0;
            for (int n = 0; n + k < 256; ++n) {
                const long double t = 2.0L * n / 256, u = 2.0L * (n + k) / 256;
                direct += (1.5L * std::sin(2 * PiL * 7.3L * t + 20 * PiL / 180) + 0.25L) *
                          (1.5L * std::sin(2 * PiL * 7.3L * u + 20 * PiL / 180) + 0.25L);
            }
            // ctNormal leaves the raw sum, ctBiased divides by N = 256, and ctUnbiased by the
            // number of overlapping products. For example, k = 39 gives 256 − 39 = 217.
            if (type == TAutoCorrType::ctBiased)
                direct /= 256;
            else if (type == TAutoCorrType::ctUnbiased)
                direct /= 256 - k;
            // The tolerance is relative to each lag's size plus a tiny absolute term for lags near
            // zero.
            EXPECT_NEAR(ta.ResultData.Re[k], static_cast<double>(direct),
                        1e-10 * std::abs(direct) + 1e-12)
                << k;
        }
    }
}

TEST(TimeAnalysis, ComplexAutocorrelationAndLagLimits)
{
    std::mt19937 rng(106);
    auto p = MakeComplexPoint(32, 1.0, rng);
    TTimeAnalysis ta;
    ta.SetMPoint(p.get());
    ta.SetTransform(TTimeTransform::ttAutoCorr);
    ta.SetRemoveDC(true);
    ta.AnalyzeData();
    // More lags asked (100) than samples: as many lags as samples.
    EXPECT_EQ(ta.CorrTaps1(), 32);
    ASSERT_EQ(ta.ResultData.Length, 32);
    ASSERT_TRUE(ta.ResultData.Complex);
    // The reference is centred with the same TTimeSignal calls, Mean followed by RemoveDC, on a
    // copy, so the point itself is not changed.
    TTimeSignal centred;
    centred.Assign(p->TimeSignal);
    centred.CopyData(p->TimeSignal);
    centred.Mean();
    centred.RemoveDC();
    // Each lag compares conj(x[n])·x[n+k] summed over the overlap, for both the real and imaginary
    // parts.
    for (int k = 0; k < 32; ++k) {
        const cld direct = DirectCorrelation(centred, centred, k);
        EXPECT_NEAR(ta.ResultData.Re[k], static_cast<double>(direct.real()), 1e-12) << k;
        EXPECT_NEAR(ta.ResultData.Im[k], static_cast<double>(direct.imag()), 1e-12) << k;
    }
}

TEST(TimeAnalysis, CorrelationTapSetters)
{
    TTimeAnalysis ta;
    // Without a point the setter leaves the default of 100.
    ta.SetCorrTaps1(50); // no point: ignored
    EXPECT_EQ(ta.CorrTaps1(), 100);
    auto m = MakePoint(8, 1, [](int i) { return i; });
    auto s = MakePoint(8, 1, [](int i) { return -i; });
    ta.SetMPoint(m.get());
    ta.SetCorrTaps1(1);
    // With an 8-sample point, 1 is raised to 2.
    EXPECT_EQ(ta.CorrTaps1(), 2);
    ta.SetCorrTaps1(3);
    ta.SetCorrTaps2(5); // no second point: ignored
    EXPECT_EQ(ta.CorrTaps2(), 0);
    ta.SetSPoint(s.get());
    ta.SetCorrTaps2(5);
    // With CorrTaps1 at 3, the lowest lag 5 is held to 2, one below the highest lag.
    EXPECT_EQ(ta.CorrTaps2(), 2);
    ta.SetCorrTaps2(-4);
    EXPECT_EQ(ta.CorrTaps2(), 0);
    ta.SetCorrTaps2(2);
    // The highest lag cannot go below 2, and the lowest lag is pushed down to stay under it.
    ta.SetCorrTaps1(1); // 2, and the lowest lag goes below it
    EXPECT_EQ(ta.CorrTaps1(), 2);
    EXPECT_EQ(ta.CorrTaps2(), 1);

    // On this 8-sample point, Averages reads back 0 after 7 and WindowSize reads back 8 after 3.
    ta.SetAverages(7);
    EXPECT_EQ(ta.Averages(), 0);
    ta.SetWindowSize(3);
    EXPECT_EQ(ta.WindowSize(), 8);

    // A destroyed second point is forgotten.
    s.reset();
    // Destroying the second point clears the analysis's pointer to it.
    EXPECT_EQ(ta.SPoint(), nullptr);
}

TEST(TimeAnalysis, CrossCorrelationEqualsTheDirectSum)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> d(-1, 1);
    // The first channel holds 64 samples over 2 s and the second 32 over 1 s. Both are filled from
    // one generator, so they differ.
    auto m = MakePoint(64, 2.0, [&](int) { return d(rng); });
    auto s = MakePoint(32, 1.0, [&](int) { return d(rng); });
    struct Case {
        int taps1, taps2;
        int lo, hi; // lags computed
    };
    // The third case asks for lags 50 to 100 but gets 32 to 64: the highest lag is clamped to the
    // first channel's length and the lowest to the second's.
    const Case cases[] = {
        {10, 0, 0, 10},
        {20, 5, 5, 20},
        // The highest lag is limited to the first channel, the lowest to
        // the second.
        {100, 50, 32, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.taps1);
        TTimeAnalysis ta;
        ta.SetMPoint(m.get());
        ta.SetSPoint(s.get());
        ta.SetTransform(TTimeTransform::ttCrossCorr);
        ta.SetCorrTaps1(c.taps1);
        ta.SetCorrTaps2(c.taps2);
        ta.AnalyzeData();
        EXPECT_EQ(ta.CorrTaps1(), c.hi);
        EXPECT_EQ(ta.CorrTaps2(), c.lo);
        const int count = c.hi - c.lo + 1;
        ASSERT_EQ(ta.ResultData.Length, count);
        // The result spans count samples of the first channel's step, for example 33·2/64 s in the
        // third case.
        EXPECT_DOUBLE_EQ(ta.ResultData.SampleTime, count * 2.0 / 64);
        for (int k = c.lo; k <= c.hi; ++k) {
            const cld direct = DirectCorrelation(*m->TimeSignal, *s->TimeSignal, k);
            EXPECT_NEAR(ta.ResultData.Re[k - c.lo], static_cast<double>(direct.real()), 1e-12) << k;
        }
    }

    // A channel whose length drops below the lowest lag.
    auto shortPoint = MakePoint(4, 1.0, [](int i) { return i + 1.0; });
    TTimeAnalysis ta;
    ta.SetMPoint(shortPoint.get());
    ta.SetSPoint(s.get());
    ta.SetTransform(TTimeTransform::ttCrossCorr);
    ta.SetCorrTaps1(100);
    ta.SetCorrTaps2(30);
    ta.AnalyzeData();
    // With a first channel of 4 samples, the highest lag becomes 4 and the lowest is pushed to 3,
    // so only lags 3 and 4 are computed.
    EXPECT_EQ(ta.CorrTaps1(), 4);
    EXPECT_EQ(ta.CorrTaps2(), 3);
    ASSERT_EQ(ta.ResultData.Length, 2);
    for (int k = 3; k <= 4; ++k) {
        const cld direct = DirectCorrelation(*shortPoint->TimeSignal, *s->TimeSignal, k);
        EXPECT_NEAR(ta.ResultData.Re[k - 3], static_cast<double>(direct.real()), 1e-12) << k;
    }
}

TEST(TimeAnalysis, ComplexCrossCorrelation)
{
    std::mt19937 rng(8);
    auto m = MakeComplexPoint(16, 1.0, rng);
    auto s = MakeComplexPoint(16, 1.0, rng);
    TTimeAnalysis ta;
    ta.SetMPoint(m.get());
    ta.SetSPoint(s.get());
    ta.SetTransform(TTimeTransform::ttCrossCorr);
    ta.SetCorrTaps1(6);
    ta.SetCorrTaps2(2);
    ta.AnalyzeData();
    // Lags 2 to 6 give 6 − 2 + 1 = 5 results, and the result is complex because both channels are.
    ASSERT_EQ(ta.ResultData.Length, 5);
    ASSERT_TRUE(ta.ResultData.Complex);
    for (int k = 2; k <= 6; ++k) {
        const cld direct = DirectCorrelation(*m->TimeSignal, *s->TimeSignal, k);
        EXPECT_NEAR(ta.ResultData.Re[k - 2], static_cast<double>(direct.real()), 1e-12);
        EXPECT_NEAR(ta.ResultData.Im[k - 2], static_cast<double>(direct.imag()), 1e-12);
    }
}

TEST(TimeAnalysis, EntryAndChannelErrors)
{
    TTimeAnalysis ta;
    try {
        ta.AnalyzeData();
        FAIL();
    } catch (const EMPointIsNil& e) {
        EXPECT_STREQ(e.what(), "MPoint = nil");
    }
    TSpectrumPoint empty;
    empty.SetSampleTime(1);
    ta.SetMPoint(&empty);
    try {
        ta.AnalyzeData();
        FAIL();
    } catch (const EDataLengthIsZero& e) {
        EXPECT_STREQ(e.what(), "MPoint.TimeSignal.Length = 0");
    }
    empty.Active = false;
    // An inactive point skips the analysis before the length check that failed just above.
    EXPECT_NO_THROW(ta.AnalyzeData()); // inactive: nothing happens

    std::mt19937 rng(3);
    auto real = MakePoint(8, 1, [](int i) { return i; });
    auto complex = MakeComplexPoint(8, 1, rng);
    struct Case {
        TSpectrumPoint* m;
        TSpectrumPoint* s;
        const char* message;
    };
    TSpectrumPoint emptyS;
    emptyS.SetSampleTime(1);
    // Each case is one cross-correlation channel check, in the order the messages name: a missing
    // second point, an empty one, and a mismatch of complex and real in either direction.
    const Case cases[] = {
        {real.get(), nullptr, "SPoint = nil, no channel is attached!"},
        {real.get(), &emptyS, "SPoint.TimeSignal.Length = 0"},
        {complex.get(), real.get(), "MPoint = Complex, SPoint <> Complex"},
        {real.get(), complex.get(), "MPoint <> Complex, SPoint = Complex"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TTimeAnalysis t;
        t.SetMPoint(c.m);
        t.SetSPoint(c.s);
        t.SetTransform(TTimeTransform::ttCrossCorr);
        try {
            t.AnalyzeData();
            FAIL() << "no error";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // A failed analysis leaves the result Dirty.
        EXPECT_TRUE(t.Dirty);
    }
}

TEST(TimeAnalysis, DctAndItsInverse)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> d(-1, 1);
    for (int n : {1, 8, 33}) {
        SCOPED_TRACE(n);
        TSpectrumPoint p;
        p.SetLength(n);
        p.SetSampleTime(n * 0.5);
        const int len = p.TimeSignal->Length; // a power of two
        for (int i = 0; i < len; ++i)
            p.TimeSignal->Re[i] = d(rng);
        TTimeAnalysis forward;
        forward.SetMPoint(&p);
        forward.SetTransform(TTimeTransform::ttDct);
        forward.AnalyzeData();
        const auto direct = DirectDct(Values(*p.TimeSignal));
        ASSERT_EQ(forward.ResultData.Length, len);
        // The first DCT coefficient, the mean term, is set to 0 and is not compared. The others
        // must match the orthonormal reference.
        EXPECT_EQ(forward.ResultData.Re[0], 0); // the mean term is dropped
        for (int k = 1; k < len; ++k)
            EXPECT_NEAR(forward.ResultData.Re[k], static_cast<double>(direct[k]), 1e-12) << k;

        // The inverse brings the coefficients back to the samples.
        TSpectrumPoint q;
        q.SetLength(len);
        q.SetSampleTime(1);
        for (int k = 0; k < len; ++k)
            q.TimeSignal->Re[k] = static_cast<double>(direct[k]);
        TTimeAnalysis inverse;
        inverse.SetMPoint(&q);
        inverse.SetTransform(TTimeTransform::ttInverseDct);
        // The inverse is fed the full reference coefficients, including the first one, so it must
        // return the original samples.
        inverse.AnalyzeData();
        for (int i = 0; i < len; ++i)
            EXPECT_NEAR(inverse.ResultData.Re[i], p.TimeSignal->Re[i], 1e-12) << i;
    }

    // Complex data: both parts are transformed.
    auto c = MakeComplexPoint(16, 1.0, rng);
    TTimeAnalysis ta;
    ta.SetMPoint(c.get());
    ta.SetTransform(TTimeTransform::ttDct);
    ta.AnalyzeData();
    const auto re = DirectDct(Values(*c->TimeSignal));
    const auto im = DirectDct(Values(*c->TimeSignal, true));
    // For complex input the first imaginary coefficient is compared in full, while the real one is
    // left unchecked.
    EXPECT_NEAR(ta.ResultData.Im[0], static_cast<double>(im[0]), 1e-12);
    for (int k = 1; k < 16; ++k) {
        EXPECT_NEAR(ta.ResultData.Re[k], static_cast<double>(re[k]), 1e-12);
        EXPECT_NEAR(ta.ResultData.Im[k], static_cast<double>(im[k]), 1e-12);
    }
}

// The cepstrum against its definition: the DCT of the natural logarithm of
// the power spectrum, floored 15 below the logarithm of the largest power.
TEST(TimeAnalysis, CepstrumOfAnEcho)
{
    const int N = 256;
    std::mt19937 rng(10);
    std::normal_distribution<double> noise(0, 1);
    std::vector<double> x(N);
    for (auto& v : x)
        v = noise(rng);
    // The signal plus its echo 9 samples later.
    auto p = MakePoint(N, 64.0, [&](int i) { return x[i] + (i >= 9 ? 0.6 * x[i - 9] : 0.0); });
    TTimeAnalysis ta;
    ta.SetMPoint(p.get());
    ta.SetTransform(TTimeTransform::ttCepstrum);
    ta.AnalyzeData();
    // 256 samples give 128 cepstral coefficients. The test expects a SampleTime of a quarter of
    // the 64 s span, and a TimeSpan in seconds too.
    ASSERT_EQ(ta.ResultData.Length, N / 2);
    EXPECT_DOUBLE_EQ(ta.ResultData.SampleTime, 64.0 / 4);
    EXPECT_DOUBLE_EQ(ta.ResultData.TimeSpan, 64.0 / 4); // a cepstrum keeps seconds

    // Reference: mean removed, rectangular window, one-sided amplitude
    // squared in single precision as the power spectrum is.
    long double mean = 0;
    for (int i = 0; i < N; ++i)
        mean += p->TimeSignal->Re[i];
    mean /= N;
    std::vector<long double> logPower(N / 2);
    long double maxPower = 0;
    for (int k = 0; k < N / 2; ++k) {
        cld sum = 0;
        for (int i = 0; i < N; ++i)
            sum += (p->TimeSignal->Re[i] - mean) * std::polar(1.0L, -2 * PiL * k * i / N);
        // The amplitude 2|X|/N is rounded to float before squaring, so the reference has the same
        // single-precision power values the analysis uses.
        const float amplitude = static_cast<float>(std::abs(sum) * 2 / N);
        const long double power = static_cast<long double>(amplitude) * amplitude;
        logPower[k] = power;
        maxPower = std::max(maxPower, power);
    }
    // Every log power is held at least 15 below the largest. A zero power, such as the DC bin once
    // the mean is removed, is set straight to that floor.
    const long double floor = std::log(maxPower) - 15;
    for (auto& v : logPower)
        v = v == 0 ? floor : std::max(std::log(v), floor);
    const auto direct = DirectDct(logPower);
    // The first two coefficients are zeroed. The 1e-5 tolerance allows for the single-precision
    // power.
    EXPECT_EQ(ta.ResultData.Re[0], 0);
    EXPECT_EQ(ta.ResultData.Re[1], 0);
    for (int k = 2; k < N / 2; ++k)
        EXPECT_NEAR(ta.ResultData.Re[k], static_cast<double>(direct[k]), 1e-5) << k;
}

TEST(TimeAnalysis, IntegrationAndDifferentiationOfTheInput)
{
    // A ramp of slope 3 per sample, 0.5 s apart: the derivative is 6.
    auto ramp = MakePoint(16, 8.0, [](int i) { return 3.0 * i + 1; });
    TTimeAnalysis ta;
    ta.SetMPoint(ramp.get());
    ta.SetIntegration(TIntegration::diffOnce);
    ta.AnalyzeData();
    // Samples lie 8/16 = 0.5 s apart, so a slope of 3 per sample is 6 per second. The first two
    // samples are zeroed while the derivative settles.
    EXPECT_EQ(ta.ResultData.Re[0], 0);
    EXPECT_EQ(ta.ResultData.Re[1], 0);
    for (int i = 2; i < 16; ++i)
        EXPECT_DOUBLE_EQ(ta.ResultData.Re[i], 6);

    // The second derivative of t^2 is 2, after four settling samples.
    auto square = MakePoint(16, 8.0, [](int i) { return 0.25 * i * i; });
    ta.SetMPoint(square.get());
    ta.SetIntegration(TIntegration::diffTwice);
    ta.AnalyzeData();
    // 0.25i² with t = 0.5i is t², whose second derivative is 2. The first four samples are zeroed.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ta.ResultData.Re[i], 0);
    for (int i = 4; i < 16; ++i)
        EXPECT_NEAR(ta.ResultData.Re[i], 2, 1e-12);

    // Integrating a cosine gives the sine over omega, mean removed.
    const int N = 512;
    // A period of 16 s sampled every 0.125 s: 4 cycles in the 64 s block. The integral's amplitude
    // is 1/w ≈ 2.55, against a tolerance of 0.01.
    const double w = 2 * std::numbers::pi * 4 / 64.0;
    auto cosine = MakePoint(N, 64.0, [&](int i) { return std::cos(w * i * 64.0 / N); });
    ta.SetMPoint(cosine.get());
    ta.SetIntegration(TIntegration::inOnce);
    ta.SetRemoveDC(true);
    ta.AnalyzeData();
    double mean = 0;
    for (int i = 0; i < N; ++i)
        mean += ta.ResultData.Re[i] / N;
    // RemoveDC after integrating leaves the result's mean at zero.
    EXPECT_NEAR(mean, 0, 1e-12);
    // The running integral lags half a step behind the sine.
    for (int i = 1; i < N - 1; ++i)
        EXPECT_NEAR(ta.ResultData.Re[i], std::sin(w * (i + 0.5) * 0.125) / w, 0.01) << i;
}

TEST(TimeAnalysis, ZeroCrossing)
{
    struct Case {
        const char* name;
        std::vector<double> x; // dt = 1 s
        double from;
        bool found;
        double time, value;
    };
    // Times are in seconds with dt = 1, and a crossing is placed by linear interpolation between
    // the samples around it. For example, −1 at 3 and 3 at 4 give 3 + 1/4 = 3.25. The search moves
    // the way the samples approach zero: forward when rising below zero or falling above it,
    // backward otherwise.
    const Case cases[] = {
        {"rising, forward", {-1, -0.5, 0.5, 1}, 1, true, 1.5, 0},
        {"falling, forward", {1, 0.5, -0.5, -1}, 1, true, 1.5, 0},
        {"rising, backward", {-1, 1, 2, 3}, 2, true, 0.5, 0},
        {"falling, backward", {1, -1, -2, -3}, 2, true, 0.5, 0},
        {"walks to a later crossing", {-4, -3, -2, -1, 3}, 0, true, 3.25, 0},
        {"negative time starts at 0", {-1, -0.5, 0.5, 1}, -3, true, 1.5, 0},
        {"two samples", {-1, 1}, 5, true, 0.5, 0},
        // No crossing: the value of the sample at the start, time kept.
        {"never rises above 0", {-5, -4, -3, -2}, 1, false, 1, -4},
        {"never falls below 0", {1, 2, 3, 4}, 2, false, 2, 3},
        {"flat", {0, 0, 0, 0}, 1, false, 1, 0},
        {"one sample", {2}, 0.4, false, 0.4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTimeAnalysis ta;
        SetResult(ta, c.x, 1.0);
        const int n = static_cast<int>(c.x.size());
        ta.ResultData.Re[n] = 1e9; // past the end: never read
        // value starts at −99, so every case shows that it is written, whether or not a crossing
        // is found.
        double time = c.from, value = -99;
        EXPECT_EQ(ta.ZeroCrossing(time, value), c.found);
        EXPECT_DOUBLE_EQ(time, c.time);
        EXPECT_DOUBLE_EQ(value, c.value);
    }
}

TEST(TimeAnalysis, MaximumAndMinimum)
{
    struct Case {
        const char* name;
        std::vector<double> x;
        bool maximum;
        double from;
        double expected;
    };
    // Times are in sample units here and doubled below for the 2 s step. The search climbs from
    // the start sample to the nearest local extreme in either direction. A start past the end is
    // clamped to the last sample, and a single sample gives time 0.
    const Case cases[] = {
        {"rising ramp to its end", {0, 1, 2, 3, 4, 5}, true, 0, 5},
        {"up to the peak", {0, 1, 3, 2, 0, -1}, true, 0, 2},
        {"down to the peak", {0, 1, 3, 2, 0, -1}, true, 4.6, 2},
        {"valley", {5, 3, 1, 2, 4, 6}, false, 5, 2},
        {"falling ramp to its end", {5, 4, 3, 2, 1, 0}, false, 1, 5},
        {"beyond the end", {0, 1, 2, 3, 2, 1}, true, 99, 3},
        {"one sample", {7}, true, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTimeAnalysis ta;
        SetResult(ta, c.x, 2.0);
        const int n = static_cast<int>(c.x.size());
        ta.ResultData.Re[n] = c.maximum ? 1e9 : -1e9; // past the end: never read
        // For example, "down to the peak" starts at 9.2 s, between samples 4 and 5, and walks back
        // to sample 2, at 4 s.
        double time = 2 * c.from;
        if (c.maximum)
            ta.Maximum(time);
        else
            ta.Minimum(time);
        EXPECT_DOUBLE_EQ(time, 2 * c.expected);
    }

    // ZeroCrossing on an empty result fails on the length check first.
    TTimeAnalysis empty;
    double t = 0, v = 0;
    try {
        empty.ZeroCrossing(t, v);
        FAIL();
    } catch (const EDataLengthIsZero& e) {
        EXPECT_STREQ(e.what(), "ResultData.Length = 0");
    }
    // Once a length is set, Maximum fails on the sample time that was never set.
    empty.ResultData.SetLength(4);
    try {
        empty.Maximum(t);
        FAIL();
    } catch (const ESampleTimeIsZero& e) {
        EXPECT_STREQ(e.what(), "ResultData.SampleTime = 0");
    }
}

TEST(TimeAnalysis, AssignCopiesTheSettings)
{
    auto m = MakePoint(32, 4, [](int i) { return std::sin(i * 0.3); });
    auto s = MakePoint(32, 4, [](int i) { return std::cos(i * 0.2); });
    TTimeAnalysis a;
    a.SetMPoint(m.get());
    a.SetSPoint(s.get());
    a.SetRemoveDC(true);
    a.SetAutoCorrType(TAutoCorrType::ctUnbiased);
    a.SetCorrTaps1(12);
    a.SetCorrTaps2(3);
    a.SetSidelobeAtt(70);
    a.SetWindow(TTimeWindow::wtKaiser);
    a.SetTransform(TTimeTransform::ttCrossCorr);
    a.SetIntegration(TIntegration::diffOnce);
    a.SetmSecs(false);
    a.SetScaleFactor(3);
    a.SetWindowSize(64);
    TTimeAnalysis b;
    // Assign copies the points and settings, so both analyses hold the same channels and options.
    b.Assign(a);
    EXPECT_EQ(b.MPoint(), m.get());
    EXPECT_EQ(b.SPoint(), s.get());
    EXPECT_EQ(b.CorrTaps1(), 12);
    EXPECT_EQ(b.CorrTaps2(), 3);
    EXPECT_EQ(b.SidelobeAtt(), 70);
    EXPECT_EQ(b.Window(), TTimeWindow::wtKaiser);
    EXPECT_EQ(b.WindowSize(), 64);
    // Both analyses read the same points, so every result sample must be identical.
    a.AnalyzeData();
    b.AnalyzeData();
    ASSERT_EQ(a.ResultData.Length, b.ResultData.Length);
    for (int i = 0; i < a.ResultData.Length; ++i)
        EXPECT_EQ(a.ResultData.Re[i], b.ResultData.Re[i]);
}
