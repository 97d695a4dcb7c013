// ctest-labels: fft noqt
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "signal/SignalAnalysis.h"

using namespace qen;

namespace
{

constexpr double Pi = std::numbers::pi;

// A real point of n samples over t seconds filled by f(i).
std::unique_ptr<TSpectrumPoint> MakePoint(int n, double t, const std::function<double(int)>& f)
{
    // Sets the length before the sample time and writes the samples only afterwards, because the
    // fill indexes TimeSignal->Re from 0 to n-1 once SetLength has sized the block.
    auto p = std::make_unique<TSpectrumPoint>();
    p->SetLength(n);
    p->SetSampleTime(t);
    for (int i = 0; i < n; ++i)
        p->TimeSignal->Re[i] = f(i);
    return p;
}

// A point as the FFT window drives it: linear, mean removed.
void Configure(TFFTAnalysis& fft, TMeasuringPoint& p, TTimeWindow w, TSpectrumType type)
{
    // The point is set first because SetWindow on a component without a point leaves the window
    // rectangular, as the window test checks; swapping these lines would silently run every case
    // with the rectangular window.
    fft.SetMPoint(&p);
    fft.SetWindow(w);
    fft.SetSpectrumType(type);
    // Linear output and mean removal are the baseline that most tests compare raw line values
    // against; tests that want decibels or the DC line switch these back afterwards.
    fft.SetLogarithmic(false);
    fft.SetDCDump(true);
}

double PhaseDistance(double a, double b)
{
    // Shortest angular distance in degrees, so a reported phase that wrapped around still matches:
    // a = 350, b = 10 gives fmod(340, 360) = 340 and min(340, 20) = 20.
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360 - d);
}

// A new length leaves the lines unspecified: all 0 but those set after.
void ClearSpectrum(TSpectrum& s)
{
    // Clearing both arrays lets a test set one line and know the rest are zero, and lets a zero
    // phase afterwards show that an analysis did not write it.
    std::fill(s.Data.begin(), s.Data.end(), 0.0);
    std::fill(s.Phase.begin(), s.Phase.end(), 0.0);
}

} // namespace

TEST(FFTAnalysis, SineAtALineForEveryWindowAndSpectrumType)
{
    // k = N/4 = 64 puts the sine exactly on a line of the 128-line one-sided spectrum, so only the
    // window's own leakage, not scalloping, separates Data[k] from A.
    const int N = 256, k = N / 4;
    const double A = 3.0, phase = 30.0;
    // With 256 samples over 128 s the line spacing is 1/128 Hz and the span (N/2)/128 = 1 Hz,
    // which the span check below uses.
    auto p = MakePoint(N, 128.0,
                       [&](int i) { return A * std::sin(2 * Pi * k * i / N + phase * Pi / 180); });
    struct Case {
        TTimeWindow window;
        // Relative: the window's own leakage from the mirror line N/2 lines
        // away (Chebyshev's side lobes stay at -40 dB, the exponent window's
        // spectrum decays slowly).
        double tolerance;
        double phaseTolerance;
    };
    const Case cases[] = {
        {TTimeWindow::wtRectangular, 1e-12, 1e-9},   {TTimeWindow::wtHanning, 1e-12, 1e-9},
        {TTimeWindow::wtHamming, 1e-8, 1e-9},        {TTimeWindow::wtFlatTop, 1e-7, 1e-9},
        {TTimeWindow::wtBartlet, 1e-12, 1e-9},       {TTimeWindow::wtBlackman, 1e-8, 1e-9},
        {TTimeWindow::wtBlackmanHarris, 1e-6, 1e-9}, {TTimeWindow::wtBlackmanExact, 1e-6, 1e-9},
        {TTimeWindow::wtCosineTappered, 1e-4, 1e-3}, {TTimeWindow::wtKaiser, 1e-12, 1e-9},
        {TTimeWindow::wtChebyshev, 1e-2, 1.0},       {TTimeWindow::wtExponent, 1e-2, 1.0},
    };
    for (const auto& c : cases) {
        // The window's enum value labels any failure, so a failing case can be traced back to its
        // row in the case table.
        SCOPED_TRACE(static_cast<int>(c.window));
        TFFTAnalysis fft;
        Configure(fft, *p, c.window, TSpectrumType::stAmplt);
        fft.AnalyzeData();
        ASSERT_EQ(fft.Spectrum.Length, N / 2);
        EXPECT_DOUBLE_EQ(fft.Spectrum.FrequencySpan, (N / 2) / 128.0);
        EXPECT_EQ(fft.Spectrum.StartFrequency, 0);
        // The tolerance is relative to A, so a window whose leakage from the mirror line is larger
        // gets a wider band, as the table's comment explains.
        EXPECT_NEAR(fft.Spectrum.Data[k], A, A * c.tolerance);
        // The phase is reported against a sine, so the 30 degree offset given to the sine comes
        // back as 30, not as 30 - 90.
        EXPECT_LT(PhaseDistance(fft.Spectrum.Phase[k], phase), c.phaseTolerance);
        const double amplitude = fft.Spectrum.Data[k];

        fft.SetSpectrumType(TSpectrumType::stRMS);
        fft.AnalyzeData();
        // 0.707106781 is 1/sqrt(2): the RMS line must equal the amplitude line scaled by it almost
        // exactly, and also the true A within the window tolerance.
        EXPECT_NEAR(fft.Spectrum.Data[k], 0.707106781 * amplitude, 1e-12);
        EXPECT_NEAR(fft.Spectrum.Data[k], 0.707106781 * A, A * c.tolerance);

        fft.SetSpectrumType(TSpectrumType::stPower);
        fft.AnalyzeData();
        // The exact equality below holds only if the power line is the square of the amplitude
        // rounded to float; the test pins that single-precision step down.
        const double single = static_cast<float>(amplitude);
        EXPECT_EQ(fft.Spectrum.Data[k], single * single);
        // Squaring doubles a relative error, hence 2 * tolerance on A * A, plus 1e-6 for the float
        // rounding shown above.
        EXPECT_NEAR(fft.Spectrum.Data[k], A * A, A * A * 2 * c.tolerance + 1e-6);
    }
}

