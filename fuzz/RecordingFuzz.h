#pragma once
// What the fuzz targets of a recording's files share: a check that aborts
// with a message, a private folder for the files a target writes, and
// recordings generated from the fuzzer's bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include "recording/VorFile.h"
#include "state/Variable.h"

#ifndef FUZZ_CHECK
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond);       \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)
#endif

namespace qen::fuzz
{

// A folder of this process, made once and removed at exit; in memory
// (/dev/shm) where there is one, since every run writes files.
inline const std::string& ScratchFolder()
{
    struct Folder {
        std::string path;
        Folder()
        {
            std::error_code ec;
            const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                                   ? std::filesystem::path("/dev/shm")
                                                   : std::filesystem::temp_directory_path();
            std::string pattern = (base / "qen-fuzz-XXXXXX").string();
            if (::mkdtemp(pattern.data()) == nullptr) {
                std::perror("mkdtemp");
                std::abort();
            }
            path = pattern;
        }
        ~Folder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static Folder folder;
    return folder.path;
}

// Writes bytes to name in the scratch folder and returns the full name.
inline std::string WriteScratch(const std::string& name, std::string_view bytes)
{
    const std::string full = ScratchFolder() + "/" + name;
    std::FILE* f = std::fopen(full.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    std::fclose(f);
    return full;
}

// A VOR recording made from the fuzzer's bytes: its length as a beat count
// or as a count of resampled samples (around the writer's blocks of 8192
// rows and the capacities), constant or varying RR intervals, pauses, missing
// pressures and lines that are no beats.
struct GeneratedRecording {
    std::string text;
    int64_t beats = 0;  // lines with a positive RR interval
    bool loads = false; // plausible throughout: every load must take it
};

inline GeneratedRecording GenerateRecording(FuzzedDataProvider& p, double step)
{
    constexpr int64_t Block = 8192;
    constexpr int64_t MaxLines = int64_t(MaxBeats) + 2;
    int64_t beatTarget = 0, rowTarget = 0;
    // Mostly the sizes around the blocks; the capacities, whose loads take
    // seconds under the sanitizers, one time in sixteen.
    const int length = p.ConsumeIntegralInRange<int>(0, 15);
    if (length <= 4) {
        static const int64_t counts[] = {2,    3,    4,    10,   821,  822,  1640, 1641, 3280,
                                         3281, 4095, 4096, 4097, 4098, 4099, 4100, 8193, 8194};
        beatTarget = counts[p.ConsumeIntegralInRange<size_t>(0, std::size(counts) - 1)];
    } else if (length <= 7) {
        beatTarget = p.ConsumeIntegralInRange<int64_t>(1, 5000);
    } else if (length <= 13) {
        rowTarget = p.ConsumeIntegralInRange<int64_t>(1, 3) * Block +
                    p.ConsumeIntegralInRange<int64_t>(-3, 3);
    } else if (length == 14) {
        rowTarget = p.ConsumeIntegralInRange<int64_t>(1, 12000);
    } else if (p.ConsumeBool()) {
        beatTarget = MaxBeats + p.ConsumeIntegralInRange<int64_t>(-1, 1);
    } else {
        rowTarget = MaxResampled + p.ConsumeIntegralInRange<int64_t>(-2, 2);
    }

    enum { Constant, Waves, Walk };
    const int kind = p.ConsumeIntegralInRange<int>(Constant, Walk);
    static const double bases[] = {1000, 500, 842.5, 250, 2000, 4500, 120, 60, 20};
    const double base = p.ConsumeBool()
                            ? bases[p.ConsumeIntegralInRange<size_t>(0, std::size(bases) - 1)]
                            : p.ConsumeFloatingPointInRange<double>(15, 6000);
    const double amplitude =
        kind == Constant ? 0.0 : p.ConsumeFloatingPointInRange<double>(0, 0.6) * base;
    const bool wholeMs = p.ConsumeBool();
    const double unitMs = wholeMs ? 1.0 : 0.01;
    const int decimals = wholeMs ? 0 : 2;

    // Beats of the whole recording, for placing pauses and missing runs.
    const int64_t estimate = std::clamp<int64_t>(
        beatTarget > 0 ? beatTarget : int64_t(double(rowTarget) * step * 1000.0 / base) + 2, 1,
        MaxLines);
    struct Pause {
        int64_t at;
        double ms;
    };
    std::vector<Pause> pauses(p.ConsumeIntegralInRange<size_t>(0, 4));
    for (Pause& q : pauses) {
        q.at = int64_t(p.ConsumeProbability<double>() * double(estimate));
        q.ms = p.ConsumeFloatingPointInRange<double>(1500, 90000);
    }
    enum { NoneMissing, EveryKth, NegativeDBP, MissingRun, AllMissing };
    const int missing = p.ConsumeIntegralInRange<int>(NoneMissing, AllMissing);
    const int64_t kth = p.ConsumeIntegralInRange<int64_t>(2, 50);
    const int64_t runFrom = int64_t(p.ConsumeProbability<double>() * double(estimate));
    const int64_t runTo = runFrom + p.ConsumeIntegralInRange<int64_t>(1, 400);
    const int zeroLines = p.ConsumeBool() ? p.ConsumeIntegralInRange<int>(1, 3) : 0;
    const bool zeroLeading = p.ConsumeBool();
    const bool pressuresVary = p.ConsumeBool();
    std::vector<uint8_t> noise = p.ConsumeRemainingBytes<uint8_t>();
    if (noise.empty())
        noise.push_back(128);

    GeneratedRecording g;
    std::string& out = g.text;
    int64_t timeUnits = 0;
    double minRR = 1e300, maxRR = 0;
    auto line = [&](int64_t rrUnits, double sbp, double mbp, double dbp) {
        timeUnits += rrUnits;
        AppendFixed(out, double(timeUnits) * unitMs, decimals);
        out += ' ';
        AppendFixed(out, double(rrUnits) * unitMs, decimals);
        for (double v : {sbp, mbp, dbp}) {
            out += ' ';
            AppendFixed(out, v, 4);
        }
        out += "\r\n";
    };
    if (zeroLines > 0 && zeroLeading)
        for (int k = 0; k < zeroLines; ++k)
            line(0, 0, 0, 0);

    int64_t xUnits = 0, firstKnotUnits = 0; // knot times, from the second beat on
    double targetUnits = 0;
    double walk = 0;
    for (int64_t i = 0; i < MaxLines; ++i) {
        if (beatTarget > 0 && i >= beatTarget)
            break;
        const uint8_t n = noise[size_t(i) % noise.size()];
        const double u = (double(n) - 127.5) / 127.5;
        const double t = double(timeUnits) * unitMs / 1000.0;
        double rr = base;
        if (kind == Waves)
            rr += amplitude * (0.6 * std::sin(2 * M_PI * 0.25 * t) +
                               0.3 * std::sin(2 * M_PI * 0.1 * t) + 0.1 * u);
        else if (kind == Walk)
            rr += (walk = std::clamp(walk + 0.1 * amplitude * u, -amplitude, amplitude));
        for (const Pause& q : pauses)
            if (q.at == i)
                rr = q.ms;
        int64_t rrUnits = std::max<int64_t>(1, std::llround(rr / unitMs));
        bool lastOne = false;
        if (rowTarget > 0 && i >= 2 && double(xUnits + rrUnits) > targetUnits - 300.0 / unitMs) {
            rrUnits = std::max<int64_t>(1, std::llround(targetUnits - double(xUnits)));
            lastOne = true;
        }
        if (i >= 1)
            xUnits += rrUnits;
        if (i == 1)
            firstKnotUnits = xUnits;
        if (rowTarget > 0 && i == 1) {
            // The last knot half a step past the grid time of the last sample.
            const double firstKnot = double(xUnits) * unitMs / 1000.0;
            const double lastKnot =
                (std::ceil(firstKnot / step - 1e-9) + double(rowTarget) - 0.5) * step;
            targetUnits = lastKnot * 1000.0 / unitMs;
        }
        minRR = std::min(minRR, double(rrUnits) * unitMs);
        maxRR = std::max(maxRR, double(rrUnits) * unitMs);

        double sbp = 120, dbp = 75;
        if (pressuresVary) {
            sbp += 12 * std::sin(0.05 * double(i)) + 3 * u;
            dbp += 6 * std::sin(0.05 * double(i) + 0.5) + 2 * u;
        }
        double mbp = std::round((sbp + 2 * dbp) / 3 * 10000) / 10000;
        if ((missing == EveryKth && i % kth == 0) ||
            (missing == MissingRun && i >= runFrom && i < runTo) || missing == AllMissing)
            sbp = mbp = dbp = 0;
        else if (missing == NegativeDBP && i % kth == 0)
            dbp = -1;
        line(rrUnits, sbp, mbp, dbp);
        ++g.beats;
        if (zeroLines > 0 && !zeroLeading && i == estimate / 2)
            for (int k = 0; k < zeroLines; ++k)
                line(0, sbp, mbp, dbp);
        if (lastOne)
            break;
    }
    // What every load takes: beats far enough apart for a window's knots,
    // a span of a few samples, readings throughout, every line a beat.
    const double span = double(xUnits - firstKnotUnits) * unitMs / 1000.0;
    g.loads = g.beats >= 4 && minRR >= 50 && maxRR <= 100000 && missing == NoneMissing &&
              zeroLines == 0 && span >= 4 * step;
    return g;
}

} // namespace qen::fuzz
