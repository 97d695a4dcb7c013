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

#include "signal/SignalAnalysis.h"

using namespace qen;

namespace
{

constexpr double Pi = std::numbers::pi;

// Builds a real point of n samples spread over t seconds, taking each sample from f(i).
std::unique_ptr<TSpectrumPoint> MakePoint(int n, double t, const std::function<double(int)>& f)
{
    auto p = std::make_unique<TSpectrumPoint>();
    p->SetLength(n);
    p->SetSampleTime(t);
    for (int i = 0; i < n; ++i)
        p->TimeSignal->Re[i] = f(i);
    return p;
}

// A complex point of n samples over t seconds: (re, im) = f(i).
std::unique_ptr<TSpectrumPoint> MakeComplexPoint(int n, double t,
                                                 const std::function<std::complex<double>(int)>& f)
{
    auto p = std::make_unique<TSpectrumPoint>();
    p->SetComplex(true);
    p->SetLength(n);
    p->SetSampleTime(t);
    // f is called twice per sample, once for each part, so it must give the same value each time.
    for (int i = 0; i < n; ++i) {
        p->TimeSignal->Re[i] = f(i).real();
        p->TimeSignal->Im[i] = f(i).imag();
    }
    return p;
}

// The result spectrum of fft set to the given lines, one line per hertz.
void SetLines(TFFTAnalysis& fft, const std::vector<double>& lines)
{
    TSpectrum& s = fft.Spectrum;
    s.SetLength(static_cast<int>(lines.size()));
    s.SetSampleTime(1.0);
    for (size_t i = 0; i < lines.size(); ++i) {
        s.Data[i] = lines[i];
        s.Phase[i] = 10.0 * i;
    }
}

// The distance between two angles in degrees around the circle, so 350 and 10 are 20 apart.
double PhaseDistance(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360 - d);
}

TMarkRecord Mark(double frequency, double amplitude)
{
    TMarkRecord m;
    m.Frequency = frequency;
    m.Amplitude = amplitude;
    return m;
}

} // namespace

// A sine between two lines, rectangular window: the methods that evaluate
// the block (numeric, Quinn) and Jain's line ratio find it.
TEST(PeakSearch, SineBetweenLinesIsLocatedByTheInterpolators)
{
    const int N = 256;
    const double line = 64.3, A = 2.0;
    auto p = MakePoint(N, N, [&](int i) { return A * std::sin(2 * Pi * line * i / N + 0.7); });
    struct Case {
        TInterpolation method;
        double tolerance; // lines
    };
    const Case cases[] = {
        {TInterpolation::itNumeric, 5e-3},
        {TInterpolation::itQuinnFirst, 5e-3},
        {TInterpolation::itQuinnSecond, 5e-3},
        {TInterpolation::itJain, 5e-3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method));
        TFFTAnalysis fft;
        fft.SetMPoint(p.get());
        fft.SetInterpolation(c.method);
        fft.AnalyzeData();
        const double ls = fft.Spectrum.LineSpacing;
        ASSERT_DOUBLE_EQ(ls, 1.0 / N);
        // From either side of the peak; the numeric search climbs from
        // where it starts, so it starts on the main lobe.
        const std::vector<double> starts = c.method == TInterpolation::itNumeric
                                               ? std::vector<double>{64.0}
                                               : std::vector<double>{62.0, 64.0, 66.0};
        // Starting two lines on either side checks that each method reaches the same fractional
        // peak from both slopes.
        for (double start : starts) {
            const double f = fft.PeakApproximate(start * ls);
            EXPECT_NEAR(f / ls, line, c.tolerance) << start;
        }
        // The amplitude is only checked for the methods that evaluate the block.
        if (c.method != TInterpolation::itJain && c.method != TInterpolation::itQuadratic &&
            c.method != TInterpolation::itBarycentric) {
            // Evaluated at the peak, the amplitude and phase are the sine's.
            const double f = fft.PeakApproximate(64 * ls);
            EXPECT_NEAR(fft.Amplt(f), A, 0.02 * A);
        }
    }
    // Three-line fits of the magnitude are coarse for this window: they
    // only move towards the peak.
    for (TInterpolation method : {TInterpolation::itQuadratic, TInterpolation::itBarycentric}) {
        SCOPED_TRACE(static_cast<int>(method));
        TFFTAnalysis fft;
        fft.SetMPoint(p.get());
        fft.SetInterpolation(method);
        fft.AnalyzeData();
        const double f = fft.PeakApproximate(63.0 / N) * N;
        EXPECT_GT(f, 64);
        EXPECT_LT(f, line);
    }
    // Without interpolation the peak moves to its line.
    TFFTAnalysis fft;
    fft.SetMPoint(p.get());
    fft.AnalyzeData();
    EXPECT_DOUBLE_EQ(fft.PeakApproximate(61.0 / N) * N, 64);
}