TEST(FFTAnalysis, MeanRemovalOnAConstant)
{
    auto p = MakePoint(64, 32, [](int) { return 7.5; });
    for (TTimeWindow w :
         {TTimeWindow::wtRectangular, TTimeWindow::wtHanning, TTimeWindow::wtKaiser}) {
        SCOPED_TRACE(static_cast<int>(w));
        TFFTAnalysis fft;
        Configure(fft, *p, w, TSpectrumType::stAmplt);
        fft.AnalyzeData();
        for (int i = 0; i < fft.Spectrum.Length; ++i)
            EXPECT_EQ(fft.Spectrum.Data[i], 0) << i;
    }
    // Without it the constant shows in line 0 (twice, as every line is
    // scaled for a one-sided spectrum).
    TFFTAnalysis fft;
    Configure(fft, *p, TTimeWindow::wtRectangular, TSpectrumType::stAmplt);
    fft.SetDCDump(false);
    fft.AnalyzeData();
    EXPECT_NEAR(fft.Spectrum.Data[0], 15, 1e-12);
}

TEST(FFTAnalysis, LibraryErrorsSurfaceWithTheLibraryText)
{
    struct Case {
        const char* name;
        bool complex;
        int length;
        const char* message;
    };
    // A real block needs a power-of-two length above one and a complex block a power-of-two
    // length; each row breaks one of these and names the library message expected.
    const Case cases[] = {
        {"real block of one sample", false, 1, "RealFFTNip: Bad argument"},
        {"real block not a power of two", false, 6, "RealFFTNip: Bad argument"},
        {"complex block not a power of two", true, 6, "ComplexFFTNip: Bad argument"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSpectrumPoint p;
        p.SetComplex(c.complex);
        p.SetLength(1);
        p.SetSampleTime(1);
        p.TimeSignal->SetLength(c.length); // the block itself, behind the point's back
        TFFTAnalysis fft;
        fft.SetMPoint(&p);
        // The exception must leave AnalyzeData; reaching ADD_FAILURE means the bad length went
        // through unreported.
        try {
            fft.AnalyzeData();
            ADD_FAILURE() << "no error";
        } catch (const EMPointIsNil&) {
            ADD_FAILURE() << "wrong class";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // ErrorText keeps the library text without the routine name, no average is counted and the
        // component stays dirty for the next try.
        EXPECT_EQ(fft.ErrorText, "Bad argument");
        EXPECT_EQ(fft.Averaged(), 0u);
        EXPECT_TRUE(fft.Dirty);
    }
}

TEST(FFTAnalysis, MissingPointAndInactiveComponents)
{
    TFFTAnalysis fft;
    // Each of the three entry points is called through a member pointer and must refuse a missing
    // point with the same class and text.
    for (auto call :
         {&TFFTAnalysis::AnalyzeData, &TFFTAnalysis::Inverse, &TFFTAnalysis::InitPeakAnalysis}) {
        try {
            (fft.*call)();
            ADD_FAILURE() << "no error";
        } catch (const EMPointIsNil& e) {
            EXPECT_STREQ(e.what(), "MPoint = nil");
        }
    }
    {
        auto p = MakePoint(16, 1, [](int i) { return i; });
        fft.SetMPoint(p.get());
        // An inactive point or an inactive component makes AnalyzeData return without an error and
        // without sizing the spectrum, so Length stays 0 in both cases.
        p->Active = false;
        fft.AnalyzeData();
        EXPECT_EQ(fft.Spectrum.Length, 0);
        p->Active = true;
        fft.Active = false;
        fft.AnalyzeData();
        EXPECT_EQ(fft.Spectrum.Length, 0);
        fft.Active = true;
    }
    // The point is gone: the component lets go of it.
    EXPECT_EQ(fft.MPoint(), nullptr);
    // Dropping the point also drops the time signal reached through it, and analysis again raises
    // EMPointIsNil.
    EXPECT_EQ(fft.TimeSignal(), nullptr);
    EXPECT_THROW(fft.AnalyzeData(), EMPointIsNil);
}

TEST(FFTAnalysis, WindowNeedsAPointAndRaisesForDegenerateLengthsOnEveryAnalysis)
{
    TFFTAnalysis fft;
    fft.SetWindow(TTimeWindow::wtHanning);
    // Without a point the setter keeps the rectangular window, so the window cannot be fixed
    // before the point is known.
    EXPECT_EQ(fft.Window(), TTimeWindow::wtRectangular);

    TSpectrumPoint p;
    p.SetLength(1);
    p.SetSampleTime(1);
    fft.SetMPoint(&p);
    // These three windows need coefficients that one sample cannot give; the setter stores the
    // window anyway and raises EFloatingPointErr with the setter's name.
    for (TTimeWindow w :
         {TTimeWindow::wtKaiser, TTimeWindow::wtExponent, TTimeWindow::wtChebyshev}) {
        SCOPED_TRACE(static_cast<int>(w));
        try {
            fft.SetWindow(w);
            ADD_FAILURE() << "no error";
        } catch (const EFloatingPointErr& e) {
            EXPECT_STREQ(e.what(), "AmpltAnalysis.SetTimeWindow");
        }
        EXPECT_EQ(fft.Window(), w);
        // Three attempts show that a failed coefficient computation is not remembered as done:
        // each analysis tries again and raises again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            try {
                fft.AnalyzeData();
                ADD_FAILURE() << "no error";
            } catch (const EFloatingPointErr& e) {
                EXPECT_STREQ(e.what(), "AmpltAnalysis.SetTimeWindow");
            }
        }
    }
    // Chebyshev on 4 samples: the attenuation setter reports its own name.
    p.SetLength(4);
    try {
        // The attenuation setter recomputes the coefficients, fails on 4 samples with its own
        // name, and still keeps the new value of 60.
        fft.SetSidelobeAtt(60);
        ADD_FAILURE() << "no error";
    } catch (const EFloatingPointErr& e) {
        EXPECT_STREQ(e.what(), "AmpltAnalysis.SetSidelobeAtt");
    }
    EXPECT_EQ(fft.SidelobeAtt(), 60);

    // A usable length: the next analysis computes fresh coefficients.
    p.SetLength(64);
    for (int i = 0; i < 64; ++i)
        p.TimeSignal->Re[i] = std::sin(2 * Pi * 8 * i / 64);
    fft.AnalyzeData();
    EXPECT_EQ(fft.WindowFunction.Coefficients.Length, 64);
    EXPECT_NEAR(fft.Spectrum.Data[8], 1, 1e-3);
    EXPECT_GT(fft.WindowGain(), 1);
}

