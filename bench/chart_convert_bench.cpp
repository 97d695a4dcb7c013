// Converting a day's PowerLab Chart export (ChartExportBench.h) against an
// independent floor, measured side by side. The pass is the program's:
// ReadChartBeats, as File > Open runs it once the dialog is
// confirmed, on the file's text as read (the reading is not timed, the same
// for both).
//
// Figures are medians, CPU time with wall time in brackets, the machine's
// load average beside each: first the first run in a fresh process, as a
// user converts a file once (fresh processes of each in turn), then warm runs
// in one process (pass, floor, floor, pass, ...). Goal: the pass within 4x
// the floor, first and warm.
//
//   chart_convert_bench [PAIRS]   (default 5 pairs, and 5 fresh processes of each)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "BenchProcess.h"
#include "ChartExportBench.h"
#include "base/FileIO.h"
#include "import/ChartBeats.h"

namespace
{

using qen::bench::ChartFloor;
using qen::bench::ChartHeadLines;
using qen::bench::CpuMs;
using qen::bench::LoadAverage;
using qen::bench::Median;
using qen::bench::WallMs;

long Pass(std::string_view text)
{
    qen::TImportSettings s;
    s.ColRRI = 1;
    s.ColSBP = 2;
    s.ColDBP = 3;
    s.EcgFormat = 0;
    s.Gain = 1000;
    s.Offset = ChartHeadLines;
    return long(qen::convert::ReadChartBeats(text, 4, s, 1).pass.linesWritten);
}

struct Run {
    double cpu = 0, wall = 0, load = 0;
};

template <class F> Run Time(F f, long& result)
{
    const double load = LoadAverage();
    const double cpu0 = CpuMs(), wall0 = WallMs();
    result = f();
    return {CpuMs() - cpu0, WallMs() - wall0, load};
}

long Of(bool pass, std::string_view text)
{
    return pass ? Pass(text) : ChartFloor(text);
}

// The child of a first run: the file read, one run, then "cpu wall result".
int ChildRun(bool pass, const std::string& file)
{
    std::string text;
    if (!qen::ReadTextFile(file, text).ok)
        return 1;
    long result = 0;
    const Run r = Time([&] { return Of(pass, text); }, result);
    std::printf("%.3f %.3f %ld\n", r.cpu, r.wall, result);
    return 0;
}

Run SpawnRun(bool pass, const std::string& file, long& result)
{
    const double load = LoadAverage();
    std::string out;
    Run r;
    if (!qen::bench::RunSelf({pass ? "--first-pass" : "--first-floor", file}, out) ||
        std::sscanf(out.c_str(), "%lf %lf %ld", &r.cpu, &r.wall, &result) != 3) {
        std::fprintf(stderr, "the first %s run failed\n", pass ? "pass" : "floor");
        std::exit(2);
    }
    r.load = load;
    return r;
}

struct Figures {
    std::vector<double> passCpu, passWall, floorCpu, floorWall, loads;
    long beats = 0, changes = 0;

    void Add(bool pass, const Run& r)
    {
        (pass ? passCpu : floorCpu).push_back(r.cpu);
        (pass ? passWall : floorWall).push_back(r.wall);
        loads.push_back(r.load);
    }
    // Prints the figures; false where the pass misses its goal.
    bool Print(const char* what)
    {
        const double pass = Median(passCpu), floor = Median(floorCpu);
        std::printf("%s\n", what);
        std::printf("  pass:  %.0f ms CPU (%.0f ms wall), %ld beats\n", pass, Median(passWall),
                    beats);
        std::printf("  floor: %.0f ms CPU (%.0f ms wall), %ld changes\n", floor, Median(floorWall),
                    changes);
        std::printf("  ratio: %.2f (goal: at most 4), load average %.2f\n", pass / floor,
                    Median(loads));
        return pass <= 4 * floor;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 &&
        (std::strcmp(argv[1], "--first-pass") == 0 || std::strcmp(argv[1], "--first-floor") == 0))
        return ChildRun(std::strcmp(argv[1], "--first-pass") == 0, argv[2]);
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string text = qen::bench::MakeChartExport();
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("qen-chart-convert-bench-" + std::to_string(::getpid()) + ".txt"))
                                 .string();
    if (!qen::WriteFileAtomic(file, text).ok) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 2;
    }
    std::printf("export: %d h at %d Hz, %.0f MB\n", qen::bench::ChartHours, qen::bench::ChartRate,
                double(text.size()) / 1e6);
    Figures first, warm;
    // In turn: pass, floor, floor, pass, ...
    for (int k = 0; k < pairs; ++k)
        for (const bool pass : {k % 2 == 0, k % 2 != 0})
            first.Add(pass, SpawnRun(pass, file, pass ? first.beats : first.changes));
    std::filesystem::remove(file);
    for (int k = 0; k < pairs; ++k)
        for (const bool pass : {k % 2 == 0, k % 2 != 0})
            warm.Add(pass, Time([&] { return Of(pass, text); }, pass ? warm.beats : warm.changes));
    const bool firstMet = first.Print("first run in a fresh process:");
    const bool warmMet = warm.Print("warm runs in one process:");
    return firstMet && warmMet ? 0 : 1;
}
