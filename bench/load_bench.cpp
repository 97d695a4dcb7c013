// Loading a recording through the whole pipeline against its floor: reading,
// parsing and the natural spline of the five series into memory, nothing
// written. The figures that matter are ratios measured in the same run, so
// that they hold on a busy machine: a second load of a 24-h recording within
// 2x its floor, a first load in a fresh process within 2.5x the floor's first
// run, a 10-minute recording's first load within 10 ms, and the peak memory
// of a 24-h load no higher than 36 MB.
//
// Times are CPU time of the whole process (all threads), medians of
// repetitions; wall times are printed beside them. First runs are measured in
// fresh processes: the program starts itself with --first-run.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "recording/ExampleRecording.h"
#include "recording/IHRdelf.h"
#include "recording/LoadPipeline.h"
#include "recording/VorFile.h"
#include "state/RecordingState.h"
#include "state/Variable.h"

extern char** environ;

namespace
{

namespace fs = std::filesystem;

// The recordings measured: name, duration (s) or beat count.
struct Recording {
    const char* name;
    double seconds;
    int64_t beats;
};
constexpr Recording Recordings[] = {
    {"24h", 86400, 0},         // a day at a mean RR of 842 ms: about 102,800 beats
    {"10min", 600, 0},         // the example recording's length
    {"full", 0, qen::MaxBeats} // as many beats as the program holds
};

fs::path RecordingPath(const fs::path& dir, const Recording& r)
{
    return dir / (std::string(r.name) + ".VOR");
}

void WriteRecording(const fs::path& dir, const Recording& r)
{
    qen::ExampleRecordingParams p;
    p.seed = 42;
    p.meanRRI = 842;
    p.durationSeconds = r.seconds > 0 ? r.seconds : 600;
    p.beatCount = r.beats;
    qen::WriteFileAtomic(RecordingPath(dir, r).string(),
                         qen::FormatVorText(qen::GenerateExampleRecording(p)));
}

struct Fixture {
    fs::path dir;
    Fixture()
    {
        dir = fs::temp_directory_path() / ("qen-load-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        for (const Recording& r : Recordings)
            WriteRecording(dir, r);
    }
    ~Fixture()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Vor(int i) const { return RecordingPath(dir, Recordings[i]).string(); }
};

Fixture& TheFixture()
{
    static Fixture fx;
    return fx;
}

qen::LoadRequest Request(const std::string& vor)
{
    qen::LoadRequest req;
    req.vorFileName = vor;
    req.sampleStep = 0.5;
    return req;
}

// The floor: read, parse and resample the five series, nothing written.
struct Floor {
    qen::VorTable table;
    qen::ResampledSet set;
    bool Run(const std::string& vor)
    {
        qen::VorTableCheck check;
        qen::FileStatus st = qen::ReadVorTable(vor, table);
        if (st.ok)
            st = qen::CheckVorTable(table, check);
        if (st.ok)
            st = qen::ResampleAllSeries(table, 0.5, set, qen::MaxResampled);
        return st.ok && !set.time.empty();
    }
};

void BM_Floor(benchmark::State& state)
{
    const std::string vor = TheFixture().Vor(int(state.range(0)));
    Floor floor;
    for (auto _ : state) {
        if (!floor.Run(vor)) {
            state.SkipWithError("floor failed");
            break;
        }
        benchmark::DoNotOptimize(floor.set.value[4].data());
    }
    state.SetLabel(Recordings[state.range(0)].name);
    state.counters["samples"] = double(floor.set.time.size());
}

void BM_Load(benchmark::State& state)
{
    const Fixture& fx = TheFixture();
    const qen::LoadRequest req = Request(fx.Vor(int(state.range(0))));
    for (auto _ : state) {
        qen::LoadResult r = qen::LoadRecording(req);
        if (!r.ok) {
            state.SkipWithError(r.error.c_str());
            break;
        }
        qen::CommitRecording(r.recording);
        benchmark::DoNotOptimize(qen::Resampled.ResCount);
    }
    state.SetLabel(Recordings[state.range(0)].name);
    state.counters["beats"] = qen::BeatSeries.BeatLast + 1;
    state.counters["samples"] = qen::Resampled.ResCount;
}

constexpr int Repetitions = 9;
BENCHMARK(BM_Floor)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Repetitions(Repetitions)
    ->MinTime(0.3);
BENCHMARK(BM_Load)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Repetitions(Repetitions)
    ->MinTime(0.3);

// Keeps the medians of the repetitions by run name.
class MedianReporter : public benchmark::ConsoleReporter
{
  public:
    struct Figure {
        double cpuMs = 0, realMs = 0;
    };
    std::map<std::string, Figure> medians;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.aggregate_name == "median")
                medians[run.run_name.function_name + "/" + run.run_name.args] = {
                    run.GetAdjustedCPUTime(), run.GetAdjustedRealTime()};
        ConsoleReporter::ReportRuns(runs);
    }
};