TEST(FFTAnalysis, SidelobeAttenuationRecomputesKaiserAndChebyshev)
{
    auto p = MakePoint(64, 1, [](int i) { return std::cos(2 * Pi * 4 * i / 64); });
    TFFTAnalysis fft;
    Configure(fft, *p, TTimeWindow::wtKaiser, TSpectrumType::stAmplt);
    // Gain at the starting attenuation; raising the attenuation to 90 dB widens the Kaiser
    // window's main lobe and must raise its gain.
    const double gain40 = fft.WindowGain();
    fft.SetSidelobeAtt(90);
    EXPECT_GT(fft.WindowGain(), gain40);
    // Changing the attenuation marks the component dirty without analysing, as AutoCalculate is
    // off here.
    EXPECT_TRUE(fft.Dirty);
    fft.SetSidelobeAtt(5);
    // An attenuation below the lower limit is raised to 13, not rejected: 5 is stored as 13.
    EXPECT_EQ(fft.SidelobeAtt(), 13);
    fft.AnalyzeData();
    EXPECT_NEAR(fft.Spectrum.Data[4], 1, 1e-9);
}

TEST(FFTAnalysis, ZeroPadding)
{
    const struct {
        int in, stored;
    } values[] = {{3, 4}, {0, 1}, {1024, 1024}, {-5, 1}, {5, 8}};
    for (auto v : values) {
        TFFTAnalysis fft;
        fft.SetZeroPadding(v.in);
        EXPECT_EQ(fft.ZeroPadding(), v.stored) << v.in;
    }

    const double T = 16;
    auto p = MakePoint(32, T, [](int i) { return 1 + std::sin(2 * Pi * 2 * i / 32); });
    TFFTAnalysis fft;
    Configure(fft, *p, TTimeWindow::wtHanning, TSpectrumType::stAmplt);
    fft.SetZeroPadding(4);
    fft.AnalyzeData();
    // 32 samples padded by 4 give a 128-point FFT, 64 lines, and a span of 64 / (4 * 16) = 1 Hz.
    EXPECT_EQ(fft.FFTLength, 128);
    EXPECT_EQ(fft.Spectrum.Length, 64);
    EXPECT_DOUBLE_EQ(fft.Spectrum.FrequencySpan, 64 / (4 * T));
    // The first 96 work values are the padding, placed before the data.
    for (int i = 0; i < 96; ++i)
        ASSERT_EQ(fft.WorkSignal.Re[i], 0) << i;
    // The last 32 hold the samples reversed, mean removed, windowed.
    for (int k = 0; k < 32; ++k) {
        // Hanning weight for sample k; sample k lands at 127 - k, so the block ends with sample 0.
        const double w = 0.5 * (1 - std::cos(2 * Pi * k / 32));
        EXPECT_NEAR(fft.WorkSignal.Re[127 - k], std::sin(2 * Pi * 2 * k / 32) * w, 1e-14);
    }
    // The sine's line moved to 2 x 4 and keeps its amplitude.
    EXPECT_NEAR(fft.Spectrum.Data[8], 1, 1e-12);
}