// An interpolated value at a line equals the line itself, whatever the
// type, scale factor, integration, padding and decibel scale: marks read
// the same numbers as the spectrum shows.
TEST(PeakSearch, EvaluatedValuesEqualTheLinesTheyLieOn)
{
    const int N = 128, k = 20;
    auto p = MakePoint(N, 64.0, [&](int i) {
        return 1.5 * std::sin(2 * Pi * k * i / N + 0.4) + 0.3 * std::cos(2 * Pi * 41 * i / N) + 0.2;
    });
    struct Case {
        TSpectrumType type;
        TIntegration integration;
        bool logarithmic;
        TLogType logType;
        double scaleFactor;
        int padding;
    };
    const Case cases[] = {
        {TSpectrumType::stAmplt, TIntegration::inNone, false, TLogType::ltAbsolute, 1, 1},
        {TSpectrumType::stAmplt, TIntegration::inNone, false, TLogType::ltAbsolute, 2.5, 2},
        {TSpectrumType::stRMS, TIntegration::inOnce, false, TLogType::ltAbsolute, 2.5, 1},
        {TSpectrumType::stPower, TIntegration::inNone, false, TLogType::ltAbsolute, 1, 1},
        {TSpectrumType::stPower, TIntegration::inTwice, false, TLogType::ltAbsolute, 3, 4},
        {TSpectrumType::stAmplt, TIntegration::diffTwice, false, TLogType::ltAbsolute, 1, 1},
        {TSpectrumType::stAmplt, TIntegration::inNone, true, TLogType::ltAbsolute, 1, 1},
        {TSpectrumType::stRMS, TIntegration::diffOnce, true, TLogType::ltRelative, 2, 1},
        {TSpectrumType::stPower, TIntegration::inNone, true, TLogType::ltAbsolute, 1, 1},
        {TSpectrumType::stPower, TIntegration::inOnce, true, TLogType::ltRelative, 0.5, 2},
    };
    for (size_t ci = 0; ci < std::size(cases); ++ci) {
        const Case& c = cases[ci];
        SCOPED_TRACE(ci);
        TFFTAnalysis fft;
        fft.SetMPoint(p.get());
        fft.SetWindow(TTimeWindow::wtHanning);
        fft.SetSpectrumType(c.type);
        fft.SetIntegration(c.integration);
        fft.SetLogType(c.logType);
        fft.SetLogarithmic(c.logarithmic);
        fft.SetScaleFactor(c.scaleFactor);
        fft.SetZeroPadding(c.padding);
        fft.AnalyzeData();
        const double ls = fft.Spectrum.LineSpacing;
        for (int line : {k * c.padding, 41 * c.padding, 3}) {
            SCOPED_TRACE(line);
            const double f = line * ls;
            // itNone reads the line directly and gives the reference that the quadratic evaluation
            // at the same frequency must reproduce.
            fft.SetInterpolation(TInterpolation::itNone);
            const double lineValue = fft.Amplt(f);
            const double linePhase = fft.Phase(f);
            EXPECT_EQ(lineValue, fft.Spectrum.Data[line]);
            fft.SetInterpolation(TInterpolation::itQuadratic);
            const double evaluated = fft.Amplt(f);
            // Power lines are squared in single precision.
            const double tolerance = c.logarithmic ? 1e-6 : 1e-6 * std::abs(lineValue) + 1e-12;
            EXPECT_NEAR(evaluated, lineValue, tolerance);
            // The phase is compared only where the line is not nearly zero and the scale is
            // linear.
            if (std::abs(lineValue) > 1e-6 && !c.logarithmic) {
                EXPECT_LT(PhaseDistance(fft.Phase(f), linePhase), 1e-6);
            }
        }
    }
}

