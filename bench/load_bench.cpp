// Loading a recording against an independent floor, measured side by side.
//
// The floor reads the file, parses the five numbers of each line with
// std::from_chars and resamples RRI, SBP, MBP and DBP every 0.5 s with a
// natural cubic spline through all beats (Thomas algorithm), PP as SBP - DBP,
// into single-precision series. It is written plainly here and calls none of
// the program's code. The load is the program's: LoadRecording through one
// storage and the commit, as File > Open does.
//
// Figures are medians of runs taken in turn (load, floor, floor, load, ...),
// CPU time of the process with wall time in brackets, the machine's load
// average beside each. Page faults count the fresh memory a run touches,
// whatever the machine does. Goals:
//   - a warm 24-h load within 2x the warm floor, a first load in a fresh
//     process within 2x the floor's first run in one;
//   - a 7-day load within 1.5x the 24-h load, warm and first;
//   - the peak memory of the 7-day load, which the program adds to its own
//     (open_memory_guibench measures it in the program: at most 100 MB).
//
//   load_bench [RUNS]   (default 15 pairs; first runs: 9 processes each)
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchProcess.h"
#include "base/FileIO.h"
#include "recording/ExampleRecording.h"
#include "recording/LoadPipeline.h"
#include "state/RecordingState.h"
#include "state/Variable.h"

namespace
{

namespace fs = std::filesystem;
using qen::bench::CpuMs;
using qen::bench::LoadAverage;
using qen::bench::Median;
using qen::bench::MinorFaults;
using qen::bench::StatusKb;
using qen::bench::WallMs;

// ---- The floor: nothing of the program ---------------------------------------

struct FloorSeries {
    std::vector<float> value[5]; // RRI, SBP, MBP, DBP, PP
};

// Second derivatives of the natural cubic spline through (x, y): the
// tridiagonal system solved by the Thomas algorithm.
std::vector<double> SecondDerivatives(const std::vector<double>& x, const std::vector<double>& y)
{
    const size_t n = x.size();
    std::vector<double> m(n, 0.0), c(n, 0.0), d(n, 0.0);
    for (size_t i = 1; i + 1 < n; ++i) {
        const double h0 = x[i] - x[i - 1], h1 = x[i + 1] - x[i];
        const double a = h0, b = 2 * (h0 + h1), u = h1;
        const double r = 6 * ((y[i + 1] - y[i]) / h1 - (y[i] - y[i - 1]) / h0);
        const double den = b - a * c[i - 1];
        c[i] = u / den;
        d[i] = (r - a * d[i - 1]) / den;
    }
    for (size_t i = n - 1; i-- > 1;)
        m[i] = d[i] - c[i] * m[i + 1];
    return m;
}

bool FloorLoad(const std::string& name, FloorSeries& out)
{
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f)
        return false;
    std::string text;
    char buf[1 << 16];
    size_t got = 0;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, got);
    std::fclose(f);

    std::vector<double> col[5];
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        double v[5];
        int k = 0;
        for (; k < 5; ++k) {
            while (p < end && (*p == ' ' || *p == '\t'))
                ++p;
            const auto r = std::from_chars(p, end, v[k]);
            if (r.ec != std::errc())
                break;
            p = r.ptr;
        }
        if (k == 5 && v[1] > 0)
            for (int c = 0; c < 5; ++c)
                col[c].push_back(v[c]);
        while (p < end && *p != '\n')
            ++p;
        ++p;
    }
    if (col[1].size() < 3)
        return false;

    // Knots: the running sum of the RR intervals from the second beat on.
    const size_t n = col[1].size() - 1;
    std::vector<double> x(n), y[4];
    double t = 0;
    for (size_t j = 0; j < n; ++j) {
        t += col[1][j + 1] / 1000.0;
        x[j] = t;
    }
    for (int c = 0; c < 4; ++c)
        y[c].assign(col[c + 1].begin() + 1, col[c + 1].end());
    const double step = 0.5;
    const size_t first = static_cast<size_t>(std::ceil(x[0] / step));
    const size_t count = std::min<size_t>(
        static_cast<size_t>(std::max(0.0, (x[n - 1] - double(first) * step) / step)) + 1, 175001);
    for (auto& v : out.value)
        v.assign(count, 0.0f);
    for (int c = 0; c < 4; ++c) {
        const std::vector<double> m = SecondDerivatives(x, y[c]);
        size_t j = 0;
        for (size_t i = 0; i < count; ++i) {
            const double at = double(first + i) * step;
            while (j + 2 < n && x[j + 1] <= at)
                ++j;
            const double h = x[j + 1] - x[j], a = (x[j + 1] - at) / h, b = (at - x[j]) / h;
            out.value[c][i] = static_cast<float>(
                a * y[c][j] + b * y[c][j + 1] +
                ((a * a * a - a) * m[j] + (b * b * b - b) * m[j + 1]) * h * h / 6);
        }
    }
    for (size_t i = 0; i < count; ++i)
        out.value[4][i] = out.value[1][i] - out.value[3][i];
    return true;
}