TEST(FFTAnalysis, ExponentialAndLinearAveraging)
{
    std::mt19937_64 rng(15);
    std::normal_distribution<double> noise;
    std::vector<std::unique_ptr<TSpectrumPoint>> points;
    std::vector<std::vector<double>> single, singlePhase;
    // Three reference blocks with amplitudes 1, 2 and 3 plus noise, each analysed on its own fresh
    // component so the averaged results can be checked against plain single spectra.
    for (int s = 0; s < 3; ++s) {
        points.push_back(MakePoint(
            64, 8, [&](int i) { return (s + 1) * std::sin(2 * Pi * 5 * i / 64) + noise(rng); }));
        TFFTAnalysis fft;
        Configure(fft, *points.back(), TTimeWindow::wtHanning, TSpectrumType::stPower);
        fft.AnalyzeData();
        // Only the first 32 lines are kept: a 64-sample real block gives 32 lines.
        single.emplace_back(fft.Spectrum.Data.begin(), fft.Spectrum.Data.begin() + 32);
        singlePhase.emplace_back(fft.Spectrum.Phase.begin(), fft.Spectrum.Phase.begin() + 32);
    }

    // One component, one point whose samples change between analyses.
    TSpectrumPoint p;
    p.SetLength(64);
    p.SetSampleTime(8);
    // Copying the samples into one shared point keeps the component and its point fixed while the
    // data changes between analyses, as live acquisition would.
    auto load = [&](int s) { p.TimeSignal->CopyData(points[s]->TimeSignal); };

    TFFTAnalysis exp;
    Configure(exp, p, TTimeWindow::wtHanning, TSpectrumType::stPower);
    exp.SetAveraging(TAveraging::avInfiniteExponential);
    // With a decay of 5 the first analysis starts the average and each later one moves it a fifth
    // of the way: new = (4 * old + x) / 5, which the check below uses for data and phase alike.
    exp.SetExponentialDecay(5);
    load(0);
    exp.AnalyzeData();
    load(1);
    exp.AnalyzeData();
    EXPECT_EQ(exp.Averaged(), 2u);
    EXPECT_EQ(exp.Spectrum.AveragesDone, 2);
    for (int i = 0; i < 32; ++i) {
        EXPECT_NEAR(exp.Spectrum.Data[i], (4 * single[0][i] + single[1][i]) / 5, 1e-12) << i;
        EXPECT_NEAR(exp.Spectrum.Phase[i], (4 * singlePhase[0][i] + singlePhase[1][i]) / 5, 1e-9)
            << i;
    }

    TFFTAnalysis lin;
    Configure(lin, p, TTimeWindow::wtHanning, TSpectrumType::stPower);
    lin.SetAveraging(TAveraging::avInfiniteLinear);
    // With the deviation on, three analyses leave the mean in Spectrum and the sample standard
    // deviation, divided by n - 1 = 2, in DeviationSpectrum.
    lin.SetStandardDeviation(true);
    for (int s = 0; s < 3; ++s) {
        load(s);
        lin.AnalyzeData();
    }
    for (int i = 0; i < 32; ++i) {
        const double mean = (single[0][i] + single[1][i] + single[2][i]) / 3;
        double ss = 0;
        for (int s = 0; s < 3; ++s)
            ss += (single[s][i] - mean) * (single[s][i] - mean);
        EXPECT_NEAR(lin.Spectrum.Data[i], mean, 1e-12 * (1 + mean)) << i;
        EXPECT_NEAR(lin.DeviationSpectrum.Data[i], std::sqrt(ss / 2), 1e-9 * (1 + mean)) << i;
    }
    lin.SetGetStandardDeviation(true);
    EXPECT_EQ(lin.Spectrum.Data[5], lin.DeviationSpectrum.Data[5]);

    // Changing the spectrum type restarts the average without analysing.
    const double before = lin.Spectrum.Data[5];
    // A new spectrum type resets the count and marks dirty, but the lines stay as they were until
    // the next analysis.
    lin.SetSpectrumType(TSpectrumType::stAmplt);
    EXPECT_EQ(lin.Averaged(), 0u);
    EXPECT_TRUE(lin.Dirty);
    EXPECT_EQ(lin.Spectrum.Data[5], before);
}

