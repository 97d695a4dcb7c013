// ctest-labels: dsp noqt first-use
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "signal/Dsp.h"
#include "signal/SignalErrors.h"
#include "support/TestEnv.h"

using namespace qen;

TEST(TimeSignal, LengthAndTimeBase)
{
    TTimeSignal s;
    EXPECT_EQ(s.Length, 0);
    EXPECT_TRUE(s.Re.empty());
    // SetLength reserves at least two elements beyond Length. The integration test further down
    // relies on the one at index Length.
    s.SetLength(1024); // values unspecified until written
    ASSERT_GE(s.Re.size(), 1024u + 2);
    s.SetSampleTime(8.0);
    // With 1024 samples over 8 s, the interval is 1/128 s. Doubling the length at the same
    // interval makes SampleTime, and TimeSpan with it, 16 s.
    s.SetLength(2048); // keeps the sample interval
    EXPECT_DOUBLE_EQ(s.SampleTime, 16.0);
    EXPECT_DOUBLE_EQ(s.SampleRate, 128.0);
    EXPECT_DOUBLE_EQ(s.SampleInterval, 1.0 / 128);
    EXPECT_DOUBLE_EQ(s.TimeSpan, 16.0);

    // Zero and negative sample times leave every time-base field as it was.
    s.SetSampleTime(0); // refused
    s.SetSampleTime(-3);
    EXPECT_DOUBLE_EQ(s.SampleTime, 16.0);
    EXPECT_DOUBLE_EQ(s.SampleRate, 128.0);

    s.Re[5] = 42;
    const double* before = s.Re.data();
    // A negative length throws before anything changes: Length, the buffer address and the sample
    // values all stay as they were.
    try {
        s.SetLength(-1);
        FAIL() << "negative length accepted";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid memory size: -1");
    }
    EXPECT_EQ(s.Length, 2048);
    EXPECT_EQ(s.Re.data(), before);
    EXPECT_EQ(s.Re[5], 42);

    s.SetLength(2048); // same length keeps the array and its values
    EXPECT_EQ(s.Re.data(), before);
    EXPECT_EQ(s.Re[5], 42);
}

#ifdef __linux__
// A new length costs no memory until samples are written: the arrays are
// not cleared, since every analysis writes what it reads.
TEST(TimeSignal, ANewLengthTakesMemoryOnlyWhereWritten)
{
    const long before = test::ResidentKb();
    ASSERT_GT(before, 0);
    TTimeSignal s;
    s.SetComplex(true);
    // 8 << 20 doubles are 64 MiB per array, so the four arrays cover 256 MiB. Writing one element
    // of each should add far less than 16 MiB of resident memory, which holds only if the arrays
    // are not zero-filled.
    s.SetLength(8 << 20); // 64 MB a part
    TSpectrum spectrum;
    spectrum.SetLength(8 << 20);
    s.Re[0] = s.Im[0] = spectrum.Data[0] = spectrum.Phase[0] = 1;
    EXPECT_LT(test::ResidentKb() - before, 16 * 1024);
}
#endif

TEST(TimeSignal, ComplexArraysFollowTheFlag)
{
    TTimeSignal s;
    s.SetLength(8);
    // Im stays empty until SetComplex(true). SetComplex(false) frees Im again but leaves Re alone.
    EXPECT_TRUE(s.Im.empty());
    s.SetComplex(true);
    ASSERT_GE(s.Im.size(), 8u);
    s.Re[1] = 1;
    s.Im[1] = 2;
    s.SetComplex(false);
    EXPECT_TRUE(s.Im.empty());
    EXPECT_EQ(s.Re[1], 1);

    // Pack and unpack interleave and separate the pairs.
    TTimeSignal c, packed, back;
    c.SetComplex(true);
    c.SetLength(4);
    for (int i = 0; i < 4; ++i) {
        c.Re[i] = i + 1;
        c.Im[i] = -(i + 1);
    }
    // The packed signal needs twice the complex length because each pair (re, im) takes two
    // adjacent Re slots. The fourth pair's imaginary part, -4, therefore lands in Re[7].
    packed.SetLength(8);
    packed.PackComplex(&c);
    EXPECT_EQ(packed.Re[0], 1);
    EXPECT_EQ(packed.Re[1], -1);
    EXPECT_EQ(packed.Re[7], -4);
    back.SetComplex(true);
    back.SetLength(4);
    back.UnpackComplex(&packed);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back.Re[i], c.Re[i]);
        EXPECT_EQ(back.Im[i], c.Im[i]);
    }
}

