#pragma once
// Generated recordings whose temporary files, merged file and loaded series
// are compared byte for byte with those the earlier writer produced (their
// hashes are in tests/data/load_speed/golden.txt).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "recording/ExampleRecording.h"

namespace qen::test
{

struct LoadSpeedCase {
    const char* name;
    double sampleStep;
};

inline constexpr LoadSpeedCase LoadSpeedCases[] = {
    {"10min", 0.5},          {"24h", 0.5},      {"full", 0.5},     {"qz-1h", 0.1}, {"gaps-2h", 0.5},
    {"huge-pressures", 0.5}, {"overflow", 0.5}, {"one-beat", 0.5},
};

// The VOR text of a case.
inline std::string LoadSpeedCaseText(std::string_view name)
{
    ExampleRecordingParams p;
    p.seed = 7;
    if (name == "10min") {
        p.durationSeconds = 600;
    } else if (name == "24h") {
        p.seed = 42;
        p.meanRRI = 842;
        p.durationSeconds = 86400;
    } else if (name == "full") {
        p.beatCount = 175001; // more than the resampled series hold
    } else if (name == "qz-1h") {
        p.seed = 3;
        p.durationSeconds = 3600;
    } else if (name == "one-beat") {
        p.beatCount = 1;
    } else {
        p.seed = 11;
        p.durationSeconds = 7200;
    }
    std::vector<ExampleBeat> beats = GenerateExampleRecording(p);
    if (name == "gaps-2h") {
        // Missing readings, lines that are no beats and a time column that
        // goes back once.
        for (size_t i = 0; i < beats.size(); ++i) {
            if (i % 97 == 5)
                beats[i].sbp = 0;
            if (i % 131 == 7)
                beats[i].mbp = beats[i].dbp = 0;
            if (i >= 3000 && i < 3040)
                beats[i].sbp = beats[i].mbp = beats[i].dbp = 0;
            if (i % 211 == 100)
                beats[i].rri = 0;
        }
        beats[4000].time -= 5000;
    } else if (name == "huge-pressures") {
        for (size_t i = 500; i < beats.size(); i += 1000)
            beats[i].sbp = 3.0e15 + double(i);
    } else if (name == "overflow") {
        beats[2000].sbp = 1.0e308; // the spline leaves the range of a double
    }
    return FormatVorText(beats);
}

// Recordings longer than the program keeps, and what lies in their part
// that is not kept: readings missing across the end of the kept span, lines
// that are no beats, a time column that goes back or runs slow, a damaged
// line, and more beats than the beat series hold.
inline constexpr const char* LongLoadCases[] = {
    "7d",           "3d-gaps-across-the-end", "3d-damaged-line",  "beats-over-capacity",
    "short-rr-cut", "slow-time-column",       "no-sbp-first-day",
};

inline std::string LongLoadCaseText(std::string_view name)
{
    ExampleRecordingParams p;
    p.seed = 5;
    p.meanRRI = 900;
    p.durationSeconds = 3 * 86400.0;
    if (name == "7d") {
        p.seed = 42;
        p.meanRRI = 842;
        p.durationSeconds = 7 * 86400.0;
    } else if (name == "beats-over-capacity") {
        p.meanRRI = 400; // 200,000 beats in less than the resampled span
        p.durationSeconds = 80000;
    } else if (name == "short-rr-cut") {
        p.meanRRI = 300;
        p.durationSeconds = 120000;
    } else if (name == "slow-time-column" || name == "no-sbp-first-day") {
        p.durationSeconds = 130000;
    }
    std::vector<ExampleBeat> beats = GenerateExampleRecording(p);
    const auto seconds = [](const ExampleBeat& b) { return b.time / 1000.0; };
    if (name == "3d-gaps-across-the-end") {
        bool wentBack = false;
        for (size_t i = 0; i < beats.size(); ++i) {
            ExampleBeat& b = beats[i];
            const double t = seconds(b);
            if (t > 87300 && t < 87800)
                b.sbp = b.dbp = 0;
            if (t > 87000 && t < 90000)
                b.mbp = 0;
            if (t > 100000 && i % 5000 == 0)
                b.rri = 0;
            if (t > 150000 && !wentBack) {
                b.time -= 5000;
                wentBack = true;
            }
        }
    } else if (name == "slow-time-column") {
        for (ExampleBeat& b : beats)
            b.time *= 0.9;
    } else if (name == "no-sbp-first-day") {
        for (ExampleBeat& b : beats)
            if (seconds(b) < 90000)
                b.sbp = 0;
    }
    std::string text = FormatVorText(beats);
    if (name == "3d-damaged-line") {
        // A line of four fields two days in.
        size_t at = 0;
        for (size_t i = 0; i < beats.size() && seconds(beats[i]) < 2 * 86400.0; ++i)
            at = text.find('\n', at) + 1;
        const size_t end = text.find('\r', at);
        const size_t lastBlank = text.rfind(' ', end);
        text.erase(lastBlank, end - lastBlank);
    }
    return text;
}

// FNV-1a, 64 bits.
inline uint64_t LoadSpeedHash(std::string_view bytes, uint64_t h = 14695981039346656037ull)
{
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace qen::test