TEST(FFTAnalysis, FiniteAveragingAndPeakHold)
{
    auto p = MakePoint(32, 4, [](int i) { return std::sin(2 * Pi * 3 * i / 32); });
    TFFTAnalysis fft;
    Configure(fft, *p, TTimeWindow::wtRectangular, TSpectrumType::stAmplt);
    fft.SetAveraging(TAveraging::avFiniteLinear);
    fft.SetAverages(4);
    for (int i = 0; i < 4; ++i)
        fft.AnalyzeData();
    EXPECT_EQ(fft.Averaged(), 4u);
    p->TimeSignal->Scale(10);
    // Once the set number of averages is reached, further analyses leave both the count and the
    // lines as they are, even for a signal ten times larger.
    fft.AnalyzeData(); // the fifth changes nothing
    EXPECT_EQ(fft.Averaged(), 4u);
    EXPECT_NEAR(fft.Spectrum.Data[3], 1, 1e-12);
    fft.SetAveraged(0);
    fft.AnalyzeData();
    EXPECT_EQ(fft.Averaged(), 1u);
    EXPECT_NEAR(fft.Spectrum.Data[3], 10, 1e-11);

    // Peak hold keeps the larger value of each array on its own.
    TFFTAnalysis hold;
    Configure(hold, *p, TTimeWindow::wtRectangular, TSpectrumType::stAmplt);
    hold.SetAveraging(TAveraging::avInfinitePeakHold);
    // The first analysis holds the ten-times sine; the second signal is smaller and shifted in
    // phase by one radian.
    hold.AnalyzeData();
    const double phaseFirst = hold.Spectrum.Phase[3];
    for (int i = 0; i < 32; ++i)
        p->TimeSignal->Re[i] = 0.5 * std::sin(2 * Pi * 3 * i / 32 + 1.0);
    TFFTAnalysis plain;
    Configure(plain, *p, TTimeWindow::wtRectangular, TSpectrumType::stAmplt);
    plain.AnalyzeData();
    hold.AnalyzeData();
    EXPECT_NEAR(hold.Spectrum.Data[3], 10, 1e-11);
    // The phase kept is the larger of the two phases, not the phase that belongs to the held
    // amplitude.
    EXPECT_EQ(hold.Spectrum.Phase[3], std::max(phaseFirst, plain.Spectrum.Phase[3]));
}

TEST(FFTAnalysis, DecibelScaleOfAPowerSpectrum)
{
    const int N = 128;
    auto p = MakePoint(N, 64, [&](int i) {
        return std::sin(2 * Pi * 10 * i / N) + 0.01 * std::sin(2 * Pi * 30 * i / N);
    });
    TFFTAnalysis fft;
    Configure(fft, *p, TTimeWindow::wtRectangular, TSpectrumType::stPower);
    fft.SetLogSpan(TLogSpan::ls60);
    fft.SetLogType(TLogType::ltAbsolute);
    fft.SetLogarithmic(true);
    fft.AnalyzeData();
    EXPECT_NEAR(fft.Spectrum.Data[10], 0, 1e-6);
    EXPECT_NEAR(fft.Spectrum.Data[30], -40, 1e-5);
    EXPECT_EQ(fft.Spectrum.Data[20], -60);
    EXPECT_EQ(fft.Spectrum.Max, fft.Spectrum.Data[10]);

    // Back to linear from the kept average, without a new analysis.
    fft.SetLogarithmic(false);
    // Leaving decibels rebuilds the linear lines from the kept average, so no new analysis is
    // needed to get 1 and 1e-4 back.
    EXPECT_NEAR(fft.Spectrum.Data[10], 1, 1e-6);
    EXPECT_NEAR(fft.Spectrum.Data[30], 1e-4, 1e-9);
    fft.SetLogType(TLogType::ltRelative);
    fft.SetLogarithmic(true);
    EXPECT_NEAR(fft.Spectrum.Data[30], -40, 1e-5);
}