// Complex data: lines above half the sampling rate are reached, values and
// phases agree with the lines, and a peak between lines is found.
TEST(PeakSearch, ComplexDataIsEvaluatedAtTheRightFrequency)
{
    const int N = 128;
    // tone gives a complex exponential at a line that may be fractional, with sample time 2 s over
    // N samples.
    auto tone = [&](double line, double a, double phase) {
        return [=](int i) { return std::polar(a, 2 * Pi * line * i / N + phase); };
    };
    for (double line : {20.0, 100.0}) {
        SCOPED_TRACE(line);
        auto p = MakeComplexPoint(N, 2.0, tone(line, 1.25, 0.3));
        TFFTAnalysis fft;
        fft.SetMPoint(p.get());
        fft.SetDCDump(false);
        fft.AnalyzeData();
        ASSERT_EQ(fft.Spectrum.Length, N);
        const int k = static_cast<int>(line);
        EXPECT_NEAR(fft.Spectrum.Data[k], 1.25, 1e-12);
        const double f = k * fft.Spectrum.LineSpacing;
        fft.SetInterpolation(TInterpolation::itQuinnSecond);
        EXPECT_NEAR(fft.Amplt(f), 1.25, 1e-9);
        EXPECT_LT(PhaseDistance(fft.Phase(f), fft.Spectrum.Phase[k]), 1e-6);
    }
    // Between lines, on either side of half the sampling rate.
    for (double line : {40.3, 100.6}) {
        SCOPED_TRACE(line);
        auto p = MakeComplexPoint(N, 2.0, tone(line, 0.5, 1.0));
        TFFTAnalysis fft;
        fft.SetMPoint(p.get());
        fft.SetDCDump(false);
        fft.SetInterpolation(TInterpolation::itQuinnSecond);
        fft.SetPeakTrace(TPeakTrace::ptLargest);
        fft.AnalyzeData();
        const TMarkList& marks = fft.Spectrum.MarkList();
        // The single tone must leave exactly one mark, at its fractional line and with its
        // amplitude.
        ASSERT_EQ(marks.Count(), 1);
        EXPECT_NEAR(marks[0].Frequency / fft.Spectrum.LineSpacing, line, 1e-3);
        EXPECT_NEAR(marks[0].Amplitude, 0.5, 1e-3);
    }
    // Two tones: each leaks into the other's lines.
    auto p = MakeComplexPoint(
        N, 2.0, [&](int i) { return tone(40.3, 1.0, 0.0)(i) + tone(100.6, 0.5, 1.0)(i); });
    TFFTAnalysis fft;
    fft.SetMPoint(p.get());
    fft.SetDCDump(false);
    fft.SetInterpolation(TInterpolation::itQuinnSecond);
    fft.SetPeakTrace(TPeakTrace::ptLargest);
    fft.SetLargestPeaks(2);
    fft.AnalyzeData();
    const TMarkList& marks = fft.Spectrum.MarkList();
    ASSERT_EQ(marks.Count(), 2);
    const double ls = fft.Spectrum.LineSpacing;
    // Smallest first.
    EXPECT_NEAR(marks[0].Frequency / ls, 100.6, 0.02);
    EXPECT_NEAR(marks[1].Frequency / ls, 40.3, 0.02);
}

TEST(PeakSearch, ThreeLineInterpolators)
{
    struct Case {
        TInterpolation method;
        double a, b, c;
        double expected; // in lines; the peak line is 2
    };
    const Case cases[] = {
        {TInterpolation::itBarycentric, 1, 2, 1, 2},
        {TInterpolation::itBarycentric, 0, 1, 1, 2.5},
        {TInterpolation::itQuadratic, 0, 1, 1, 2.5},
        {TInterpolation::itQuadratic, 1, 4, 3, 2.25},
        {TInterpolation::itJain, 1, 4, 2, 2 + 1.0 / 3},
        {TInterpolation::itJain, 2, 4, 1, 1 + 2.0 / 3},
        {TInterpolation::itNone, 1, 4, 3, 2},
        // Degenerate values divide by zero; the peak stays on its line.
        {TInterpolation::itQuadratic, 1, 1, 1, 2},
        {TInterpolation::itBarycentric, -2, 1, 1, 2},
        {TInterpolation::itJain, -1, 0, -1, 2},
        {TInterpolation::itJain, -2, 1, -1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.method) << ": " << c.a << ", " << c.b << ", " << c.c);
        TFFTAnalysis fft;
        SetLines(fft, {-10, c.a, c.b, c.c, -10});
        fft.SetInterpolation(c.method);
        EXPECT_DOUBLE_EQ(fft.PeakApproximate(2.0), c.expected);
    }
}

