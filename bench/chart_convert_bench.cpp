// Converting a day's PowerLab Chart export against an independent floor,
// measured side by side.
//
// The export: 22 hours of a sinus rhythm at 100 Hz, the RR interval in s and
// each beat's SBP and DBP shown from its moment (SBP 120 ms, DBP 40 ms after
// the RR column, a few ms of jitter), some 8 million lines. The floor reads
// every line and parses each of its four fields with std::from_chars, keeping
// only the changes of each column: what any pass must do at least. It is
// written plainly here and calls none of the program's code. The pass is the
// program's: ReadChartBeats, as File > Open runs it once the dialog is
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
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "BenchProcess.h"
#include "base/FileIO.h"
#include "base/NumText.h"
#include "import/ChartBeats.h"

namespace
{

using qen::bench::CpuMs;
using qen::bench::LoadAverage;
using qen::bench::Median;
using qen::bench::WallMs;

constexpr int Rate = 100;
constexpr int Hours = 22;
constexpr int HeadLines = 6;

std::string MakeExport()
{
    std::mt19937_64 rng(22);
    std::normal_distribution<double> jitter(0, 4);
    std::string t = "Interval=\t0.01 s\r\nExcelDateTime=\t3.9e4\t12.03.2005 10:00\r\n"
                    "TimeFormat=\tStartOfBlock\r\nDateFormat=\t\r\n"
                    "ChannelTitle=\tRRI\tSBP\tDBP\r\nRange=\t10 V\t200 mmHg\t200 mmHg\r\n";
    // The beats: start, RR text, SBP, DBP, and when each pressure shows.
    struct Beat {
        double at, sbpAt, dbpAt;
        std::string rr;
        int sbp, dbp;
    };
    std::vector<Beat> beats;
    double at = 0;
    for (int k = 0; at < Hours * 3600e3; ++k) {
        const double rr = std::round(850 + 120 * std::sin(0.3 * k) + 25 * std::sin(1.7 * k));
        beats.push_back({at, at + 120 + jitter(rng), at + 40 + jitter(rng),
                         qen::FormatFixed(rr / 1000, 3), 110 + k * 7 % 23, 70 + k * 3 % 11});
        at += rr;
    }
    t.reserve(size_t(Hours) * 3600 * Rate * 22);
    size_t rr = 0, sbp = 0, dbp = 0;
    const auto step = [](size_t& k, const std::vector<Beat>& b, double now, double Beat::*when) {
        while (k + 1 < b.size() && b[k + 1].*when <= now)
            ++k;
    };
    char line[96];
    for (long i = 0; i < long(Hours) * 3600 * Rate; ++i) {
        const double now = double(i) * 1000.0 / Rate;
        step(rr, beats, now, &Beat::at);
        step(sbp, beats, now, &Beat::sbpAt);
        step(dbp, beats, now, &Beat::dbpAt);
        const int n = std::snprintf(line, sizeof line, "%.2f\t%s\t%d\t%d\r\n", now / 1000,
                                    beats[rr].rr.c_str(), beats[sbp].sbp, beats[dbp].dbp);
        t.append(line, size_t(n));
    }
    return t;
}

// ---- The floor: nothing of the program -----------------------------------------

// Every line's four numbers, and how often each column changes.
long Floor(std::string_view text)
{
    long changes = 0;
    double last[4] = {};
    size_t pos = 0;
    for (int k = 0; k < HeadLines; ++k)
        pos = text.find('\n', pos) + 1;
    while (pos < text.size()) {
        const size_t end = text.find('\n', pos);
        const std::string_view row = text.substr(pos, end - pos);
        size_t f = 0;
        for (int c = 0; c < 4 && f <= row.size(); ++c) {
            size_t tab = row.find('\t', f);
            if (tab == std::string_view::npos)
                tab = row.size();
            double v = 0;
            std::from_chars(row.data() + f, row.data() + tab, v);
            changes += v != last[c];
            last[c] = v;
            f = tab + 1;
        }
        pos = end == std::string_view::npos ? text.size() : end + 1;
    }
    return changes;
}

long Pass(std::string_view text)
{
    qen::TImportSettings s;
    s.ColRRI = 1;
    s.ColSBP = 2;
    s.ColDBP = 3;
    s.EcgFormat = 0;
    s.Gain = 1000;
    s.Offset = HeadLines;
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
    return pass ? Pass(text) : Floor(text);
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
    const std::string text = MakeExport();
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("qen-chart-convert-bench-" + std::to_string(::getpid()) + ".txt"))
                                 .string();
    if (!qen::WriteFileAtomic(file, text).ok) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 2;
    }
    std::printf("export: %d h at %d Hz, %.0f MB\n", Hours, Rate, double(text.size()) / 1e6);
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