TEST(FFTAnalysis, InverseReproducesTheCosine)
{
    const int N = 64, k = 5;
    const double A = 2.5, phi = 40;
    TSpectrumPoint p;
    p.SetLength(N);
    p.SetSampleTime(32);
    ClearSpectrum(*p.Spectrum);
    p.Spectrum->Data[k] = A;
    p.Spectrum->Phase[k] = phi;
    for (TSpectrumType type :
         {TSpectrumType::stAmplt, TSpectrumType::stRMS, TSpectrumType::stPower}) {
        SCOPED_TRACE(static_cast<int>(type));
        TFFTAnalysis fft;
        fft.SetMPoint(&p);
        fft.SetSpectrumType(type);
        // Each type stores the same line in its own unit: A as amplitude, A / sqrt(2) as RMS, A
        // squared as power; the inverse must undo each to the same A.
        const double stored = type == TSpectrumType::stAmplt
                                  ? A
                                  : (type == TSpectrumType::stRMS ? A / 1.4142136 : A * A);
        p.Spectrum->Data[k] = stored;
        fft.Inverse();
        ASSERT_EQ(p.TimeSignal->Length, N);
        for (int i = 0; i < N; ++i)
            EXPECT_NEAR(p.TimeSignal->Re[i], A * std::cos(2 * Pi * k * i / N + phi * Pi / 180),
                        1e-12)
                << i;
    }

    // Analysing the result gives the amplitude back.
    TFFTAnalysis fft;
    Configure(fft, p, TTimeWindow::wtRectangular, TSpectrumType::stAmplt);
    fft.AnalyzeData();
    EXPECT_NEAR(fft.Spectrum.Data[k], A, 1e-12);
    // Analysing A cos(x + phi) gives phi + 90 because cos(x + phi) equals sin(x + phi + 90).
    EXPECT_LT(PhaseDistance(fft.Spectrum.Phase[k], phi + 90), 1e-9);
}

TEST(FFTAnalysis, InverseOfAComplexPoint)
{
    const int N = 32, k = 3;
    const double A = 2, phi = 75;
    TSpectrumPoint p;
    p.SetComplex(true);
    p.SetLength(N);
    p.SetSampleTime(4);
    ClearSpectrum(*p.Spectrum);
    p.Spectrum->Data[k] = A;
    p.Spectrum->Phase[k] = phi;
    TFFTAnalysis fft;
    fft.SetMPoint(&p);
    // A complex point's single line becomes a complex exponential: cosine in Re and sine in Im
    // with the same amplitude and phase.
    fft.Inverse();
    ASSERT_EQ(p.TimeSignal->Length, N);
    for (int i = 0; i < N; ++i) {
        const double a = 2 * Pi * k * i / N + phi * Pi / 180;
        EXPECT_NEAR(p.TimeSignal->Re[i], A * std::cos(a), 1e-12) << i;
        EXPECT_NEAR(p.TimeSignal->Im[i], A * std::sin(a), 1e-12) << i;
    }
}

TEST(FFTAnalysis, ComplexDataKeepsItsFrequenciesInOrder)
{
    const int N = 64, k = 6;
    const double A = 1.5, phi = 20;
    TSpectrumPoint p;
    p.SetComplex(true);
    p.SetLength(N);
    p.SetSampleTime(16);
    // A complex point gets a spectrum of N lines, positive and negative frequencies, not N / 2.
    ASSERT_EQ(p.Spectrum->Length, N);
    for (int i = 0; i < N; ++i) {
        const double a = 2 * Pi * k * i / N + phi * Pi / 180;
        p.TimeSignal->Re[i] = A * std::cos(a);
        p.TimeSignal->Im[i] = A * std::sin(a);
    }
    TFFTAnalysis fft;
    Configure(fft, p, TTimeWindow::wtHanning, TSpectrumType::stAmplt);
    fft.SetDCDump(false);
    fft.AnalyzeData();
    ASSERT_EQ(fft.Spectrum.Length, N);
    EXPECT_NEAR(fft.Spectrum.Data[k], A, 1e-12);
    // A complex exponential at line k puts all its amplitude at k and nothing at the mirror line N
    // - k.
    EXPECT_NEAR(fft.Spectrum.Data[N - k], 0, 1e-12);
    // Its real part is a sine of phase phi + 90, as real data would show.
    EXPECT_LT(PhaseDistance(fft.Spectrum.Phase[k], phi + 90), 1e-9);

    // A complex block with a real sine gives the phase of the real path.
    for (int i = 0; i < N; ++i) {
        p.TimeSignal->Re[i] = A * std::sin(2 * Pi * k * i / N + phi * Pi / 180);
        p.TimeSignal->Im[i] = 0;
    }
    fft.AnalyzeData();
    // A real sine in a complex block splits evenly between lines k and N - k, each getting A / 2.
    EXPECT_NEAR(fft.Spectrum.Data[k], A / 2, 1e-12);
    EXPECT_NEAR(fft.Spectrum.Data[N - k], A / 2, 1e-12);
    EXPECT_LT(PhaseDistance(fft.Spectrum.Phase[k], phi), 1e-9);

    // The interleaved block is kept for single-frequency evaluation.
    ASSERT_EQ(fft.ComplexWorkSignal.Length, 2 * N);
    // The last real part of the interleaved block matches the last work value, as each sample's
    // real part sits at an even index.
    EXPECT_EQ(fft.ComplexWorkSignal.Re[2 * (N - 1)], fft.WorkSignal.Re[N - 1]);
    EXPECT_TRUE(fft.ComplexGoertzReady);
}

