// ctest-labels: dsp-periphery noqt
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "signal/TestSignal.h"

using namespace qen;

namespace
{

constexpr long double PiL = std::numbers::pi_v<long double>;

// A generator on a point of n samples over t seconds.
struct Bench {
    // The generator is given the address of this member in the constructor, so each Bench is used
    // only where it was built and never copied.
    TSpectrumPoint point;
    TSignal gen;
    Bench(int n, double t)
    {
        point.SetLength(n);
        point.SetSampleTime(t);
        gen.SetMPoint(&point);
    }
    // Reads the real part of sample i from the point's time signal, which is where ProcessData
    // writes its output.
    double operator[](int i) const { return point.TimeSignal->Re[i]; }
    int Length() const { return point.TimeSignal->Length; }
    // Presets only the first Length() samples, so a test can tell whether ProcessData wrote over
    // them or left them alone.
    void Fill(double v) { std::fill_n(point.TimeSignal->Re.begin(), Length(), v); }
};

} // namespace

// With default settings, 8 samples over 1 s give exactly one cycle, sin(2πi/8), which shows a
// default frequency of 1 Hz and an amplitude of 1.
TEST(TestSignal, SineContinuesAcrossBlocksInRealTime)
{
    Bench b(8, 1.0);
    b.gen.ProcessData();
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(b[i], std::sin(2 * std::numbers::pi * i / 8), 1e-15) << i;
    // Outside real time the sample position stays at 0 after a block, and a successful run clears
    // Dirty.
    EXPECT_EQ(b.gen.SamplePosition(), 0);
    EXPECT_FALSE(b.gen.Dirty);

    b.gen.SetSF1(1.5);
    b.gen.SetRealTime(true);
    for (int block = 0; block < 3; ++block) {
        b.gen.ProcessData();
        // In real time each block advances the position by its 8 samples. For example, block 2,
        // sample 3 is global sample 19, so the expected value is sin(2π·1.5·19/8).
        EXPECT_EQ(b.gen.SamplePosition(), 8 * (block + 1));
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(b[i], std::sin(2 * std::numbers::pi * 1.5 * (8 * block + i) / 8), 1e-12)
                << block << ", " << i;
    }
    // Switching the mode restarts the count.
    b.gen.SetRealTime(false);
    // With the count back at 0, b[1] is again the second sample of the first block, sin(2π·1.5/8).
    EXPECT_EQ(b.gen.SamplePosition(), 0);
    b.gen.ProcessData();
    EXPECT_NEAR(b[1], std::sin(2 * std::numbers::pi * 1.5 / 8), 1e-15);
}

TEST(TestSignal, SineSumAgainstItsFormula)
{
    struct Case {
        bool harmonic;
        double fdv;
    };
    // Covers free and harmonic frequencies, a divisor of 2.5, and a divisor of 0 that must fall
    // back to 1.
    for (const Case c : {Case{false, 1.0}, Case{true, 1.0}, Case{false, 2.5}, Case{true, 0.0}}) {
        SCOPED_TRACE(testing::Message() << c.harmonic << " " << c.fdv);
        Bench b(64, 4.0);
        b.gen.SetSF1(3);
        b.gen.SetSF2(5.5);
        b.gen.SetSF3(9);
        b.gen.SetSP1(10);
        b.gen.SetSP2(-45);
        b.gen.SetSP3(200);
        b.gen.SetSA1(1);
        b.gen.SetSA2(0.5);
        b.gen.SetSA3(0.25);
        b.gen.SetDC1(1);
        b.gen.SetDC2(-0.5);
        b.gen.SetDC3(0.125);
        b.gen.SetHarmonic(c.harmonic);
        b.gen.SetFDV(c.fdv);
        // The generator replaces an FDV of 0 with 1, and FDV() reports the divisor it actually
        // uses.
        const long double fdv = c.fdv == 0 ? 1 : c.fdv;
        EXPECT_EQ(b.gen.FDV(), fdv);
        b.gen.ProcessData();
        // In harmonic mode SF2 and SF3 are ignored, and the components sit at 2 and 3 times SF1 (6
        // and 9 Hz) instead of 5.5 and 9 Hz.
        const long double f[] = {3, c.harmonic ? 6 : 5.5L, c.harmonic ? 9 : 9.0L};
        const long double p[] = {10, -45, 200};
        const long double a[] = {1, 0.5, 0.25};
        for (int i = 0; i < 64; ++i) {
            // The offsets DC1 to DC3 add up to a constant 1 − 0.5 + 0.125 = 0.625 on every sample.
            long double v = 1 - 0.5L + 0.125L;
            for (int j = 0; j < 3; ++j)
                v += a[j] * std::sin(PiL * (2 * f[j] * 4 * i / (64 * fdv) + p[j] / 180));
            EXPECT_NEAR(b[i], static_cast<double>(v), 1e-12) << i;
        }
    }
}