// ---- The program's load -------------------------------------------------------

qen::LoadStorage& Storage()
{
    static qen::LoadStorage storage;
    return storage;
}

bool ProgramLoad(const std::string& name)
{
    qen::LoadRequest req;
    req.vorFileName = name;
    req.sampleStep = 0.5;
    qen::LoadResult r = qen::LoadRecording(req, &Storage());
    if (!r.ok)
        return false;
    qen::CommitRecording(r.recording);
    Storage().Reuse(r.recording);
    return qen::Resampled.ResCount > 0;
}

// ---- Measuring ------------------------------------------------------------------

struct Run {
    double cpu = 0, wall = 0, faults = 0;
};

Run Measure(const std::function<bool()>& what)
{
    const long f0 = MinorFaults();
    const double c0 = CpuMs(), w0 = WallMs();
    if (!what()) {
        std::fprintf(stderr, "a run failed\n");
        std::exit(1);
    }
    return {CpuMs() - c0, WallMs() - w0, double(MinorFaults() - f0)};
}

struct Figure {
    double cpu = 0, wall = 0, faults = 0, loadAvg = 0;
};

Figure MedianOf(const std::vector<Run>& runs, const std::vector<double>& loadAvg)
{
    std::vector<double> c, w, f;
    for (const Run& r : runs) {
        c.push_back(r.cpu);
        w.push_back(r.wall);
        f.push_back(r.faults);
    }
    return {Median(c), Median(w), Median(f), Median(loadAvg)};
}

// Paired runs of a and b in turn (a b, b a, ...) after a warm-up of each;
// the ratio is the median of the pairs' ratios a / b.
struct Pair {
    Figure a, b;
    double cpuRatio = 0, wallRatio = 0;
};

Pair Paired(int pairs, const std::function<bool()>& a, const std::function<bool()>& b)
{
    Measure(a);
    Measure(b);
    std::vector<Run> ra, rb;
    std::vector<double> cpuRatio, wallRatio, loadAvg;
    for (int i = 0; i < pairs; ++i) {
        Run x, y;
        if (i % 2 == 0) {
            x = Measure(a);
            y = Measure(b);
        } else {
            y = Measure(b);
            x = Measure(a);
        }
        ra.push_back(x);
        rb.push_back(y);
        cpuRatio.push_back(x.cpu / y.cpu);
        wallRatio.push_back(x.wall / y.wall);
        loadAvg.push_back(LoadAverage());
    }
    return {MedianOf(ra, loadAvg), MedianOf(rb, loadAvg), Median(cpuRatio), Median(wallRatio)};
}

void Print(const char* what, const Figure& f)
{
    std::printf("  %-22s %8.2f ms CPU (%8.2f wall)  %7.0f page faults   load average %5.2f\n", what,
                f.cpu, f.wall, f.faults, f.loadAvg);
}

void PrintRatio(const char* what, double cpu, double wall, double goal, double loadAvg)
{
    std::printf("  %-22s %8.2f CPU        (%8.2f wall)  goal <= %.1f %-4s  load average %5.2f\n",
                what, cpu, wall, goal, cpu <= goal ? "met" : "not", loadAvg);
}

// ---- First runs in fresh processes ------------------------------------------------

struct FirstRun {
    double cpu = 0, wall = 0, faults = 0, peakMb = 0, beforeMb = 0;
};

// The child: one run, then "cpu wall faults peak_kb before_kb".
int ChildRun(const std::string& what, const std::string& vor)
{
    const long before = StatusKb("VmRSS:");
    FloorSeries floor;
    const Run r =
        Measure([&] { return what == "floor" ? FloorLoad(vor, floor) : ProgramLoad(vor); });
    std::printf("%.4f %.4f %.0f %ld %ld\n", r.cpu, r.wall, r.faults, StatusKb("VmHWM:"), before);
    return 0;
}

FirstRun SpawnRun(const char* what, const std::string& vor)
{
    FirstRun out;
    std::string text;
    long peak = 0, before = 0;
    if (!qen::bench::RunSelf({std::string("--first-run=") + what, vor}, text) ||
        std::sscanf(text.c_str(), "%lf %lf %lf %ld %ld", &out.cpu, &out.wall, &out.faults, &peak,
                    &before) != 5) {
        std::fprintf(stderr, "the first run of %s failed\n", what);
        std::exit(1);
    }
    out.peakMb = double(peak) / 1024;
    out.beforeMb = double(before) / 1024;
    return out;
}

