#pragma once
// A day's PowerLab Chart export and the independent floor its conversion is
// measured against, shared by the Chart benchmarks.
//
// The export: 22 hours of a sinus rhythm at 100 Hz, the RR interval in s and
// each beat's SBP and DBP shown from its moment (SBP 120 ms, DBP 40 ms after
// the RR column, a few ms of jitter), some 8 million lines. The floor reads
// every line and parses each of its four fields with std::from_chars, keeping
// only the changes of each column: what any conversion must do at least. It
// is written plainly here and calls none of the program's code.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/NumText.h"

namespace qen::bench
{

inline constexpr int ChartRate = 100;
inline constexpr int ChartHours = 22;
inline constexpr int ChartHeadLines = 6;

inline std::string MakeChartExport()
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
    for (int k = 0; at < ChartHours * 3600e3; ++k) {
        const double rr = std::round(850 + 120 * std::sin(0.3 * k) + 25 * std::sin(1.7 * k));
        beats.push_back({at, at + 120 + jitter(rng), at + 40 + jitter(rng),
                         qen::FormatFixed(rr / 1000, 3), 110 + k * 7 % 23, 70 + k * 3 % 11});
        at += rr;
    }
    t.reserve(size_t(ChartHours) * 3600 * ChartRate * 22);
    size_t rr = 0, sbp = 0, dbp = 0;
    const auto step = [](size_t& k, const std::vector<Beat>& b, double now, double Beat::*when) {
        while (k + 1 < b.size() && b[k + 1].*when <= now)
            ++k;
    };
    char line[96];
    for (long i = 0; i < long(ChartHours) * 3600 * ChartRate; ++i) {
        const double now = double(i) * 1000.0 / ChartRate;
        step(rr, beats, now, &Beat::at);
        step(sbp, beats, now, &Beat::sbpAt);
        step(dbp, beats, now, &Beat::dbpAt);
        const int n = std::snprintf(line, sizeof line, "%.2f\t%s\t%d\t%d\r\n", now / 1000,
                                    beats[rr].rr.c_str(), beats[sbp].sbp, beats[dbp].dbp);
        t.append(line, size_t(n));
    }
    return t;
}

// Every line's four numbers, and how often each column changes.
inline long ChartFloor(std::string_view text)
{
    long changes = 0;
    double last[4] = {};
    size_t pos = 0;
    for (int k = 0; k < ChartHeadLines; ++k)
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

} // namespace qen::bench