TEST(TestSignal, DeltasSquareAndTriangle)
{
    struct Case {
        const char* name;
        TSignalType type;
        int n;
        double sf1, sp1, sa1, dc1;
        std::vector<double> expected;
    };
    // The impulse height is SA1·n/2 (16/2·1 = 8, and 8/2·0.5 = 2 in the middle sample). The square
    // is ±SA1 + DC1 (3 and −1). The expected triangle values carry no DC1 offset even though DC1
    // is 5.
    const Case cases[] = {
        {"delta",
         TSignalType::stDelta,
         16,
         1,
         0,
         1,
         0,
         {8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"centred delta", TSignalType::stCenteredDelta, 8, 1, 0, 0.5, 0, {0, 0, 0, 0, 2, 0, 0, 0}},
        {"square", TSignalType::stSquare, 4, 1, 0, 2, 1, {3, 3, -1, -1}},
        {"square, shifted", TSignalType::stSquare, 4, 1, 90, 2, 0, {2, -2, -2, 2}},
        {"triangle", TSignalType::stTriangle, 8, 1, 0, 2, 5, {0, 1, 2, 1, 0, -1, -2, -1}},
        // A negative phase is reduced into one period.
        {"triangle, negative phase",
         TSignalType::stTriangle,
         8,
         1,
         -90,
         2,
         0,
         {-2, -1, 0, 1, 2, 1, 0, -1}},
        {"square, negative frequency", TSignalType::stSquare, 4, -1, 0, 1, 0, {1, -1, -1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(c.n, 1.0);
        // The value 99 makes sure every sample is rewritten, including the zeros of the impulses.
        b.Fill(99);
        b.gen.SetSignalType(c.type);
        b.gen.SetSF1(c.sf1);
        b.gen.SetSP1(c.sp1);
        b.gen.SetSA1(c.sa1);
        b.gen.SetDC1(c.dc1);
        b.gen.ProcessData();
        for (int i = 0; i < c.n; ++i)
            EXPECT_NEAR(b[i], c.expected[i], 1e-12) << i;
    }
}

TEST(TestSignal, SincPulse)
{
    Bench b(32, 2.0);
    b.gen.SetSignalType(TSignalType::stImpulse);
    b.gen.SetSF1(1.5);
    b.gen.SetSA1(2);
    b.gen.SetSA2(0.5);
    b.gen.SetSP2(30);
    b.gen.SetDC1(0.1);
    // Sample s lies at 2s/32 seconds. Each component is A·sin(2πft + phase)/(2πft): the phase
    // enters only the numerator.
    auto expected = [](int64_t s) {
        // SF2 and SF3 were 0 and become 1 Hz.
        const long double t = 2.0L * s / 32;
        long double v = 0.1L;
        v += 2 * std::sin(2 * PiL * 1.5L * t) / (2 * PiL * 1.5L * t);
        v += 0.5L * std::sin(2 * PiL * t + 30 * PiL / 180) / (2 * PiL * t);
        return static_cast<double>(v);
    };
    b.gen.ProcessData();
    // SF2 and SF3 are read back to show the zeros were replaced, not only used as 1 Hz internally.
    EXPECT_EQ(b.gen.SF2(), 1.0);
    EXPECT_EQ(b.gen.SF3(), 1.0);
    EXPECT_EQ(b[0], 0); // sin x / x has no value at the very first sample
    for (int i = 1; i < 32; ++i)
        EXPECT_NEAR(b[i], expected(i), 1e-12) << i;
    // A continued block starts with its own value, not with 0.
    b.gen.SetRealTime(true);
    // Switching to real time restarts the count, so the first call repeats samples 0 to 31 and the
    // second yields samples 32 to 63.
    b.gen.ProcessData();
    b.gen.ProcessData();
    for (int i = 0; i < 32; ++i)
        EXPECT_NEAR(b[i], expected(32 + i), 1e-12) << i;
}

TEST(TestSignal, ChirpSweepsBetweenItsFrequencies)
{
    auto expected = [](int64_t s, int64_t M, double tc, double f1, double f2, double a1, double a2,
                       double dc) {
        // m is the position inside the current sweep of M samples, so the sweep starts again at
        // sample M, 2M and so on.
        const long double m = s % M;
        // a is the chirp rate in radians per sample squared, 2π(f2 − f1)·tc/M², and b is the
        // starting phase step per sample, 2πf1·tc/M. The phase (a·m/2 + b)·m therefore starts at
        // f1 and ends near f2, while the amplitude moves linearly from a1 to a2.
        const long double a = (f2 - f1) * tc / M * 2 * PiL / M;
        const long double b = 2 * PiL * f1 * tc / M;
        return static_cast<double>(std::sin((0.5L * a * m + b) * m) * ((M - m) * a1 + m * a2) / M +
                                   dc);
    };
    // One sweep per block, and one over two blocks continued in real time.
    for (double sweep : {0.0, 2.0}) {
        SCOPED_TRACE(sweep);
        Bench b(64, 8.0);
        b.gen.SetSignalType(TSignalType::stChirp);
        b.gen.SetSF1(0.5);
        b.gen.SetSF2(3);
        b.gen.SetSA1(1);
        b.gen.SetSA2(0.2);
        b.gen.SetSA3(sweep);
        b.gen.SetDC1(0.3);
        b.gen.SetRealTime(true);
        // SA3 = 0 means one sweep per block of 64 samples over 8 s. SA3 = 2 stretches the sweep
        // over two blocks, 128 samples over 16 s, so block 2 restarts the sweep at m = 0.
        const int64_t M = sweep == 0 ? 64 : 128;
        const double tc = sweep == 0 ? 8.0 : 16.0;
        for (int block = 0; block < 3; ++block) {
            b.gen.ProcessData();
            for (int i = 0; i < 64; ++i)
                EXPECT_NEAR(b[i], expected(64 * block + i, M, tc, 0.5, 3, 1, 0.2, 0.3), 1e-12)
                    << block << ", " << i;
        }
    }
    // Equal frequencies: a plain sine.
    Bench b(64, 8.0);
    // SA1 keeps its default. With f1 = f2 = 1 Hz, a is 0 and b is 2π/8, so the expected sin(2πi/8)
    // also shows the default SA1 is 1, matching SA2.
    b.gen.SetSignalType(TSignalType::stChirp);
    b.gen.SetSF1(1);
    b.gen.SetSF2(1);
    b.gen.SetSA2(1);
    b.gen.ProcessData();
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR(b[i], std::sin(2 * std::numbers::pi * i / 8), 1e-12) << i;
}

TEST(TestSignal, ChirpShorterThanOneSampleIsRefused)
{
    for (double sweep : {0.01, -1.0}) {
        SCOPED_TRACE(sweep);
        Bench b(16, 1.0);
        b.Fill(7);
        b.gen.SetSignalType(TSignalType::stChirp);
        b.gen.SetSF2(2);
        b.gen.SetSA3(sweep); // 16 x 0.01 rounds to no sample at all
        // A sweep length of −1 is refused the same way as one that rounds to zero samples.
        EXPECT_THROW(b.gen.ProcessData(), EEntryInvalid);
        EXPECT_TRUE(b.gen.ParameterError());
        // After the error the component stays Dirty, and b[3] still holding the preset 7 shows no
        // sample was written.
        EXPECT_TRUE(b.gen.Dirty);
        EXPECT_EQ(b[3], 7);
        // A valid sweep length clears the error on the next run without any separate reset.
        b.gen.SetSA3(1);
        b.gen.ProcessData();
        EXPECT_FALSE(b.gen.ParameterError());
    }
}

TEST(TestSignal, Multiply)
{
    struct Case {
        double sa1, sf2, sa2;
    };
    // Covers full modulation, a zero second frequency, a zero second amplitude, and a zero first
    // amplitude.
    const Case cases[] = {{1.5, 3, 0.5}, {1.5, 0, 0.5}, {1.5, 3, 0}, {0, 3, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sa1 << " " << c.sf2 << " " << c.sa2);
        Bench b(32, 1.0);
        b.gen.SetSignalType(TSignalType::stMultiply);
        b.gen.SetSF1(2);
        b.gen.SetSA1(c.sa1);
        b.gen.SetSF2(c.sf2);
        b.gen.SetSA2(c.sa2);
        b.gen.ProcessData();
        for (int i = 0; i < 32; ++i) {
            const double s1 = std::sin(2 * std::numbers::pi * 2 * i / 32);
            const double s2 = std::sin(2 * std::numbers::pi * c.sf2 * i / 32);
            double v;
            // If either factor of the second sine is zero, only the first sine remains. If SA1 is
            // zero, only the second remains. Otherwise, for example with SA1 = 1.5 and SA2 = 0.5,
            // the product term carries 0.75.
            if (c.sa2 == 0 || c.sf2 == 0)
                v = c.sa1 * s1;
            else if (c.sa1 == 0)
                v = c.sa2 * s2;
            else
                v = c.sa1 * c.sa2 * s1 * s2 + c.sa1 * s1 + c.sa2 * s2; // amplitude modulation
            EXPECT_NEAR(b[i], v, 1e-12) << i;
        }
    }
}

TEST(TestSignal, Noise)
{
    // 65536 samples keep the statistical checks tight. The uniform noise has a standard deviation
    // of 5/√12 ≈ 1.44, so its mean scatters by about 0.0056, far inside the 0.05 tolerance.
    const int n = 1 << 16;
    {
        Bench b(n, 1.0);
        b.gen.SetSignalType(TSignalType::stRandomNoise);
        b.gen.SetDC1(-2);
        b.gen.SetDC2(3);
        b.gen.ProcessData();
        double sum = 0;
        for (int i = 0; i < n; ++i) {
            // Uniform noise must stay in [DC1, DC2), here [−2, 3), whose mean is 0.5.
            ASSERT_GE(b[i], -2);
            ASSERT_LT(b[i], 3);
            sum += b[i];
        }
        EXPECT_NEAR(sum / n, 0.5, 0.05);
        const double first = b[0];
        b.gen.ProcessData(); // a new seed for every block
        EXPECT_NE(b[0], first);
    }
    {
        Bench b(n, 1.0);
        b.gen.SetSignalType(TSignalType::stGaussNoise);
        b.gen.SetDC1(5);
        b.gen.SetDC2(2);
        b.gen.SetRealTime(true);
        b.gen.ProcessData();
        const double first = b[0];
        double sum = 0, squares = 0;
        for (int i = 0; i < n; ++i) {
            sum += b[i];
            squares += b[i] * b[i];
        }
        const double mean = sum / n;
        // For Gaussian noise DC1 is the mean and DC2 the standard deviation, and the mean of 65536
        // samples scatters by about 2/256 ≈ 0.008.
        EXPECT_NEAR(mean, 5, 0.05);
        // The population standard deviation is taken as √(E[x²] − mean²).
        EXPECT_NEAR(std::sqrt(squares / n - mean * mean), 2, 0.05);
        b.gen.ProcessData(); // the generator goes on
        EXPECT_NE(b[0], first);
    }
}

// Noise parameters that describe no distribution are reported, and the
// samples keep their values.
TEST(TestSignal, InvalidNoiseIsReported)
{
    struct Case {
        TSignalType type;
        double dc1, dc2;
        const char* message;
    };
    const Case cases[] = {
        {TSignalType::stRandomNoise, 1, 1, "Noise limits DC1 and DC2 are equal!"},
        {TSignalType::stGaussNoise, 1, 0, "Noise deviation DC2 is not above zero!"},
        {TSignalType::stGaussNoise, 1, -2, "Noise deviation DC2 is not above zero!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Bench b(16, 1.0);
        b.Fill(4);
        b.gen.SetSignalType(c.type);
        b.gen.SetDC1(c.dc1);
        b.gen.SetDC2(c.dc2);
        // Initialize already flags the bad parameters before any processing is tried.
        b.gen.Initialize();
        EXPECT_TRUE(b.gen.ParameterError());
        try {
            b.gen.ProcessData();
            FAIL() << "no error";
        } catch (const EEntryInvalid& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_TRUE(b.gen.ParameterError());
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(b[i], 4);
        // Adding 3 to DC2 makes the case valid: the uniform limits become 1 and 4, and the
        // deviations become 3 and 1.
        b.gen.SetDC2(c.dc2 + 3);
        b.gen.ProcessData();
        EXPECT_FALSE(b.gen.ParameterError());
        EXPECT_NE(b[0], 4);
    }
}

TEST(TestSignal, EntryChecksAndNothingToDo)
{
    struct Case {
        const char* message;
        std::function<void(TSpectrumPoint&, TSignal&)> setUp;
    };
    // One case for each entry check: no point, a length without a sample time, and a sample time
    // without a length.
    const Case cases[] = {
        {"TimeSignal = nil!", [](TSpectrumPoint&, TSignal& g) { g.SetMPoint(nullptr); }},
        {"Sample time is zero!", [](TSpectrumPoint& p, TSignal&) { p.SetLength(8); }},
        {"Time signal length is zero!", [](TSpectrumPoint& p, TSignal&) { p.SetSampleTime(1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TSpectrumPoint p;
        TSignal g;
        g.SetMPoint(&p);
        c.setUp(p, g);
        try {
            g.ProcessData();
            FAIL() << "no error";
        } catch (const EEntryInvalid& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // Each failed entry check also leaves ParameterError set.
        EXPECT_TRUE(g.ParameterError());
    }

    // Nothing is generated for an inactive component or point, or without
    // frequency and offset.
    const std::vector<std::function<void(Bench&)>> idle = {
        [](Bench& b) { b.gen.Active = false; },
        [](Bench& b) { b.point.Active = false; },
        [](Bench& b) {
            b.gen.SetSF1(0);
            b.gen.SetDC1(0);
        },
    };
    for (const auto& setUp : idle) {
        Bench b(8, 1.0);
        b.Fill(3);
        // Each set-up must leave the preset 3 untouched and raise no parameter error.
        setUp(b);
        b.gen.ProcessData();
        EXPECT_EQ(b[2], 3);
        EXPECT_FALSE(b.gen.ParameterError());
    }
}

TEST(TestSignal, AdjustPhaseNudgesTheMiddleSample)
{
    Bench b(8, 1.0);
    b.gen.SetSignalType(TSignalType::stDelta);
    b.gen.SetAdjustPhase(true);
    b.gen.ProcessData();
    // Height 8/2·SA1 = 4 at sample 0, and a small 0.001 in the middle sample 4, while its
    // neighbour stays 0.
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(b[4], 0.001);
    EXPECT_EQ(b[3], 0);
}
