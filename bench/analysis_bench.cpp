// Histogram, Poincare and trend computations over a full 175,001-beat
// recording (goal: under 20 ms each).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "plots/HistCompute.h"
#include "plots/ScatCompute.h"
#include "statistics/TrendCompute.h"

using namespace qen;

namespace
{

const TBeatSeries& FullRecording()
{
    static const std::unique_ptr<TBeatSeries> beats = [] {
        auto b = std::make_unique<TBeatSeries>();
        std::mt19937 gen(2026);
        std::normal_distribution<double> n(0, 1);
        double t = 0;
        for (int i = 0; i < MaxBeats; ++i) {
            const double rri = 850 + 80 * std::sin(i / 500.0) + 30 * n(gen);
            b->BeatTime[size_t(i)] = float(t);
            b->BeatRRI[size_t(i)] = float(rri);
            b->BeatSBP[size_t(i)] = float(125 + 10 * n(gen));
            b->BeatDBP[size_t(i)] = float(72 + 6 * n(gen));
            b->BeatMBP[size_t(i)] = float((b->BeatSBP[size_t(i)] + 2 * b->BeatDBP[size_t(i)]) / 3);
            b->BeatPP[size_t(i)] = b->BeatSBP[size_t(i)] - b->BeatDBP[size_t(i)];
            t += rri / 1000;
        }
        b->BeatLast = MaxBeats - 1;
        return b;
    }();
    return *beats;
}

void BM_Histogram(benchmark::State& state)
{
    const TBeatSeries& b = FullRecording();
    HistParams p;
    p.FirstBeat = 0;
    p.LastBeat = b.BeatLast;
    p.SampleTotal = int32_t(b.BeatTime[size_t(b.BeatLast)] / 0.5);
    p.RRIClassWidth = DefaultRRIClassWidth;
    p.BPClassWidth = DefaultBPClassWidth;
    p.RRIAxisMin = 500;
    p.RRIAxisMax = 1200;
    p.BPAxisMin = 10;
    p.BPAxisMax = 190;
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeHistogram(b, p));
}
BENCHMARK(BM_Histogram)->Unit(benchmark::kMillisecond);

void BM_Poincare(benchmark::State& state)
{
    const TBeatSeries& b = FullRecording();
    ScatParams p;
    p.FirstBeat = 0;
    p.LastBeat = b.BeatLast;
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputePoincare(b, p));
}
BENCHMARK(BM_Poincare)->Unit(benchmark::kMillisecond);

void BM_Trend(benchmark::State& state)
{
    const TBeatSeries& b = FullRecording();
    TrendParams p;
    p.FirstBeat = 0;
    p.LastBeat = b.BeatLast;
    p.RangeStart = 0;
    p.RangeEnd = b.BeatTime[size_t(b.BeatLast)];
    p.SegmentLength = state.range(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeTrend(b, p));
}
BENCHMARK(BM_Trend)->Arg(60)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
