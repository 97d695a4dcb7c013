// The AR and FFT computations over the full selection of a generated 24-h
// recording (about 102,500 beats, 174,000 samples at 0.5 s; the QZ
// edition's 0.1 s fills the 175,000 samples its arrays hold). The windows
// must compute, fill and paint within 50 ms, so each computation should
// stay well below that.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "recording/ExampleRecording.h"
#include "recording/IHRdelf.h"
#include "recording/VorFile.h"
#include "signal/WindowFunction.h"
#include "spectra/ArSpectrum.h"
#include "spectra/FftSpectra.h"

namespace
{

using namespace qen;

struct Selection {
    std::vector<float> rri, sbp;
    double step = 0.5;
};

const Selection& Recording(double step)
{
    static const auto make = [](double s) {
        ExampleRecordingParams p;
        p.seed = 24;
        p.beatCount = 102500;
        p.meanRRI = 850;
        VorTable table;
        ParseVorText(FormatVorText(GenerateExampleRecording(p)), table);
        ResampledSet set;
        ResampleAllSeries(table, s, set, MaxResampled - 1);
        Selection sel;
        sel.step = s;
        sel.rri.assign(set.value[0].begin(), set.value[0].end());
        sel.sbp.assign(set.value[1].begin(), set.value[1].end());
        return sel;
    };
    static const Selection standard = make(0.5);
    static const Selection qz = make(0.1);
    return step == 0.5 ? standard : qz;
}

SpectralInput InputFor(const Selection& sel)
{
    SpectralInput in;
    in.RRI = sel.rri;
    in.BP = sel.sbp;
    in.SampleStep = sel.step;
    in.Edition = sel.step == 0.5 ? 0 : 1;
    in.Bands.BandEnabled = {true, true, true, true, true};
    in.Bands.BandMin = {0.0, 0.003, 0.04, 0.15, 0.4};
    in.Bands.BandMax = {0.003, 0.04, 0.15, 0.4, 0.5 / sel.step};
    in.NuLowLimit = 0.04;
    in.MeanRRI = 850;
    in.MeanBP = 120;
    return in;
}

// Args: model order, QZ edition (0/1).
void BM_ArSpectrum(benchmark::State& state)
{
    const Selection& sel = Recording(state.range(1) ? 0.1 : 0.5);
    ArParams p;
    p.Input = InputFor(sel);
    p.ModelOrder = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ArResult r = ComputeArSpectrum(p);
        benchmark::DoNotOptimize(r.RRI.BandPowerAbsTotal);
    }
    state.counters["samples"] = static_cast<double>(sel.rri.size());
    state.counters["ARPoints"] = ComputeArSpectrum(p).ARPoints;
}
BENCHMARK(BM_ArSpectrum)
    ->Args({10, 0})
    ->Args({100, 0})
    ->Args({10, 1})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond);

FftParams FftParamsFor(const benchmark::State& state)
{
    FftParams p;
    p.Input = InputFor(Recording(state.range(3) ? 0.1 : 0.5));
    p.FFTSpectrumType = 3;
    p.FFTWindowIndex = static_cast<int>(state.range(0));
    p.SmoothIndex = static_cast<int>(state.range(1));
    p.AreaSource = static_cast<int>(state.range(2));
    return p;
}

// A computation of an open window (its components keep the window
// function's coefficients). Args: window index, smoothing index, area
// source, QZ edition (0/1).
void BM_FftSpectra(benchmark::State& state)
{
    const FftParams p = FftParamsFor(state);
    FftSpectra spectra;
    spectra.Compute(p);
    for (auto _ : state) {
        FftResult r = spectra.Compute(p);
        benchmark::DoNotOptimize(r.RRI.BandPowerAbsTotal);
    }
    state.counters["FFTPoints"] = spectra.Compute(p).FFTPoints;
}
BENCHMARK(BM_FftSpectra)
    ->Args({1, 10, 0, 0})   // Hanning
    ->Args({11, 10, 0, 0})  // Kaiser
    ->Args({5, 1000, 1, 0}) // Blackman, areas of a wide smoothing
    ->Args({1, 10, 0, 1})
    ->Unit(benchmark::kMillisecond);

// The first computation with a window and length: new components, and the
// window function's coefficients computed too (another window computed in
// between, untimed, so that none is kept). Arg 0 is the combo index of
// every window (0 Rectangular, 1 Hanning, 2 Hamming, 3 Flat top,
// 4 Bartlett, 5 Blackman, 6 Exponent, 7 Blackman exact, 8 Blackman-Harris,
// 9 Chebyshev, 10 cosine tapered, 11 Kaiser).
void BM_FftSpectraFirst(benchmark::State& state)
{
    const FftParams p = FftParamsFor(state);
    for (auto _ : state) {
        state.PauseTiming();
        TWindowFunction other;
        other.Compute(TTimeWindow::wtBartlet, 8, "other");
        state.ResumeTiming();
        FftResult r = ComputeFftSpectra(p);
        benchmark::DoNotOptimize(r.RRI.BandPowerAbsTotal);
    }
}
BENCHMARK(BM_FftSpectraFirst)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 11, 1), {10}, {0}, {0}})
    ->Unit(benchmark::kMillisecond);

// The FFT window opened again: new components (their buffers allocated and
// cleared), the window function's coefficients those kept from the last
// computation. Args as BM_FftSpectra.
void BM_FftSpectraReopened(benchmark::State& state)
{
    const FftParams p = FftParamsFor(state);
    ComputeFftSpectra(p);
    for (auto _ : state) {
        FftResult r = ComputeFftSpectra(p);
        benchmark::DoNotOptimize(r.RRI.BandPowerAbsTotal);
    }
}
BENCHMARK(BM_FftSpectraReopened)
    ->Args({1, 10, 0, 0})  // Hanning
    ->Args({9, 10, 0, 0})  // Chebyshev
    ->Args({11, 10, 0, 0}) // Kaiser
    ->Unit(benchmark::kMillisecond);

} // namespace