TEST(PeakSearch, LocalMaximumStaysInsideTheSpectrum)
{
    TFFTAnalysis fft;
    SetLines(fft, {9, 1, 2, 3, 4, 5, 6, 7});
    fft.SetInterpolation(TInterpolation::itNone);
    // Climbs the slope, but never onto the last line or line 0.
    EXPECT_EQ(fft.PeakApproximate(2.0), 6);
    EXPECT_EQ(fft.PeakApproximate(50.0), 6);
    EXPECT_EQ(fft.PeakApproximate(-5.0), 6);
    SetLines(fft, {1, 2});
    // With only two lines there is no inner line, and the result is 0.
    EXPECT_EQ(fft.PeakApproximate(1.0), 0);
    SetLines(fft, {});
    // An empty spectrum returns the starting frequency unchanged and reads an amplitude of 0.
    EXPECT_EQ(fft.PeakApproximate(1.0), 1.0);
    EXPECT_EQ(fft.Amplt(1.0), 0);
}

TEST(PeakSearch, FindPeakSearchesTheTraceInterval)
{
    // 50 lines over 1 s: a span of 50 Hz.
    std::vector<double> lines(50, 0.0);
    lines[0] = 7;
    lines[20] = 5;
    lines[24] = 9;
    lines[49] = 8;
    struct Case {
        // Over the 50 Hz span, 10 percent is 5 Hz, that is 2.5 Hz on either side of the start,
        // rounded to whole lines.
        double interval; // percent of the span
        double from;
        double expected;
    };
    const Case cases[] = {
        {10, 20, 20},    // 17.5..22.5 rounds to 18..22
        {10, 21, 24},    // 18.5..23.5 rounds to 18..24
        {10, 22.4, 24},  //
        {10, 1, 0},      // limited below
        {10, 48.5, 49},  // limited above
        {0, 21.7, 21.7}, // no interval: unchanged
        {100, 30, 24},   // the whole span around it
        {10, 200, 49},   // far beyond: the last line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << " from " << c.from);
        TFFTAnalysis fft;
        SetLines(fft, lines);
        fft.SetTraceInterval(c.interval);
        double f = c.from;
        // FindPeak moves f in place to the largest line in the interval.
        fft.FindPeak(f);
        EXPECT_DOUBLE_EQ(f, c.expected);
    }
}

TEST(PeakSearch, FindLargestPeaks)
{
    struct Case {
        const char* name;
        std::vector<double> lines;
        int largest;
        std::vector<double> frequencies; // in list order
    };
    const Case cases[] = {
        {"two largest, smallest first", {0, 3, 1, 5, 2, 4, 0}, 2, {5, 3}},
        {"plateau marks its last line", {0, 3, 3, 1}, 1, {2}},
        {"more asked than found", {0, 3, 1, 5, 2, 4, 0}, 10, {1, 5, 3}},
        {"ties keep the higher lines", {0, 4, 0, 4, 0, 4, 0}, 2, {3, 5}},
        {"none asked", {0, 3, 1, 5, 2}, 0, {}},
        {"edges are no peaks", {9, 1, 2, 3, 9}, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFFTAnalysis fft;
        SetLines(fft, c.lines);
        fft.Spectrum.MarkList().Add(Mark(1, 1)); // cleared first
        fft.SetLargestPeaks(c.largest);
        fft.FindLargestPeaks();
        const TMarkList& marks = fft.Spectrum.MarkList();
        ASSERT_EQ(marks.Count(), static_cast<int>(c.frequencies.size()));
        for (int i = 0; i < marks.Count(); ++i) {
            EXPECT_EQ(marks[i].Frequency, c.frequencies[i]);
            // Amplitude and phase come from the marked line, so the phase is 10 times the
            // frequency, as SetLines set it.
            EXPECT_EQ(marks[i].Amplitude, c.lines[static_cast<size_t>(c.frequencies[i])]);
            EXPECT_EQ(marks[i].Phase, 10 * c.frequencies[i]);
        }
    }

    // Against sorting every candidate and dropping the smallest, on a noisy
    // spectrum with repeated values.
    std::mt19937 rng(32);
    std::uniform_int_distribution<int> value(0, 40);
    std::vector<double> lines(4096);
    for (auto& v : lines)
        v = value(rng);
    std::vector<std::pair<double, int>> candidates;
    // The reference uses the same peak rule, lines[j-1] <= lines[j] > lines[j+1], and skips both
    // edge lines.
    for (int j = 1; j + 1 < 4096; ++j)
        if (lines[j - 1] <= lines[j] && lines[j] > lines[j + 1])
            candidates.push_back({lines[j], j});
    // A stable sort by value keeps equal values in line order, so the last entries reproduce the
    // rule that ties favour higher lines.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int largest : {1, 10, 57}) {
        SCOPED_TRACE(largest);
        TFFTAnalysis fft;
        SetLines(fft, lines);
        fft.SetLargestPeaks(largest);
        fft.FindLargestPeaks();
        const TMarkList& marks = fft.Spectrum.MarkList();
        ASSERT_EQ(marks.Count(), largest);
        // The list must equal the tail of the sorted candidates, smallest first.
        const size_t first = candidates.size() - largest;
        for (int i = 0; i < largest; ++i)
            EXPECT_EQ(marks[i].Frequency, candidates[first + i].second) << i;
    }
}