struct FirstFigures {
    Figure a, b;
    double aPeak = 0, aBefore = 0, bPeak = 0, bBefore = 0;
};

// Fresh processes of a and b in turn.
FirstFigures FirstPaired(int runs, const char* a, const std::string& aVor, const char* b,
                         const std::string& bVor)
{
    std::vector<Run> ra, rb;
    std::vector<double> aPeak, aBefore, bPeak, bBefore, loadAvg;
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 2; ++k) {
            const bool first = (k == 0) == (i % 2 == 0);
            const FirstRun r = first ? SpawnRun(a, aVor) : SpawnRun(b, bVor);
            (first ? ra : rb).push_back({r.cpu, r.wall, r.faults});
            (first ? aPeak : bPeak).push_back(r.peakMb);
            (first ? aBefore : bBefore).push_back(r.beforeMb);
        }
        loadAvg.push_back(LoadAverage());
    }
    return {MedianOf(ra, loadAvg), MedianOf(rb, loadAvg), Median(aPeak),
            Median(aBefore),       Median(bPeak),         Median(bBefore)};
}

// ---- Recordings ------------------------------------------------------------------------

struct Recordings {
    fs::path dir;
    std::string day, week, tenMinutes;
    Recordings()
    {
        dir = fs::temp_directory_path() / ("qen-load-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        auto write = [&](const char* name, double seconds) {
            qen::ExampleRecordingParams p;
            p.seed = 42;
            p.meanRRI = 842;
            p.durationSeconds = seconds;
            const std::string file = (dir / name).string();
            qen::WriteFileAtomic(file, qen::FormatVorText(qen::GenerateExampleRecording(p)));
            return file;
        };
        day = write("24h.VOR", 86400);        // 102,814 beats, 4.6 MB
        week = write("7d.VOR", 7 * 86400);    // 719,728 beats, 33 MB
        tenMinutes = write("10min.VOR", 600); // the example recording's length
    }
    ~Recordings()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strncmp(argv[1], "--first-run=", 12) == 0)
        return ChildRun(argv[1] + 12, argv[2]);
    const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    const int firstRuns = 9;
    const Recordings rec;
    FloorSeries floor;

    std::printf("Warm runs, %d pairs in turn (medians):\n", pairs);
    const Pair day = Paired(
        pairs, [&] { return ProgramLoad(rec.day); }, [&] { return FloorLoad(rec.day, floor); });
    Print("24-h load", day.a);
    Print("24-h floor", day.b);
    PrintRatio("24-h load / floor", day.cpuRatio, day.wallRatio, 2.0, day.a.loadAvg);

    const Pair week = Paired(
        pairs, [&] { return ProgramLoad(rec.week); }, [&] { return ProgramLoad(rec.day); });
    Print("7-day load", week.a);
    Print("24-h load", week.b);
    PrintRatio("7-day / 24-h load", week.cpuRatio, week.wallRatio, 1.5, week.a.loadAvg);

    std::printf("\nFirst run in a fresh process, %d processes of each in turn (medians):\n",
                firstRuns);
    const FirstFigures first = FirstPaired(firstRuns, "load", rec.day, "floor", rec.day);
    Print("24-h load", first.a);
    Print("24-h floor", first.b);
    PrintRatio("24-h load / floor", first.a.cpu / first.b.cpu, first.a.wall / first.b.wall, 2.0,
               first.a.loadAvg);
    const FirstFigures firstWeek = FirstPaired(firstRuns, "load", rec.week, "load", rec.day);
    Print("7-day load", firstWeek.a);
    Print("24-h load", firstWeek.b);
    PrintRatio("7-day / 24-h load", firstWeek.a.cpu / firstWeek.b.cpu,
               firstWeek.a.wall / firstWeek.b.wall, 1.5, firstWeek.a.loadAvg);
    std::printf("  memory of the process: 7-day load %.1f MB at its peak (%.1f MB before it, "
                "%.1f MB more), 24-h load %.1f MB (%.1f MB more)   load average %.2f\n",
                firstWeek.aPeak, firstWeek.aBefore, firstWeek.aPeak - firstWeek.aBefore,
                firstWeek.bPeak, firstWeek.bPeak - firstWeek.bBefore, firstWeek.a.loadAvg);
    const FirstFigures tenMin =
        FirstPaired(firstRuns, "load", rec.tenMinutes, "floor", rec.tenMinutes);
    Print("10-min load", tenMin.a);
    Print("10-min floor", tenMin.b);
    return 0;
}
