// Histogram, Poincare and trend computations over a full 175,001-beat
// recording (goal: under 20 ms each).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#include "base/FileIO.h"
#include "recording/ExampleRecording.h"
#include "recording/LoadPipeline.h"
#include "state/RangeSelection.h"
#include "statistics/mathpas.h"

#include "plots/HistCompute.h"
#include "plots/ScatCompute.h"
#include "state/CurrentInput.h"
#include "state/RecordingState.h"
#include "statistics/TrendCompute.h"

using namespace qen;

namespace
{

// Built on the first call only and kept for the process, so every benchmark shares one series and
// none of them times its making; every one of the MaxBeats slots is filled.
const TBeatSeries& FullRecording()
{
    static const std::unique_ptr<TBeatSeries> beats = [] {
        auto b = std::make_unique<TBeatSeries>();
        std::mt19937 gen(2026);
        std::normal_distribution<double> n(0, 1);
        double t = 0;
        for (int i = 0; i < MaxBeats; ++i) {
            // RRI in ms: 850 plus a slow sine of 80 ms amplitude, one cycle per about 3,142 beats
            // (2π·500), plus normal noise of SD 30; t gathers the beat times in seconds.
            const double rri = 850 + 80 * std::sin(i / 500.0) + 30 * n(gen);
            b->BeatTime[size_t(i)] = float(t);
            b->BeatRRI[size_t(i)] = float(rri);
            b->BeatSBP[size_t(i)] = float(125 + 10 * n(gen));
            b->BeatDBP[size_t(i)] = float(72 + 6 * n(gen));
            // MBP is a third of SBP plus two thirds of DBP: SBP 125 and DBP 72 give (125 + 144) /
            // 3 ≈ 89.67.
            b->BeatMBP[size_t(i)] = float((b->BeatSBP[size_t(i)] + 2 * b->BeatDBP[size_t(i)]) / 3);
            b->BeatPP[size_t(i)] = b->BeatSBP[size_t(i)] - b->BeatDBP[size_t(i)];
            t += rri / 1000;
        }
        // BeatLast is the index of the last beat, so the count is BeatLast + 1.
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
    // Covers beats 0 through BeatLast, BeatLast + 1 of them.
    in.rangeBeats = {0, b.BeatLast, b.BeatLast + 1};
    in.range.rangeStart = 0;
    in.range.rangeEnd = b.BeatTime[size_t(b.BeatLast)];
    // One sample per 0.5 s of the range: about 148,750 s of beats at a mean 850 ms gives some
    // 297,500.
    in.range.selCount = int32_t(b.BeatTime[size_t(b.BeatLast)] / 0.5);
    in.segmentLength = segmentLength;
    return in;
}

void BM_Histogram(benchmark::State& state)
{
    // The input is made before the loop, so only ComputeHistogram is timed.
    const AnalysisInput in = WholeRecording(FullRecording());
    HistParams p;
    p.rriClassWidth = DefaultRRIClassWidth;
    p.bpClassWidth = DefaultBPClassWidth;
    // Fixed axis limits, so the bin count does not follow the random data.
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
    // The segment length comes from the registered argument, 60 or 1.
    const AnalysisInput in = WholeRecording(FullRecording(), int32_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeTrend(in));
}
BENCHMARK(BM_Trend)->Arg(60)->Arg(1)->Unit(benchmark::kMillisecond);

// A redraw into the result of the last one: its per-segment storage is reused.
void BM_TrendReused(benchmark::State& state)
{
    const AnalysisInput in = WholeRecording(FullRecording(), int32_t(state.range(0)));
    // Made outside the loop: only the first iteration starts with an empty result.
    TrendResult r;
    for (auto _ : state) {
        ComputeTrend(in, r);
        benchmark::DoNotOptimize(r.segment.data());
    }
}
BENCHMARK(BM_TrendReused)->Arg(60)->Arg(1)->Unit(benchmark::kMillisecond);

// The generated 24-h recording of the window benchmarks (about 102,700
// beats; its PP has a few values of 0 or below), loaded through the
// pipeline: what the windows compute when they open, without the drawing.
const AnalysisInput& DayRecording()
{
    // Loaded once per process; the folder is named after the process id, so runs at the same time
    // do not share a file.
    static const AnalysisInput in = [] {
        namespace fs = std::filesystem;
        const fs::path dir =
            fs::temp_directory_path() / ("qen-analysis-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ExampleRecordingParams p;
        p.seed = 24;
        p.durationSeconds = 87000;
        p.meanRRI = 849;
        const std::string vor = (dir / "day.VOR").string();
        WriteFileAtomic(vor, FormatVorText(GenerateExampleRecording(p)));
        LoadRequest req;
        req.vorFileName = vor;
        LoadResult r = LoadRecording(req);
        std::error_code ec;
        // Removed before the result is checked, so a failed load leaves no folder behind.
        fs::remove_all(dir, ec);
        if (!r.ok) {
            std::fprintf(stderr, "%s\n", r.error.c_str());
            std::exit(1);
        }
        // Commit first, then set the segment length and the range: CurrentAnalysisInput reads the
        // state these calls leave.
        CommitRecording(r.recording);
        SegmentLength = 60;
        UnzoomRange();
        PublishRange({});
        return CurrentAnalysisInput();
    }();
    return in;
}

void BM_DayHistogram(benchmark::State& state)
{
    const AnalysisInput& in = DayRecording();
    // Unlike BM_Histogram, the class widths stay at the HistParams defaults.
    HistParams p;
    p.rriAxisMin = 500;
    p.rriAxisMax = 1200;
    p.bpAxisMin = 10;
    p.bpAxisMax = 190;
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeHistogram(in, p));
    // The counters are set after the loop; they are reported beside the timings.
    state.counters["beats"] = double(in.beats.time.size());
    state.counters["missingPP"] =
        double(in.beats.time.size() - in.ReadingCount(SeriesId::PP, 0, in.beats.time.size()));
}
BENCHMARK(BM_DayHistogram)->Unit(benchmark::kMillisecond);

void BM_DayPoincare(benchmark::State& state)
{
    const AnalysisInput& in = DayRecording();
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputePoincare(in, ScatParams{}));
}
BENCHMARK(BM_DayPoincare)->Unit(benchmark::kMillisecond);

void BM_DayTrend(benchmark::State& state)
{
    const AnalysisInput& in = DayRecording();
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeTrend(in));
}
BENCHMARK(BM_DayTrend)->Unit(benchmark::kMillisecond);

// As the Statistics and Segmented statistics windows compute: a fresh result.
void BM_DayStatistics(benchmark::State& state)
{
    // The shared day recording is loaded on the first call, before the loop, so its loading is
    // never timed.
    const AnalysisInput& in = DayRecording();
    for (auto _ : state)
        benchmark::DoNotOptimize(RangeStatistics(in));
}
BENCHMARK(BM_DayStatistics)->Unit(benchmark::kMillisecond);

} // namespace