TEST(PeakSearch, GoertzelNeedsAnAnalysisFirst)
{
    auto p = MakePoint(64, 8, [](int i) { return std::sin(2 * Pi * 5 * i / 64); });
    TFFTAnalysis fft;
    fft.SetMPoint(p.get());
    // With an interpolation that evaluates the block, Complex, Amplt and Phase throw
    // ENotInitialized until an analysis or InitPeakAnalysis has prepared that block.
    fft.SetInterpolation(TInterpolation::itQuinnFirst);
    DCplx x;
    try {
        fft.Complex(x, 1.0);
        FAIL() << "no error";
    } catch (const ENotInitialized& e) {
        EXPECT_STREQ(e.what(), "Goertz not initalized!");
    }
    EXPECT_THROW(fft.Amplt(1.0), ENotInitialized);
    EXPECT_THROW(fft.Phase(1.0), ENotInitialized);
    // A mark added before the first analysis: the peak step needs it too.
    fft.Spectrum.MarkList().Add(Mark(5.0 / 8, 0));
    // With a mark present, switching to decibels recomputes the marks, and that step needs the
    // prepared block too.
    EXPECT_THROW(fft.SetLogarithmic(true), ENotInitialized);

    // InitPeakAnalysis prepares the same block an analysis transforms.
    fft.InitPeakAnalysis();
    fft.SetLogarithmic(false);
    DCplx prepared;
    fft.Complex(prepared, 5.0 / 8);
    fft.AnalyzeData();
    DCplx analysed;
    fft.Complex(analysed, 5.0 / 8);
    EXPECT_DOUBLE_EQ(prepared.re, analysed.re);
    EXPECT_DOUBLE_EQ(prepared.im, analysed.im);
    EXPECT_NEAR(std::hypot(analysed.re, analysed.im), 32, 1e-9); // N/2 for a unit sine
    // After the analysis the mark holds the unit sine's amplitude, 1.
    EXPECT_NEAR(fft.Spectrum.MarkList()[0].Amplitude, 1, 1e-9);
}

TEST(PeakSearch, MarksFollowTheirPeaks)
{
    const int N = 256;
    double line = 30;
    auto p = MakePoint(N, N, [&](int i) { return std::sin(2 * Pi * line * i / N); });
    TFFTAnalysis fft;
    fft.SetMPoint(p.get());
    fft.SetInterpolation(TInterpolation::itQuinnSecond);
    fft.SetPeakTrace(TPeakTrace::ptCurrent);
    fft.SetTraceInterval(5); // +-3.2 lines of the 128-line span
    const double ls = 1.0 / N;
    for (int l = 0; l < 3; ++l)
        fft.Spectrum.List(l).Add(Mark(30 * ls, 0));
    fft.Spectrum.SelectMarkList(1);

    // 31.6 lies 1.6 lines from the old marks, inside the 3.2-line trace interval, with the
    // amplitude lowered to 0.8.
    line = 31.6;
    for (int i = 0; i < N; ++i)
        p->TimeSignal->Re[i] = 0.8 * std::sin(2 * Pi * line * i / N);
    fft.AnalyzeData();
    for (int l = 0; l < 3; ++l) {
        SCOPED_TRACE(l);
        const TMarkRecord m = fft.Spectrum.List(l)[0];
        EXPECT_NEAR(m.Frequency / ls, 31.6, 5e-3);
        EXPECT_NEAR(m.Amplitude, 0.8, 0.02);
    }
    EXPECT_EQ(fft.Spectrum.MarkListIndex(), 1);
}

