// Peak search and distortion measures on a 4096-line spectrum: the ten
// largest peaks marked and all six measures computed, as the last step of
// an analysis. Goal: under 50 us.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>

#include "signal/SignalAnalysis.h"

namespace
{

// A fundamental with nine harmonics in noise: 8192 samples, 4096 lines.
void Prepare(qen::TSpectrumPoint& point, qen::TFFTAnalysis& fft, qen::TInterpolation method)
{
    const int n = 8192;
    point.SetLength(n);
    point.SetSampleTime(n / 100.0);
    std::mt19937 rng(105);
    std::normal_distribution<double> noise(0, 1e-3);
    for (int i = 0; i < n; ++i) {
        double v = noise(rng);
        for (int h = 1; h <= 10; ++h)
            v += std::sin(2 * std::numbers::pi * 3.7 * h * i / 100.0 + h) / (h * h);
        point.TimeSignal->Re[i] = v;
    }
    fft.SetMPoint(&point);
    fft.SetWindow(qen::TTimeWindow::wtHanning);
    fft.SetPeakTrace(qen::TPeakTrace::ptLargest);
    fft.SetLargestPeaks(10);
    fft.SetInterpolation(method);
    fft.SetTHD(true);
    fft.SetTHDNoise(true);
    fft.SetSNR(true);
    fft.SetSINAD(true);
    fft.SetSFDR(true);
    fft.SetNF(true);
    fft.AnalyzeData();
}

void BM_PeaksAndMeasures4096Lines(benchmark::State& state)
{
    qen::TSpectrumPoint point;
    qen::TFFTAnalysis fft;
    Prepare(point, fft, static_cast<qen::TInterpolation>(state.range(0)));
    for (auto _ : state) {
        fft.AnalyzePeaks();
        benchmark::DoNotOptimize(fft.Spectrum.THDValue);
    }
}
// Marks read from the lines: the goal applies here.
BENCHMARK(BM_PeaksAndMeasures4096Lines)
    ->Arg(static_cast<int>(qen::TInterpolation::itNone))
    ->Unit(benchmark::kMicrosecond);
// For comparison: with interpolation every mark's value and phase, and
// Quinn's neighbours, are evaluated over the whole 8192-sample block.
BENCHMARK(BM_PeaksAndMeasures4096Lines)
    ->Arg(static_cast<int>(qen::TInterpolation::itQuadratic))
    ->Arg(static_cast<int>(qen::TInterpolation::itQuinnSecond))
    ->Unit(benchmark::kMicrosecond);

} // namespace
