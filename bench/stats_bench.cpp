// The Statistics and Segmented statistics windows compute everything when
// they open; a full recording must not make them wait (goal: under 10 ms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "state/CurrentInput.h"
#include "state/StatisticsState.h"
#include "state/Variable.h"
#include "statistics/mathpas.h"

namespace
{

// A full recording: 175,001 beats around 800 ms, about 39 hours.
void LoadFullRecording()
{
    using namespace qen;
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    std::mt19937 gen(1);
    std::normal_distribution<double> rr(800, 50), bp(0, 6);
    double t = 0;
    for (int i = 0; i < MaxBeats; ++i) {
        const double r = rr(gen);
        if (i > 0)
            t += r / 1000;
        BeatSeries.BeatTime[size_t(i)] = float(t);
        BeatSeries.BeatRRI[size_t(i)] = float(r);
        BeatSeries.BeatSBP[size_t(i)] = float(120 + bp(gen));
        BeatSeries.BeatMBP[size_t(i)] = float(92 + bp(gen));
        BeatSeries.BeatDBP[size_t(i)] = float(75 + bp(gen));
        BeatSeries.BeatPP[size_t(i)] =
            BeatSeries.BeatSBP[size_t(i)] - BeatSeries.BeatDBP[size_t(i)];
    }
    BeatSeries.BeatLast = MaxBeats - 1;
    Resampled.SampleStep = 0.5;
    Resampled.ResCount = int32_t(std::ceil(t / Resampled.SampleStep));
    TimeRange.RecordDuration = Resampled.ResCount * Resampled.SampleStep;
    TimeRange.RangeStart = 0;
    TimeRange.RangeEnd = TimeRange.RecordDuration;
    TimeRange.SelLastClipped = Resampled.ResCount - 1;
}

// What a statistics window does when it opens: the input, the computation
// into storage kept from the last one, and the publishing.
void BM_ComputeStatistics(benchmark::State& state)
{
    LoadFullRecording();
    qen::SegmentLength = int32_t(state.range(0));
    qen::StatisticsResult r;
    qen::StatisticsWorkspace ws;
    for (auto _ : state) {
        qen::RangeStatistics(qen::CurrentAnalysisInput(), r, ws);
        qen::PublishStatistics(r);
        benchmark::DoNotOptimize(r.segments.indices[qen::SeriesId::RRI].sdann);
    }
    state.counters["segments"] = double(r.segments.grid.count);
}
BENCHMARK(BM_ComputeStatistics)->Arg(60)->Arg(1)->Unit(benchmark::kMillisecond);

// The first computation of a window: no storage of an earlier one.
void BM_ComputeStatisticsFreshStorage(benchmark::State& state)
{
    LoadFullRecording();
    qen::SegmentLength = int32_t(state.range(0));
    for (auto _ : state) {
        qen::StatisticsResult r;
        qen::StatisticsWorkspace ws;
        qen::RangeStatistics(qen::CurrentAnalysisInput(), r, ws);
        qen::PublishStatistics(r);
        benchmark::DoNotOptimize(r.segments.indices[qen::SeriesId::RRI].sdann);
    }
}
BENCHMARK(BM_ComputeStatisticsFreshStorage)->Arg(60)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ComputeMedians(benchmark::State& state)
{
    LoadFullRecording();
    const qen::AnalysisInput in = qen::CurrentAnalysisInput();
    qen::StatisticsWorkspace ws;
    for (auto _ : state)
        benchmark::DoNotOptimize(qen::MediansOf(in, ws)[qen::SeriesId::RRI]);
}
BENCHMARK(BM_ComputeMedians)->Unit(benchmark::kMillisecond);

} // namespace