TEST(FFTAnalysis, InitPeakAnalysisPreparesTheWholePaddedBlock)
{
    TSpectrumPoint p;
    p.SetComplex(true);
    p.SetLength(8);
    p.SetSampleTime(1);
    for (int i = 0; i < 8; ++i) {
        p.TimeSignal->Re[i] = i + 1;
        p.TimeSignal->Im[i] = -(i + 1);
    }
    TFFTAnalysis fft;
    fft.SetMPoint(&p);
    fft.SetDCDump(false);
    fft.SetZeroPadding(2);
    // Not ready before the call: InitPeakAnalysis is what prepares the blocks for single-frequency
    // evaluation.
    EXPECT_FALSE(fft.RealGoertzReady);
    fft.InitPeakAnalysis();
    EXPECT_TRUE(fft.RealGoertzReady);
    EXPECT_TRUE(fft.ComplexGoertzReady);
    // 8 complex samples padded by 2 give 16 lines and a 32-value interleaved block.
    EXPECT_EQ(fft.Spectrum.Length, 16);
    ASSERT_EQ(fft.ComplexWorkSignal.Length, 32);
    // The padding comes first, so index 0 holds 0 and sample 0 (1, -1) fills the last pair
    // unchanged, as mean removal is off and no window was set.
    EXPECT_EQ(fft.ComplexWorkSignal.Re[0], 0);
    EXPECT_EQ(fft.ComplexWorkSignal.Re[30], 1); // sample 0 lands last
    EXPECT_EQ(fft.ComplexWorkSignal.Re[31], -1);
}

// Which analyses ran shows in the marked peak: the samples change between
// the setters, and each analysis ends by marking the largest peak.
TEST(FFTAnalysis, AutoCalculateAndThePeakStep)
{
    auto p = MakePoint(32, 4, [](int i) { return std::sin(2 * Pi * 3 * i / 32); });
    auto tone = [&](int line) {
        for (int i = 0; i < 32; ++i)
            p->TimeSignal->Re[i] = std::sin(2 * Pi * line * i / 32);
    };
    TFFTAnalysis fft;
    fft.SetMPoint(p.get());
    fft.SetPeakTrace(TPeakTrace::ptLargest);
    auto marked = [&] {
        const TMarkList& marks = fft.Spectrum.MarkList();
        // The sample time is 4 s, so a mark's frequency times 4 is its line; -1 reports anything
        // other than exactly one mark.
        return marks.Count() == 1 ? marks[0].Frequency * 4 : -1.0;
    };
    fft.SetAutoCalculate(true);
    // With AutoCalculate on, a setter that changes a value analyses at once and leaves the
    // component clean.
    fft.SetWindow(TTimeWindow::wtHanning); // analyses
    EXPECT_EQ(marked(), 3);
    EXPECT_FALSE(fft.Dirty);
    tone(5);
    fft.SetSpectrumType(TSpectrumType::stPower); // analyses
    EXPECT_EQ(marked(), 5);
    EXPECT_NEAR(fft.Spectrum.Data[5], 1, 1e-6);
    tone(7);
    fft.SetSpectrumType(TSpectrumType::stPower); // unchanged: nothing
    EXPECT_EQ(marked(), 5);
    fft.SetLogarithmic(true); // rescales and refreshes the mark, no analysis
    EXPECT_EQ(marked(), 5);
    // The mark's amplitude is rescaled with the lines: a power of 1 is 0 dB.
    EXPECT_NEAR(fft.Spectrum.MarkList()[0].Amplitude, 0, 1e-9);
    fft.SetSidelobeAtt(40); // same value: only the analysis
    EXPECT_EQ(marked(), 7);
    fft.SetAutoCalculate(false);
    tone(9);
    // With AutoCalculate off the window change does not analyse and the mark stays at 7.
    fft.SetWindow(TTimeWindow::wtBlackman);
    EXPECT_EQ(marked(), 7);
}