TEST(PeakSearch, DecibelScaleRefreshesTheMarks)
{
    const int N = 256;
    auto p = MakePoint(N, N, [&](int i) {
        return std::sin(2 * Pi * 20 * i / N) + 0.01 * std::sin(2 * Pi * 50 * i / N);
    });
    for (TSpectrumType type : {TSpectrumType::stAmplt, TSpectrumType::stPower}) {
        SCOPED_TRACE(static_cast<int>(type));
        TFFTAnalysis fft;
        fft.SetMPoint(p.get());
        fft.SetSpectrumType(type);
        fft.SetPeakTrace(TPeakTrace::ptLargest);
        fft.SetLargestPeaks(2);
        fft.AnalyzeData();
        ASSERT_EQ(fft.Spectrum.MarkList().Count(), 2);
        // Switching to decibels after the analysis converts the existing marks and lines together,
        // with 0 dB at the fundamental. For power, the ratio 1e-4 gives 10 log10(1e-4) = -40 dB,
        // the same as the amplitude's 20 log10(0.01).
        fft.SetLogarithmic(true);
        const TMarkList& marks = fft.Spectrum.MarkList();
        // The harmonic lies 40 dB below the fundamental in both types.
        EXPECT_NEAR(marks[0].Amplitude, -40, 1e-4);
        EXPECT_NEAR(marks[1].Amplitude, 0, 1e-9);
        EXPECT_EQ(marks[0].Amplitude, fft.Spectrum.Data[50]);
        // Switching back restores the linear amplitude of 1.
        fft.SetLogarithmic(false);
        EXPECT_NEAR(marks[1].Amplitude, 1, 1e-6);
    }
}

TEST(PeakSearch, PeakWidthFollowsTheWindowsAttenuation)
{
    struct Case {
        TTimeWindow window;
        double attenuation;
        int width;
    };
    const Case cases[] = {
        {TTimeWindow::wtHanning, 250, 6},    {TTimeWindow::wtKaiser, 40, 6},
        {TTimeWindow::wtKaiser, 55, 6},      {TTimeWindow::wtKaiser, 55.5, 8},
        {TTimeWindow::wtKaiser, 100, 9},     {TTimeWindow::wtKaiser, 100.5, 10},
        {TTimeWindow::wtChebyshev, 120, 12}, {TTimeWindow::wtChebyshev, 200, 19},
        {TTimeWindow::wtKaiser, 231, 23},    {TTimeWindow::wtRectangular, 100, 6},
    };
    auto p = MakePoint(64, 8, [](int i) { return std::sin(2 * Pi * 5 * i / 64); });
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.window) << " " << c.attenuation);
        TFFTAnalysis fft;
        fft.SetMPoint(p.get());
        fft.SetWindow(c.window);
        fft.SetSidelobeAtt(c.attenuation);
        fft.AnalyzeData();
        EXPECT_EQ(fft.Spectrum.PeakWidth, c.width);
    }
}

