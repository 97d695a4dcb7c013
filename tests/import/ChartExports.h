#pragma once
// A real-shaped beat series and the PowerLab Chart exports a recording
// device writes of it: every channel holds a beat's value over one interval,
// either the interval that leads to the beat (shown before it) or the one
// that follows it (shown once the beat's interval has ended).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/NumText.h"
#include "import/ChartConvert.h"
#include "model/DataTypes.h"

namespace qen::test
{

struct SeriesBeat {
    int rrMs = 0; // the interval that ends at the beat
    int sbp = 0, dbp = 0;
};

// 81 beats of sinus rhythm between 0.64 and 1.16 s with its breathing swing,
// runs of two and three equal intervals, a premature beat (0.52 s) with its
// compensatory pause (1.26 s), a pause of 4 s and a last beat equal to the
// one before. Neighbouring beats never share their pressures.
inline std::vector<SeriesBeat> RealShapedSeries()
{
    std::vector<int> rr;
    for (int k = 0; k < 80; ++k)
        rr.push_back(
            int(std::lround(900 + 200 * std::sin(0.55 * k) + 60 * std::sin(0.19 * k + 1))));
    const int runs[][2] = {{4, 2}, {11, 3}, {19, 2}, {27, 3}, {38, 2}, {52, 3}, {60, 2}, {68, 2}};
    for (const auto& [first, length] : runs)
        for (int j = 1; j < length; ++j)
            rr[size_t(first + j)] = rr[size_t(first)];
    rr[33] = 520;
    rr[34] = 1260;
    rr[45] = 4000;
    rr.push_back(rr.back());
    std::vector<SeriesBeat> beats;
    for (size_t k = 0; k < rr.size(); ++k)
        beats.push_back({rr[k], 110 + int(k * 7 % 23), 70 + int(k * 3 % 11)});
    return beats;
}

enum class ValuePlacement { BeforeBeat, FromBeat };
// Heart rates with six decimals, or as whole numbers (a coarse text: "75"
// stands for any interval from 794.7 to 805.4 ms).
enum class RRChannel { Seconds, Milliseconds, HeartRate, WholeHeartRate };

struct ChartExportSpec {
    ValuePlacement placement = ValuePlacement::BeforeBeat;
    int rate = 1000; // samples per second: 1000, 500, 200 or 100
    RRChannel channel = RRChannel::Seconds;
    // Where in the last beat's interval the export ends, as a part of it.
    double lastCut = 0.5;
    // Beats whose RR field stays empty while their values are shown (gaps
    // in the RR column); their pressures are still there.
    std::vector<size_t> blankRR = {};
};

inline const char* PlacementName(ValuePlacement p)
{
    return p == ValuePlacement::BeforeBeat ? "before the beat" : "from the beat on";
}

inline const char* ChannelName(RRChannel c)
{
    switch (c) {
    case RRChannel::Seconds:
        return "RR in s";
    case RRChannel::Milliseconds:
        return "RR in ms";
    case RRChannel::HeartRate:
        return "HR";
    case RRChannel::WholeHeartRate:
        return "whole-number HR";
    }
    return "";
}

// The text the RR channel shows for an interval.
inline std::string ChannelText(RRChannel c, int rrMs)
{
    switch (c) {
    case RRChannel::Seconds:
        return FormatFixed(rrMs / 1000.0, 3);
    case RRChannel::Milliseconds:
        return std::to_string(rrMs);
    case RRChannel::HeartRate:
        return FormatFixed(60000.0 / rrMs, 6);
    case RRChannel::WholeHeartRate:
        return FormatFixed(60000.0 / rrMs, 0);
    }
    return {};
}

// The interval the channel's text for an interval reads as.
inline double ShownInterval(RRChannel c, int rrMs)
{
    const double v = TryParseNumber(ChannelText(c, rrMs)).value_or(0);
    switch (c) {
    case RRChannel::Seconds:
        return v * 1000;
    case RRChannel::Milliseconds:
        return v;
    case RRChannel::HeartRate:
    case RRChannel::WholeHeartRate:
        return 60000 / v;
    }
    return 0;
}

// The export: a head of six lines, then one line per sample with its time
// in seconds, the RR channel, SBP and DBP. The beats fall between samples
// (the first at 0.3337 s); the first sample is the first that shows the
// series' first beat, and the last one lies lastCut into the last beat's
// interval.
inline std::string ChartExport(const std::vector<SeriesBeat>& series, const ChartExportSpec& spec)
{
    // Times in microseconds, so that samples and beats compare exactly.
    const int64_t stepUs = 1000000 / spec.rate;
    std::vector<int64_t> beatAt{333700};
    for (const SeriesBeat& b : series)
        beatAt.push_back(beatAt.back() + int64_t(b.rrMs) * 1000);
    const size_t n = series.size();
    // Beat k (0-based) shows its values over [from[k], from[k + 1]).
    // The last beat's interval is taken as long as its own RR.
    std::vector<int64_t> from;
    for (size_t k = 0; k < n; ++k)
        from.push_back(spec.placement == ValuePlacement::BeforeBeat ? beatAt[k] : beatAt[k + 1]);
    from.push_back(from.back() + int64_t(series.back().rrMs) * 1000);
    const int64_t end =
        from[n - 1] + int64_t(std::lround(spec.lastCut * double(from[n] - from[n - 1])));

    std::string t = "Interval=\t" + FormatGeneral(1.0 / spec.rate) +
                    " s\r\n"
                    "ExcelDateTime=\t3.9e4\t12.03.2005 10:00\r\n"
                    "TimeFormat=\tStartOfBlock\r\n"
                    "DateFormat=\t\r\n"
                    "ChannelTitle=\tRRI\tSBP\tDBP\r\n"
                    "Range=\t10 V\t200 mmHg\t200 mmHg\r\n";
    size_t k = 0;
    for (int64_t i = (from[0] + stepUs - 1) / stepUs; i * stepUs < end; ++i) {
        const int64_t us = i * stepUs;
        while (k + 1 < n && us >= from[k + 1])
            ++k;
        const bool blank =
            std::find(spec.blankRR.begin(), spec.blankRR.end(), k) != spec.blankRR.end();
        t += FormatFixed(double(us) / 1e6, 3) + "\t" +
             (blank ? std::string() : ChannelText(spec.channel, series[k].rrMs)) + "\t" +
             std::to_string(series[k].sbp) + "\t" + std::to_string(series[k].dbp) + "\r\n";
    }
    return t;
}

// The column settings of such an export.
inline void ChartExportColumns(TImportSettings& s, RRChannel c)
{
    s.ColRRI = 1;
    s.ColSBP = 2;
    s.ColDBP = 3;
    s.EcgFormat = c == RRChannel::HeartRate || c == RRChannel::WholeHeartRate ? 1 : 0;
    s.Gain = c == RRChannel::Seconds ? 1000 : 1;
}

// The conversion pass over such an export, with its columns.
inline convert::ConversionPass ConvertChartExport(const std::string& text, RRChannel c)
{
    constexpr int headLines = 6;
    TImportSettings s;
    ChartExportColumns(s, c);
    s.Offset = headLines;
    return convert::ConvertChartText(text, 4, s, 1);
}

// How a VOR text differs from the series as the RR channel shows it: its
// first beat whose running time, RR interval or pressures differ (to the VOR
// file's decimals), or its number of beats; empty when it holds the series.
inline std::string DifferenceFromSeries(const std::string& vor,
                                        const std::vector<SeriesBeat>& series,
                                        RRChannel channel = RRChannel::Milliseconds)
{
    std::vector<std::vector<double>> rows;
    size_t pos = 0;
    while (pos < vor.size()) {
        size_t eol = vor.find('\n', pos);
        if (eol == std::string::npos)
            eol = vor.size();
        std::vector<double> row;
        size_t f = pos;
        while (f < eol) {
            size_t blank = vor.find_first_of(" \r\n", f);
            if (blank == std::string::npos || blank > eol)
                blank = eol;
            if (blank > f)
                row.push_back(TryParseNumber(vor.substr(f, blank - f)).value_or(-1));
            f = blank + 1;
        }
        if (!row.empty())
            rows.push_back(row);
        pos = eol + 1;
    }
    double running = 0;
    for (size_t k = 0; k < rows.size() && k < series.size(); ++k) {
        const SeriesBeat& b = series[k];
        const double rr = ShownInterval(channel, b.rrMs);
        running += rr;
        const std::vector<double>& r = rows[k];
        if (r.size() != 5 || std::fabs(r[0] - running) > 0.011 || std::fabs(r[1] - rr) > 0.006 ||
            r[2] != b.sbp || r[4] != b.dbp ||
            std::fabs(r[3] - (b.dbp + (b.sbp - b.dbp) / 3.0)) > 6e-5)
            return "beat " + std::to_string(k) + ": " + FormatFixed(r.size() > 1 ? r[0] : 0, 2) +
                   " " + FormatFixed(r.size() > 1 ? r[1] : 0, 2) + " SBP " +
                   FormatGeneral(r.size() > 2 ? r[2] : 0) + " DBP " +
                   FormatGeneral(r.size() > 4 ? r[4] : 0) + ", the series " +
                   FormatFixed(running, 2) + " " + FormatFixed(rr, 2) + " SBP " +
                   std::to_string(b.sbp) + " DBP " + std::to_string(b.dbp);
    }
    if (rows.size() != series.size())
        return std::to_string(rows.size()) + " beats, the series " + std::to_string(series.size());
    return {};
}

} // namespace qen::test
