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

// The whole recording as the analysed range, bars scaled to its samples.
AnalysisInput WholeRecording(const TBeatSeries& b, int32_t segmentLength = 60)
{
    AnalysisInput in;
    in.beats = BeatSpansOf(b);
    in.rangeBeats = {0, b.BeatLast, b.BeatLast + 1};
    in.range.rangeStart = 0;
    in.range.rangeEnd = b.BeatTime[size_t(b.BeatLast)];
    in.range.selCount = int32_t(b.BeatTime[size_t(b.BeatLast)] / 0.5);
    in.segmentLength = segmentLength;
    return in;
}

void BM_Histogram(benchmark::State& state)
{
    const AnalysisInput in = WholeRecording(FullRecording());
    HistParams p;
    p.rriClassWidth = DefaultRRIClassWidth;
    p.bpClassWidth = DefaultBPClassWidth;
    p.rriAxisMin = 500;
    p.rriAxisMax = 1200;
    p.bpAxisMin = 10;
    p.bpAxisMax = 190;
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeHistogram(in, p));
    // The random PP has a few values of 0 or below: missing readings.
    state.counters["missingPP"] =
        double(in.beats.time.size() - in.ReadingCount(SeriesId::PP, 0, in.beats.time.size()));
}
BENCHMARK(BM_Histogram)->Unit(benchmark::kMillisecond);

void BM_Poincare(benchmark::State& state)
{
    const AnalysisInput in = WholeRecording(FullRecording());
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputePoincare(in, ScatParams{}));
}
BENCHMARK(BM_Poincare)->Unit(benchmark::kMillisecond);

void BM_Trend(benchmark::State& state)
{
    const AnalysisInput in = WholeRecording(FullRecording(), int32_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeTrend(in));
}
BENCHMARK(BM_Trend)->Arg(60)->Arg(1)->Unit(benchmark::kMillisecond);

// A redraw into the result of the last one: its per-segment storage is reused.
void BM_TrendReused(benchmark::State& state)
{
    const AnalysisInput in = WholeRecording(FullRecording(), int32_t(state.range(0)));
    TrendResult r;
    for (auto _ : state) {
        ComputeTrend(in, r);
        benchmark::DoNotOptimize(r.segment.data());
    }
}
BENCHMARK(BM_TrendReused)->Arg(60)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
