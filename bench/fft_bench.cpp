// One FFT-window analysis: 4096 real samples, Hanning window, power
// spectrum, mean removed. Goal: under 100 us per analysis once the
// transform length has been seen.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "signal/SignalAnalysis.h"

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