// A fundamental with two harmonics: the analysis marks them and measures
// the distortion.
TEST(PeakSearch, AnalysisMeasuresTheDistortionOfASignal)
{
    const int N = 1024;
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0, 1e-4);
    auto p = MakePoint(N, N, [&](int i) {
        const double t = 2 * Pi * i / N;
        return std::sin(16 * t) + 0.1 * std::sin(32 * t + 1) + 0.05 * std::sin(48 * t + 2) +
               noise(rng);
    });
    TFFTAnalysis fft;
    fft.SetMPoint(p.get());
    fft.SetWindow(TTimeWindow::wtHanning);
    fft.SetPeakTrace(TPeakTrace::ptLargest);
    fft.SetLargestPeaks(3);
    fft.SetTHD(true);
    fft.SetTHDNoise(true);
    fft.SetSNR(true);
    fft.SetSINAD(true);
    fft.SetSFDR(true);
    fft.SetNF(true);
    fft.AnalyzeData();
    const TSpectrum& s = fft.Spectrum;
    ASSERT_EQ(s.MarkList().Count(), 3);
    // The harmonics at 0.1 and 0.05 against a unit fundamental give sqrt(0.01 + 0.0025) ≈ 0.1118,
    // that is 11.18 percent.
    EXPECT_NEAR(s.THDValue, 100 * std::sqrt(0.01 + 0.0025), 0.01);
    EXPECT_NEAR(s.THDNoiseValue, s.THDValue, 0.05);
    EXPECT_GT(s.THDNoiseValue, s.THDValue);
    // The largest spur is 0.1 of the fundamental, so it lies 20 dB below.
    EXPECT_NEAR(s.SFDRValue, 20, 0.01);
    // Noise of 1e-4 per sample against unit amplitudes: far above 40 dB.
    EXPECT_GT(s.SNRValue, 60);
    // SINAD here is -20 log10(0.1118), about 19.03 dB, since the noise adds little to the
    // distortion.
    EXPECT_NEAR(s.SINADValue, -20 * std::log10(std::sqrt(0.01 + 0.0025)), 0.05);
    EXPECT_LT(s.NoiseFloorValue, -60);
    // The last measure leaves the marks sorted by amplitude.
    EXPECT_NEAR(s.MarkList()[0].Frequency * N, 48, 1e-9);
    EXPECT_NEAR(s.MarkList()[2].Frequency * N, 16, 1e-9);
}

TEST(PeakSearch, FilterPeaksRemovesTheMarkedSines)
{
    const int N = 512;
    // A sample time of 2N gives tones at 10.4 and 30.25 lines, both between lines.
    auto p = MakePoint(N, 2.0 * N, [&](int i) {
        return 1.0 * std::sin(2 * Pi * 10.4 * i / N + 0.3) +
               0.5 * std::sin(2 * Pi * 30.25 * i / N + 2);
    });
    TFFTAnalysis fft;
    fft.SetMPoint(p.get());
    fft.SetWindow(TTimeWindow::wtKaiser);
    fft.SetSidelobeAtt(120);
    fft.SetInterpolation(TInterpolation::itNumeric);
    fft.SetPeakTrace(TPeakTrace::ptLargest);
    fft.SetLargestPeaks(2);
    fft.SetSpectrumType(TSpectrumType::stPower);
    fft.AnalyzeData();
    fft.SetLogarithmic(true);
    fft.SetIntegration(TIntegration::inOnce);
    ASSERT_EQ(fft.Spectrum.MarkList().Count(), 2);

    // Only indices 0 and 1 are valid for two marks, so -1 and 2 both throw with this message.
    for (int bad : {-1, 2}) {
        try {
            fft.FilterPeak(bad);
            FAIL() << bad;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Mark index out of range!");
        }
    }

    fft.SetPeakTrace(TPeakTrace::ptNone);
    // The marked sines are subtracted from the point's own time signal, which must be left with
    // almost nothing.
    fft.FilterPeaks();
    double residual = 0;
    for (int i = 0; i < N; ++i)
        residual = std::max(residual, std::abs(p->TimeSignal->Re[i]));
    EXPECT_LT(residual, 1e-3);
    // The settings the removal works without come back.
    EXPECT_TRUE(fft.Logarithmic());
    EXPECT_EQ(fft.SpectrumType(), TSpectrumType::stPower);
    EXPECT_EQ(fft.Integration(), TIntegration::inOnce);
}

TEST(PeakSearch, FilterPeakOnAComplexPoint)
{
    const int N = 128;
    auto p = MakeComplexPoint(N, 1.0,
                              [&](int i) { return std::polar(0.7, 2 * Pi * 12.3 * i / N + 1.1); });
    TFFTAnalysis fft;
    fft.SetMPoint(p.get());
    fft.SetDCDump(false);
    fft.SetWindow(TTimeWindow::wtKaiser);
    fft.SetSidelobeAtt(120);
    fft.SetInterpolation(TInterpolation::itNumeric);
    fft.SetPeakTrace(TPeakTrace::ptLargest);
    fft.AnalyzeData();
    // On a complex point, the marked exponential is removed from both the real and the imaginary
    // samples.
    fft.FilterPeak(0);
    for (int i = 0; i < N; ++i) {
        EXPECT_NEAR(p->TimeSignal->Re[i], 0, 1e-3) << i;
        EXPECT_NEAR(p->TimeSignal->Im[i], 0, 1e-3) << i;
    }
}