double CpuNow()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double WallNow()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The child: one load or one floor run, then "cpu_ms wall_ms maxrss_kb".
int FirstRun(const std::string& what, const std::string& vor)
{
    const double cpu0 = CpuNow(), wall0 = WallNow();
    bool ok = false;
    if (what == "floor") {
        Floor floor;
        ok = floor.Run(vor);
    } else {
        qen::LoadResult r = qen::LoadRecording(Request(vor));
        ok = r.ok;
        if (ok)
            qen::CommitRecording(r.recording);
    }
    const double cpu = CpuNow() - cpu0, wall = WallNow() - wall0;
    // The high-water mark of this process's own memory (ru_maxrss would
    // carry the parent's over the exec).
    long peakKb = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %ld", &peakKb) == 1)
                break;
        std::fclose(f);
    }
    std::printf("%.3f %.3f %ld\n", cpu, wall, peakKb);
    return ok ? 0 : 1;
}

struct FirstFigure {
    double cpuMs = 0, wallMs = 0, maxrssMb = 0;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Medians over fresh processes.
FirstFigure FirstRuns(const char* what, const std::string& vor)
{
    std::vector<double> cpu, wall, rss;
    for (int i = 0; i < Repetitions; ++i) {
        int fds[2];
        if (pipe(fds) != 0)
            break;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::string self = fs::read_symlink("/proc/self/exe").string();
        std::string a1 = std::string("--first-run=") + what;
        std::vector<char*> argv = {self.data(), a1.data(), const_cast<char*>(vor.c_str()), nullptr};
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string out;
        char buf[256];
        ssize_t n = 0;
        while (rc == 0 && (n = read(fds[0], buf, sizeof buf)) > 0)
            out.append(buf, size_t(n));
        close(fds[0]);
        int status = 0;
        if (rc == 0)
            waitpid(pid, &status, 0);
        double c = 0, w = 0;
        long kb = 0;
        if (rc != 0 || status != 0 || std::sscanf(out.c_str(), "%lf %lf %ld", &c, &w, &kb) != 3) {
            std::fprintf(stderr, "first run of %s failed\n", what);
            continue;
        }
        cpu.push_back(c);
        wall.push_back(w);
        rss.push_back(double(kb) / 1024.0);
    }
    return {Median(cpu), Median(wall), Median(rss)};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strncmp(argv[1], "--first-run=", 12) == 0)
        return FirstRun(argv[1] + 12, argv[2]);

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const Fixture& fx = TheFixture();
    auto figure = [&](const char* name) { return reporter.medians[name]; };
    const auto floor24 = figure("BM_Floor/0"), load24 = figure("BM_Load/0");
    const auto floorFull = figure("BM_Floor/2"), loadFull = figure("BM_Load/2");
    std::printf("\nSecond load against the floor (median CPU ms, wall ms in brackets):\n");
    auto ratioLine = [](const char* what, auto load, auto floor) {
        if (floor.cpuMs > 0)
            std::printf("  %-6s load %7.2f (%7.2f)  floor %7.2f (%7.2f)  ratio %.2f (%.2f)\n", what,
                        load.cpuMs, load.realMs, floor.cpuMs, floor.realMs,
                        load.cpuMs / floor.cpuMs, load.realMs / floor.realMs);
    };
    ratioLine("24h", load24, floor24);
    ratioLine("full", loadFull, floorFull);

    std::printf("\nFirst run in a fresh process (median of %d, CPU ms / wall ms / peak MB):\n",
                Repetitions);
    const FirstFigure f24 = FirstRuns("floor", fx.Vor(0));
    const FirstFigure l24 = FirstRuns("load", fx.Vor(0));
    const FirstFigure l10 = FirstRuns("load", fx.Vor(1));
    std::printf("  24h floor  %7.2f / %7.2f / %5.1f\n", f24.cpuMs, f24.wallMs, f24.maxrssMb);
    std::printf("  24h load   %7.2f / %7.2f / %5.1f\n", l24.cpuMs, l24.wallMs, l24.maxrssMb);
    std::printf("  10min load %7.2f / %7.2f / %5.1f\n", l10.cpuMs, l10.wallMs, l10.maxrssMb);
    if (f24.cpuMs > 0)
        std::printf("  24h first load / first floor: %.2f CPU, %.2f wall\n", l24.cpuMs / f24.cpuMs,
                    l24.wallMs / f24.wallMs);
    benchmark::Shutdown();
    return 0;
}
