// One FFT-window analysis: 4096 real samples, Hanning window, power
// spectrum, mean removed. Goal: under 100 us per analysis once the
// transform length has been seen.
//
// The coefficients of every window at 131,072 points (a 24-h selection):
// an analysis with a new window or length computes them for each of the two
// channels, and the FFT window must open within 50 ms, so each should take
// a few milliseconds at most.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <numbers>

#include "signal/SignalAnalysis.h"
#include "signal/WindowFunction.h"

static void BM_RealAnalysis4096HanningPower(benchmark::State& state)
{
    const int n = 4096;
    qen::TSpectrumPoint point;
    point.SetLength(n);
    point.SetSampleTime(n * 0.5);
    for (int i = 0; i < n; ++i)
        point.TimeSignal->Re[i] =
            8 + std::sin(2 * std::numbers::pi * 0.1 * i * 0.5) + 0.3 * std::cos(0.37 * i);
    qen::TFFTAnalysis fft;
    fft.SetMPoint(&point);
    fft.SetWindow(qen::TTimeWindow::wtHanning);
    fft.SetSpectrumType(qen::TSpectrumType::stPower);
    fft.SetLogarithmic(false);
    fft.SetDCDump(true);
    fft.AnalyzeData(); // the first analysis of a length prepares the tables
    for (auto _ : state) {
        fft.AnalyzeData();
        benchmark::DoNotOptimize(fft.Spectrum.Data.data());
    }
}
BENCHMARK(BM_RealAnalysis4096HanningPower)->Unit(benchmark::kMicrosecond);

// Arg: the window's ordinal.
static void BM_WindowCoefficients131072(benchmark::State& state)
{
    static constexpr std::array<const char*, 12> names = {
        "Rectangular",    "Hanning",       "Hamming",        "FlatTop", "Bartlet",   "Blackman",
        "BlackmanHarris", "BlackmanExact", "CosineTappered", "Kaiser",  "Chebyshev", "Exponent",
    };
    const auto window = static_cast<qen::TTimeWindow>(state.range(0));
    qen::TWindowFunction wf; // 40 dB side-lobe attenuation
    for (auto _ : state) {
        wf.Compute(window, 131072, "bench");
        benchmark::DoNotOptimize(wf.Coefficients.Re.data());
    }
    state.SetLabel(names[static_cast<size_t>(state.range(0))]);
}
BENCHMARK(BM_WindowCoefficients131072)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);