TEST(TimeSignal, CopyReversedFillsTheEnd)
{
    TTimeSignal src, dst;
    src.SetLength(4);
    dst.SetLength(8);
    for (int i = 0; i < 4; ++i)
        src.Re[i] = i;
    for (int i = 0; i < 8; ++i)
        dst.Re[i] = 100 + i;
    // The four source samples are written in reverse order into the last four slots of dst. The
    // first Length - src.Length slots keep their old values.
    dst.CopyReversed(&src);
    const double expected[] = {100, 101, 102, 103, 3, 2, 1, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(dst.Re[i], expected[i]) << i;
}

TEST(TimeSignal, AssignCopiesSizesAndMarksButNotSamples)
{
    TTimeSignal a, b;
    a.SetLength(16);
    a.SetSampleTime(2);
    a.Re[3] = 7;
    b.SetLength(16);
    b.Re[3] = -1;
    a.MeanRe = 1.5;
    a.List(2).Add({5, 1, 0, 0, 0, 9});
    b.SelectMarkList(1);
    // Assign copies length, sample time, means and mark lists. It leaves b's own samples (Re[3]
    // stays -1) and b's selected mark-list index (1) unchanged.
    b.Assign(&a);
    EXPECT_EQ(b.Length, 16);
    EXPECT_DOUBLE_EQ(b.SampleTime, 2);
    EXPECT_DOUBLE_EQ(b.MeanRe, 1.5);
    EXPECT_EQ(b.Re[3], -1);
    EXPECT_EQ(b.List(2).Count(), 1);
    EXPECT_EQ(b.MarkListIndex(), 1);
    EXPECT_EQ(b.List(0).SortKind(), 3);
    // A null source leaves the signal unchanged.
    b.Assign(nullptr);
    EXPECT_EQ(b.Length, 16);
}

TEST(TimeSignal, MeanMinMaxAndTheirArithmeticErrors)
{
    TTimeSignal s;
    s.SetLength(4);
    const double v[] = {3, -1, 5, 1};
    std::copy(v, v + 4, s.Re.begin());
    // The mean of {3, -1, 5, 1} is 2. RemoveDC turns the samples into {1, -3, 3, -1}, so the
    // extremes become -3 and 3.
    s.Mean();
    EXPECT_DOUBLE_EQ(s.MeanRe, 2);
    s.RemoveDC();
    EXPECT_DOUBLE_EQ(s.Re[0], 1);
    s.FindMinMax();
    EXPECT_DOUBLE_EQ(s.Max, 3);
    EXPECT_DOUBLE_EQ(s.Min, -3);

    // A NaN sample makes FindMinMax report 0 for both extremes, and an infinite sample makes Mean
    // report 0 for both means. Callers therefore see zeros, not NaN or infinity.
    s.Re[1] = NAN;
    s.FindMinMax();
    EXPECT_EQ(s.Max, 0);
    EXPECT_EQ(s.Min, 0);
    s.Re[1] = INFINITY;
    s.Mean();
    EXPECT_EQ(s.MeanRe, 0);
    EXPECT_EQ(s.MeanIm, 0);

    // A zero-length signal also yields zero means and extremes.
    TTimeSignal empty;
    empty.SetLength(0);
    empty.Mean();
    empty.FindMinMax();
    EXPECT_EQ(empty.MeanRe, 0);
    EXPECT_EQ(empty.Max, 0);
}

TEST(TimeSignal, DifferentiateCarriesItsHistoryAcrossBlocksOfAnyLength)
{
    std::mt19937_64 rng(4);
    std::uniform_real_distribution<double> d(-1, 1);
    std::vector<double> x(12);
    for (auto& v : x)
        v = d(rng);
    const double dt = 0.25;
    // Reference: y[k] = (x[k] - x[k-2]) / (2 dt) with zeros before the start.
    std::vector<double> ref(12);
    for (int k = 0; k < 12; ++k)
        ref[k] = (x[k] - (k >= 2 ? x[k - 2] : 0.0)) * 0.5 / dt;

    // The block sizes 12, 5, 2 and 1 split the twelve samples differently; 5, for example, gives
    // blocks of 5, 5 and 2. The four history values are passed by reference and carried from one
    // call to the next. Every split must match the single-pass reference, including across block
    // borders.
    for (int block : {12, 5, 2, 1}) {
        SCOPED_TRACE(block);
        double last = 0, second = 0, li = 0, si = 0;
        std::vector<double> out;
        for (int start = 0; start < 12; start += block) {
            const int n = std::min(block, 12 - start);
            TTimeSignal s;
            s.SetLength(n);
            // SampleTime is the block's duration, so every block keeps the 0.25 s interval
            // whatever its length.
            s.SetSampleTime(n * dt);
            std::copy_n(x.begin() + start, n, s.Re.begin());
            s.Differentiate(last, second, li, si);
            out.insert(out.end(), s.Re.begin(), s.Re.begin() + n);
        }
        for (int k = 0; k < 12; ++k)
            EXPECT_NEAR(out[k], ref[k], 1e-12) << k;
    }
}

TEST(TimeSignal, IntegrateUsesSimpsonWeights)
{
    TTimeSignal s;
    s.SetLength(4);
    s.SetSampleTime(2); // dt 0.5
    const double x[] = {1, 2, 4, 8};
    std::copy(x, x + 4, s.Re.begin());
    // The element at index Length is set to 99 so that the test can show Integrate overwrites it
    // with 0.
    s.Re[4] = 99;
    // The expected values treat 0.5 as the neighbour before the first sample and 3 as the
    // neighbour after the last. Each output is the running sum of (prev + 4 * x + next) * dt / 6.
    s.Integrate(0.5, 0, 3, 0);
    const double h = 0.5 / 6;
    double y0 = (4 * 1 + 0.5 + 2) * h;
    double y1 = y0 + (1 + 4 * 2 + 4) * h;
    double y2 = y1 + (2 + 4 * 4 + 8) * h;
    double y3 = y2 + (4 + 4 * 8 + 3) * h;
    EXPECT_DOUBLE_EQ(s.Re[0], y0);
    EXPECT_DOUBLE_EQ(s.Re[1], y1);
    EXPECT_DOUBLE_EQ(s.Re[2], y2);
    EXPECT_DOUBLE_EQ(s.Re[3], y3);
    EXPECT_EQ(s.Re[4], 0); // the spare element is cleared

    // One sample: both neighbours are the start and end values.
    TTimeSignal one;
    one.SetLength(1);
    one.SetSampleTime(1);
    one.Re[0] = 3;
    // With one sample and dt = 1, the result is (1 + 4 * 3 + 2) / 6.
    one.Integrate(1, 0, 2, 0);
    EXPECT_DOUBLE_EQ(one.Re[0], (1 + 12 + 2) / 6.0);
}

TEST(Spectrum, LengthAndFrequencyScale)
{
    TSpectrum s;
    EXPECT_EQ(s.PeakWidth, 8);
    // With no lines, setting a sample time leaves every frequency value at 0.
    s.SetLength(0);
    s.SetSampleTime(0.5);
    EXPECT_EQ(s.FrequencySpan, 0);
    EXPECT_EQ(s.SampleRate, 0);
    EXPECT_EQ(s.LineSpacing, 0);
    EXPECT_EQ(s.StartFrequency, 0);

    // 512 lines over 512 s give a line spacing of 1/512 Hz. The span is then 512 * 1/512 = 1 Hz,
    // and the sample rate is twice the span.
    s.SetLength(512);
    s.SetSampleTime(512);
    s.StartFrequency = 3;
    EXPECT_DOUBLE_EQ(s.FrequencySpan, 1);
    EXPECT_DOUBLE_EQ(s.SampleRate, 2);
    EXPECT_DOUBLE_EQ(s.LineSpacing, 1.0 / 512);
    // A sample time of 0 also resets StartFrequency, here from 3 back to 0.
    s.SetSampleTime(0);
    EXPECT_EQ(s.SampleTime, 0);
    EXPECT_EQ(s.FrequencySpan, 0);
    EXPECT_EQ(s.StartFrequency, 0);

    // 4 s over 512 lines is 1/128 s per line. At 1024 lines that interval gives 8 s, so the
    // spacing is 1/8 Hz.
    s.SetSampleTime(4);
    s.SetLength(1024); // the line spacing stays
    EXPECT_DOUBLE_EQ(s.SampleTime, 8);
    EXPECT_DOUBLE_EQ(s.LineSpacing, 1.0 / 8);

    EXPECT_THROW(s.SetLength(-2), Exception);
    EXPECT_EQ(s.Length, 1024);

    // SetPeakWidth clamps to the range 2 to 100: 1 becomes 2, 500 becomes 100, and 17 is kept.
    s.SetPeakWidth(1);
    EXPECT_EQ(s.PeakWidth, 2);
    s.SetPeakWidth(500);
    EXPECT_EQ(s.PeakWidth, 100);
    s.SetPeakWidth(17);
    EXPECT_EQ(s.PeakWidth, 17);
}

TEST(Spectrum, PhaseOfComplexLines)
{
    struct Case {
        const char* name;
        int line;
        double re, im, amplitude, phase;
    };
    // The phase is in degrees and measured from the imaginary axis: it equals 90 minus atan2(im,
    // re), wrapped into [0, 360). A zero line gets atan2 = 0 and hence 90.
    const Case cases[] = {
        {"zero line", 0, 0, 0, 0, 90},
        {"positive real", 0, 1, 0, 1, 90},
        {"positive imaginary", 0, 0, 1, 1, 0},
        {"negative real", 0, -1, 0, 1, 270},
        {"negative imaginary", 0, 0, -1, 1, 180},
        {"first quadrant", 0, 1, 1, std::sqrt(2.0), 45},
        {"second quadrant", 0, -1, 1, std::sqrt(2.0), 315},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSpectrum s;
        s.SetLength(4);
        s.SetSampleTime(1);
        s.Data[c.line] = c.re;
        s.Phase[c.line] = c.im;
        s.ComplexToAmplitude();
        EXPECT_NEAR(s.Data[c.line], c.amplitude, 1e-15);
        EXPECT_NEAR(s.Phase[c.line], c.phase, 1e-12);
    }

    // Every line against atan2 with the line's share of the sampling rate.
    std::mt19937_64 rng(6);
    std::normal_distribution<double> d;
    TSpectrum s;
    s.SetLength(64);
    s.SetSampleTime(8);
    std::vector<double> re(64), im(64);
    for (int i = 0; i < 64; ++i) {
        s.Data[i] = re[i] = d(rng);
        s.Phase[i] = im[i] = d(rng);
    }
    TSpectrum p;
    // p takes its settings from s through Assign and its line values through CopyData, so both
    // conversions start from the same numbers.
    p.Assign(&s);
    p.CopyData(&s);
    s.ComplexToAmplitude();
    p.ComplexToPower();
    for (int i = 0; i < 64; ++i) {
        double theta = std::atan2(im[i], re[i]) * 180 / std::numbers::pi;
        // Line i adds i * 360 / (2 * Length) degrees; with 64 lines that is i * 360 / 128. Using
        // 450, which is 90 + 360, keeps the value positive before the modulo in most cases, and
        // the branch below handles the rest.
        double ref = std::fmod(450 - theta + i * 360.0 / 128, 360.0);
        if (ref < 0)
            ref += 360;
        EXPECT_NEAR(s.Phase[i], ref, 1e-9) << i;
        EXPECT_NEAR(s.Data[i], std::hypot(re[i], im[i]), 1e-14);
        EXPECT_NEAR(p.Data[i], re[i] * re[i] + im[i] * im[i], 1e-13);
        EXPECT_EQ(p.Phase[i], s.Phase[i]);
    }
}

TEST(Spectrum, PolarToComplexTakesThePhaseAsTheAngle)
{
    TSpectrum s;
    s.SetLength(3);
    s.Data = {2, 4, 3, 0, 0, 0, 0};
    s.Phase = {30, 90, 180, 0, 0, 0, 0};
    TSpectrum p, r;
    p.Assign(&s);
    p.CopyData(&s);
    r.Assign(&s);
    r.CopyData(&s);
    // Here the phase is an ordinary angle from the real axis. 2 at 30 degrees becomes (sqrt(3),
    // 1), and 3 at 180 degrees becomes (-3, 0).
    s.AmplitudeToComplex();
    EXPECT_NEAR(s.Data[0], std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(s.Phase[0], 1, 1e-15);
    EXPECT_NEAR(s.Data[2], -3, 1e-15);
    p.PowerToComplex();
    EXPECT_NEAR(p.Phase[1], 2, 1e-15);
    r.RMSToComplex();
    // The 1e-12 tolerance against 4 * 1.4142136 means the RMS factor used is that seven-decimal
    // constant rather than sqrt(2).
    EXPECT_NEAR(r.Phase[1], 4 * 1.4142136, 1e-12);
}

TEST(Spectrum, ToDecibelConvertsEveryLineOrNone)
{
    struct Case {
        const char* name;
        bool relative;
        double max;
        std::vector<double> lines, expected;
    };
    // Lines become 20 * log(line / reference). Anything below the maximum's level minus the range
    // of 60 dB is raised to that floor. For example, 0.001 of 1 gives -60. In the absolute form,
    // 100 gives 40 and the floor is 40 - 60 = -20. A negative line, or a maximum of 0, leaves
    // every line unconverted.
    const Case cases[] = {
        {"relative", true, 1.0, {1.0, 0.001, 0}, {0, -60, -60}},
        {"absolute", false, 1.0, {1.0, 0.001, 0}, {0, -60, -60}},
        {"absolute floor from the maximum", false, 100, {100, 0.01}, {40, -20}},
        {"negative line: nothing converted", true, 1.0, {1.0, -0.5, 0.5}, {1.0, -0.5, 0.5}},
        {"maximum 0 in the absolute form", false, 0, {0, 0.5}, {0, 0.5}},
        {"maximum 0 in the relative form", true, 0, {0, 0.5}, {0, 0.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSpectrum s;
        s.SetLength(static_cast<int>(c.lines.size()));
        std::copy(c.lines.begin(), c.lines.end(), s.Data.begin());
        s.Max = c.max;
        s.ToDecibel(c.relative, 60, 10);
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_NEAR(s.Data[i], c.expected[i], 1e-12) << i;
    }
    // Base e: natural logarithm times 20.
    TSpectrum e;
    e.SetLength(1);
    e.Data[0] = std::exp(2.0);
    e.Max = 1;
    e.ToDecibel(false, 300, 2.718281828459045);
    EXPECT_NEAR(e.Data[0], 40, 1e-9);
}

TEST(Spectrum, FrequencyDomainIntegrationAndScaling)
{
    TSpectrum s;
    s.SetLength(4);
    s.SetSampleTime(2); // span 2 Hz, d = 0.5
    for (int i = 0; i < 4; ++i)
        s.Data[i] = 1;
    s.Integrate();
    EXPECT_EQ(s.Data[0], 1);
    EXPECT_DOUBLE_EQ(s.Data[2], 1 / (2 * std::numbers::pi * 1.0));
    s.Differentiate();
    EXPECT_EQ(s.Data[0], 0);
    EXPECT_DOUBLE_EQ(s.Data[2], 1);
    s.Data = {4, 9, 16, 25, 0, 0, 0, 0};
    s.Phase = {1, 1, 1, 1, 0, 0, 0, 0};
    s.SqrtData();
    EXPECT_EQ(s.Data[3], 5);
    // ScaleBoth scales the data and the phase arrays, while ScaleData below scales only the data,
    // so Phase[0] stays 2.
    s.ScaleBoth(2);
    EXPECT_EQ(s.Data[0], 4);
    EXPECT_EQ(s.Phase[0], 2);
    s.ScaleData(0.5);
    EXPECT_EQ(s.Phase[0], 2);
    EXPECT_EQ(s.Data[0], 2);
    s.ComplexToRMS();
    s.FindMinMax();
    EXPECT_GT(s.Max, s.Min);
}

TEST(DspHelpers, SquareArrayRoundsToSinglePrecisionFirst)
{
    // Each value is rounded to float before squaring. That gives 0.1 its float error, and 1e39,
    // which exceeds float's range, squares to infinity.
    double v[] = {0.1, -3.0, 1e39};
    SquareArray(3, v);
    const double f = static_cast<float>(0.1);
    EXPECT_EQ(v[0], f * f);
    EXPECT_NE(v[0], 0.1 * 0.1);
    EXPECT_NEAR(v[0], 0.010000000298, 1e-12);
    EXPECT_EQ(v[1], 9);
    EXPECT_TRUE(std::isinf(v[2]));

    const double pairs[] = {1, 2, 3, 4, 5, 6};
    double re[3], im[3];
    // SplitComplex reads interleaved (re, im) pairs, so pair 2 gives re 5 and pair 1 gives im 4.
    SplitComplex(3, pairs, re, im);
    EXPECT_EQ(re[2], 5);
    EXPECT_EQ(im[1], 4);
}

TEST(MarkList, EditingAndSorting)
{
    TMarkList l;
    // Sort kind 0 orders by Frequency, the first field. Two marks share frequency 1, and sorting
    // must keep both.
    EXPECT_EQ(l.SortKind(), 0);
    l.Add({3, 10, 0, 200, 0, 1});
    l.Add({1, 30, 0, 100, 0, 3});
    l.Add({2, 20, 0, 300, 0, 2});
    l.Add({1, 40, 0, 0, 0, 0}); // equal frequency

    TMarkRecord m{-1, -1, -1, -1, -1, -1};
    // GetMark leaves the record untouched for any index outside the list, whether too large or
    // negative.
    l.GetMark(9, m);
    EXPECT_EQ(m.Frequency, -1);
    l.GetMark(-1, m);
    EXPECT_EQ(m.Frequency, -1);

    l.Sort();
    ASSERT_EQ(l.Count(), 4);
    EXPECT_EQ(l[0].Frequency, 1);
    EXPECT_EQ(l[1].Frequency, 1);
    EXPECT_EQ(l[0].Amplitude + l[1].Amplitude, 70); // both equal keys kept
    EXPECT_EQ(l[3].Frequency, 3);

    // Kinds 1, 2 and 3 sort by Amplitude, Phase and Reserved3 respectively. Each pass checks only
    // that the chosen field does not decrease.
    const std::pair<uint8_t, double TMarkRecord::*> kinds[] = {
        {1, &TMarkRecord::Amplitude}, {2, &TMarkRecord::Phase}, {3, &TMarkRecord::Reserved3}};
    for (auto [kind, field] : kinds) {
        SCOPED_TRACE(int(kind));
        l.SetSortKind(kind);
        l.Sort();
        for (int i = 1; i < l.Count(); ++i)
            EXPECT_LE(l[i - 1].*field, l[i].*field);
    }

    l.Replace(0, {9, 9, 9, 9, 9, 9});
    EXPECT_EQ(l[0].Frequency, 9);
    // Delete with an index past the end does nothing, but a negative index throws.
    l.Delete(10); // ignored
    EXPECT_EQ(l.Count(), 4);
    EXPECT_THROW(l.Delete(-1), Exception);
    l.Delete(0);
    EXPECT_EQ(l.Count(), 3);

    TMarkList copy;
    copy.Add({});
    // Assign replaces the list's contents: the one existing record is dropped and three are copied
    // in.
    copy.Assign(l);
    EXPECT_EQ(copy.Count(), 3);
    copy.Clear();
    EXPECT_EQ(copy.Count(), 0);

    TSpectrum s;
    s.SelectMarkList(2);
    // SelectMarkList ignores 3 and keeps the earlier choice, 2. The selected list starts with sort
    // kind 0.
    s.SelectMarkList(3); // ignored
    EXPECT_EQ(s.MarkListIndex(), 2);
    EXPECT_EQ(s.MarkList().SortKind(), 0);
}
