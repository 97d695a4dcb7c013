// Loading a full-size recording (175,001 beats, standard edition) through the
// whole pipeline: five series resampled through the temporary files, merged,
// the beats and the merged file read, the result committed. Goal: < 150 ms.
#include <filesystem>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "app/ExampleRecording.h"
#include "app/LoadPipeline.h"
#include "app/VorFile.h"

namespace
{

namespace fs = std::filesystem;

struct Fixture {
    fs::path dir;
    std::string vor;
    Fixture()
    {
        dir = fs::temp_directory_path() / ("qen-load-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        qen::ExampleRecordingParams p;
        p.seed = 42;
        p.beatCount = qen::MaxBeats;
        vor = (dir / "full.VOR").string();
        qen::WriteFileAtomic(vor, qen::FormatVorText(qen::GenerateExampleRecording(p)));
    }
    ~Fixture()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_LoadFullRecording(benchmark::State& state)
{
    static Fixture fx;
    qen::LoadRequest req;
    req.vorFileName = fx.vor;
    req.sampleStep = 0.5;
    req.workDir = fx.dir.string();
    qen::RecordingLoader loader;
    for (auto _ : state) {
        qen::LoadResult r = loader.Load(req);
        if (!r.ok) {
            state.SkipWithError(r.error.c_str());
            break;
        }
        qen::CommitRecording(r.recording);
        loader.Recycle(std::move(r.recording));
        benchmark::DoNotOptimize(qen::Resampled.ResCount);
    }
    state.counters["beats"] = qen::BeatSeries.BeatLast + 1;
    state.counters["samples"] = qen::Resampled.ResCount;
}
BENCHMARK(BM_LoadFullRecording)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