TEST(FFTAnalysis, AssignCopiesTheSettings)
{
    auto p = MakePoint(64, 8, [](int i) { return std::sin(2 * Pi * 3 * i / 64); });
    TFFTAnalysis a;
    a.SetMPoint(p.get());
    a.SetWindow(TTimeWindow::wtKaiser);
    a.SetSidelobeAtt(70);
    a.SetSpectrumType(TSpectrumType::stRMS);
    a.SetLogSpan(TLogSpan::ls90);
    a.SetZeroPadding(2);
    a.SetTHDHarmonics(1);
    a.SetTraceInterval(150);
    TFFTAnalysis b;
    b.Assign(a);
    EXPECT_EQ(b.MPoint(), p.get());
    EXPECT_EQ(b.Window(), TTimeWindow::wtKaiser);
    EXPECT_EQ(b.SidelobeAtt(), 70);
    EXPECT_EQ(b.SpectrumType(), TSpectrumType::stRMS);
    EXPECT_EQ(b.LogSpanDB(), 90);
    EXPECT_EQ(b.ZeroPadding(), 2);
    // The value of 1 set on a reads back as 2 on b, and the trace interval of 150 reads back as
    // 100.
    EXPECT_EQ(b.THDHarmonics(), 2);
    EXPECT_EQ(b.TraceInterval(), 100);
    a.AnalyzeData();
    b.AnalyzeData();
    // Identical settings on the same point must give identical lines, compared exactly.
    for (int i = 0; i < a.Spectrum.Length; ++i)
        EXPECT_EQ(a.Spectrum.Data[i], b.Spectrum.Data[i]);
}

// Lines only: the same lines, extremes and average count as the whole
// analysis, bit for bit, for every window and the three line types; the
// Logarithmic setter afterwards gives what it gives after a whole analysis.
// What reads more than the lines (averaging, decibels, marks, a complex
// block) gets the whole analysis.
TEST(FFTAnalysis, LinesOnlyGiveTheWholeAnalysisLines)
{
    const int N = 512;
    std::mt19937 gen(5);
    std::normal_distribution<double> noise(0, 1);
    std::vector<double> x(N);
    for (int i = 0; i < N; ++i)
        x[size_t(i)] = 800 + 40 * std::sin(2 * Pi * 37.3 * i / N) + 10 * noise(gen);
    // Two points with the same samples keep the two analyses from sharing a block.
    auto whole = MakePoint(N, 256, [&](int i) { return x[size_t(i)]; });
    auto lines = MakePoint(N, 256, [&](int i) { return x[size_t(i)]; });
    // Every window from the first enum value up to wtKaiser is paired with each of the three line
    // types.
    for (int w = 0; w <= static_cast<int>(TTimeWindow::wtKaiser); ++w)
        for (const TSpectrumType type :
             {TSpectrumType::stAmplt, TSpectrumType::stRMS, TSpectrumType::stPower}) {
            SCOPED_TRACE(testing::Message() << "window " << w << ", type " << int(type));
            TFFTAnalysis a, b;
            Configure(a, *whole, static_cast<TTimeWindow>(w), type);
            Configure(b, *lines, static_cast<TTimeWindow>(w), type);
            b.SetLinesOnly(true);
            a.AnalyzeData();
            b.AnalyzeData();
            ASSERT_EQ(a.Spectrum.Length, b.Spectrum.Length);
            for (int k = 0; k < a.Spectrum.Length; ++k)
                ASSERT_EQ(a.Spectrum.Data[k], b.Spectrum.Data[k]) << k;
            EXPECT_EQ(a.Spectrum.Max, b.Spectrum.Max);
            EXPECT_EQ(a.Spectrum.Min, b.Spectrum.Min);
            EXPECT_EQ(a.Spectrum.AveragesDone, b.Spectrum.AveragesDone);
            EXPECT_EQ(a.Spectrum.FrequencySpan, b.Spectrum.FrequencySpan);
            // Switching to decibels after a lines-only analysis must rescale exactly as after a
            // whole one.
            a.SetLogarithmic(true);
            b.SetLogarithmic(true);
            for (int k = 0; k < a.Spectrum.Length; ++k)
                ASSERT_EQ(a.Spectrum.Data[k], b.Spectrum.Data[k]) << k;
        }

    // Asked for more than the lines: the phases are there.
    TFFTAnalysis fft;
    Configure(fft, *lines, TTimeWindow::wtHanning, TSpectrumType::stAmplt);
    fft.SetLinesOnly(true);
    fft.SetInterpolation(TInterpolation::itNone);
    // The first analysis sizes the spectrum, so ClearSpectrum in phaseAt37 clears every line it
    // will read.
    fft.AnalyzeData(); // the lines sized
    const auto phaseAt37 = [&] {
        ClearSpectrum(fft.Spectrum);
        fft.AnalyzeData();
        return fft.Spectrum.Phase[37];
    };
    EXPECT_EQ(phaseAt37(), 0) << "lines only: no phases";
    fft.Spectrum.MarkList().Add(TMarkRecord{37 / 256.0, 0, 0, 0, 0, 0});
    EXPECT_NE(phaseAt37(), 0) << "a mark reads the phases";
    fft.Spectrum.MarkList().Delete(0);
    // The mark is removed first, so only the average can be the reason the phases are computed.
    fft.SetAveraging(TAveraging::avInfiniteLinear);
    EXPECT_NE(phaseAt37(), 0) << "an average averages the phases";
}
