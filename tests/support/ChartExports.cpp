#include "support/ChartExports.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "base/NumText.h"
#include "import/ChartBeats.h"

namespace qen::test
{

std::vector<SeriesBeat> RealShapedSeries()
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

const char* PlacementName(ValuePlacement p)
{
    return p == ValuePlacement::BeforeBeat ? "before the beat" : "from the beat on";
}

const char* ChannelName(RRChannel c)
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

int RRDecimals(RRChannel c, int decimals)
{
    if (decimals >= 0)
        return decimals;
    switch (c) {
    case RRChannel::Seconds:
        return 3;
    case RRChannel::HeartRate:
        return 6;
    case RRChannel::Milliseconds:
    case RRChannel::WholeHeartRate:
        return 0;
    }
    return 0;
}

std::string ChannelText(RRChannel c, int rrMs, int decimals)
{
    const int d = RRDecimals(c, decimals);
    switch (c) {
    case RRChannel::Seconds:
        return FormatFixed(rrMs / 1000.0, d);
    case RRChannel::Milliseconds:
        return FormatFixed(rrMs, d);
    case RRChannel::HeartRate:
    case RRChannel::WholeHeartRate:
        return FormatFixed(60000.0 / rrMs, d);
    }
    return {};
}

double ShownInterval(RRChannel c, int rrMs, int decimals)
{
    const double v = TryParseNumber(ChannelText(c, rrMs, decimals)).value_or(0);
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

namespace
{

// The longest and shortest intervals the RR text of an interval stands for,
// to half its last digit.
double ShownBound(RRChannel c, int rrMs, int decimals, double sign)
{
    const double v = TryParseNumber(ChannelText(c, rrMs, decimals)).value_or(0);
    const double half = sign * std::pow(10.0, -RRDecimals(c, decimals)) / 2;
    switch (c) {
    case RRChannel::Seconds:
        return (v + half) * 1000;
    case RRChannel::Milliseconds:
        return v + half;
    case RRChannel::HeartRate:
    case RRChannel::WholeHeartRate:
        return 60000 / (v - half);
    }
    return 0;
}
double LongestShown(RRChannel c, int rrMs, int decimals)
{
    return ShownBound(c, rrMs, decimals, 1);
}
double ShortestShown(RRChannel c, int rrMs, int decimals)
{
    return ShownBound(c, rrMs, decimals, -1);
}

constexpr const char* HeadLines[] = {
    "ExcelDateTime=\t3.9e4\t12.03.2005 10:00", "TimeFormat=\tStartOfBlock", "DateFormat=\t",
    "ChannelTitle=\tRRI\tSBP\tDBP", "Range=\t10 V\t200 mmHg\t200 mmHg"};

// What one line of the export shows: the beat whose value each channel
// holds there (-1: no number), and whether it is the value an update shows
// first.
struct Row {
    int64_t us = 0;
    int block = 0;
    bool timeShown = true;
    int64_t rr = -1, sbp = -1, dbp = -1;
    bool sbpFirst = false, dbpFirst = false;
};

// The last k with at[k] + lag <= t, within first..last.
int64_t BeatAt(const std::vector<int64_t>& at, int64_t lag, int64_t t, int64_t first, int64_t last)
{
    const auto k = std::upper_bound(at.begin(), at.end(), t - lag) - at.begin() - 1;
    return std::clamp<int64_t>(k, first, last);
}

// How a run of what the RR column shows begins.
enum class RunStart { File, Block, Pause, Change };

} // namespace

std::vector<int64_t> RRSpans(const std::vector<SeriesBeat>& series, ValuePlacement placement)
{
    std::vector<int64_t> beatAt{333700};
    for (const SeriesBeat& b : series)
        beatAt.push_back(beatAt.back() + int64_t(b.rrMs) * 1000);
    // Beat k shows its RR value over [from[k], from[k + 1]); the last
    // beat's interval is taken as long as its own RR.
    std::vector<int64_t> from;
    for (size_t k = 0; k < series.size(); ++k)
        from.push_back(placement == ValuePlacement::BeforeBeat ? beatAt[k] : beatAt[k + 1]);
    from.push_back(from.back() + int64_t(series.back().rrMs) * 1000);
    return from;
}

std::vector<int64_t> ChannelMoments(const std::vector<SeriesBeat>& series,
                                    const ChartExportSpec& spec, int column)
{
    const bool systolic = column == 2;
    const std::vector<int64_t> from = RRSpans(series, spec.placement);
    const auto n = int64_t(series.size());
    const int64_t stepUs = 1000000 / spec.rate;
    const int64_t lag = systolic ? spec.sbpLagUs : spec.dbpLagUs;
    const int64_t jitter = systolic ? spec.sbpJitterUs : spec.dbpJitterUs;
    const int64_t drift = systolic ? spec.sbpDriftUs : spec.dbpDriftUs;
    const int64_t step = systolic ? spec.sbpStepUs : spec.dbpStepUs;
    const bool fromEnd = systolic ? spec.sbpFromEnd : spec.dbpFromEnd;
    std::mt19937_64 rng(spec.jitterSeed + uint64_t(column));
    std::normal_distribution<double> spread(0, double(std::max<int64_t>(jitter, 0)));
    std::vector<int64_t> at;
    for (int64_t k = 0; k <= n; ++k) {
        // The beat after the series ends where its interval, as long as the
        // last, would.
        const int64_t end = k + 1 <= n ? from[size_t(k + 1)]
                                       : from[size_t(n)] + (from[size_t(n)] - from[size_t(n - 1)]);
        int64_t t = (fromEnd ? end : from[size_t(k)]) + lag;
        if (drift != 0 && n > 1)
            t += int64_t(std::llround(double(drift) * double(std::min(k, n - 1)) / double(n - 1)));
        if (step != 0 && size_t(k) >= spec.stepBeat)
            t += step;
        for (const MomentShift& s : spec.shifts)
            if (s.column == column && s.beat == size_t(k))
                t += s.us;
        if (jitter > 0)
            t += int64_t(std::llround(spread(rng)));
        // Each value shows in at least one sample before the next one's.
        if (!at.empty())
            t = std::max(t, at.back() + stepUs);
        at.push_back(t);
    }
    return at;
}

ChartExportFile WriteChartExport(const std::vector<SeriesBeat>& series, const ChartExportSpec& spec)
{
    ChartExportFile file;
    file.placement = spec.placement;
    const auto n = int64_t(series.size());
    // Times in microseconds, so that samples and beats compare exactly.
    const int64_t stepUs = 1000000 / spec.rate;
    file.stepMs = double(stepUs) / 1000;
    int timeDecimals = 6;
    for (int64_t s = stepUs; timeDecimals > 3 && s % 10 == 0; s /= 10)
        --timeDecimals;
    const std::vector<int64_t> from = RRSpans(series, spec.placement);
    const auto span = [&](int64_t k) { return from[size_t(k + 1)] - from[size_t(k)]; };
    const int64_t start = from[1] - int64_t(std::llround(spec.firstCut * double(span(0))));
    const int64_t end =
        from[size_t(n - 1)] + int64_t(std::llround(spec.lastCut * double(span(n - 1))));
    // Shown from the beat on, a held last value holds its pressures too;
    // otherwise a pressure may already show the beat after the series.
    const int64_t lastPressure = spec.placement == ValuePlacement::FromBeat ? n - 1 : n;
    const auto pressure = [&](int64_t k, bool systolic) {
        const SeriesBeat& b = series[size_t(std::clamp<int64_t>(k, 0, n - 1))];
        const int v = systolic ? b.sbp : b.dbp;
        if (k < 0)
            return (v > 0 ? v : 100) + (systolic ? 7 : 5);
        if (k >= n)
            return (v > 0 ? v : 100) + (systolic ? 9 : 4);
        return v;
    };
    std::vector<const MidBeatUpdate*> sbpUpdate(static_cast<size_t>(n)),
        dbpUpdate(static_cast<size_t>(n));
    for (const MidBeatUpdate& u : spec.updates)
        if (u.beat < size_t(n))
            (u.column == 2 ? sbpUpdate : dbpUpdate)[u.beat] = &u;
    file.sbpAtUs = ChannelMoments(series, spec, 2);
    file.dbpAtUs = ChannelMoments(series, spec, 3);
    const auto momentsOf = [&](bool systolic) -> const std::vector<int64_t>& {
        return systolic ? file.sbpAtUs : file.dbpAtUs;
    };
    // Where beat k's value begins to show in a channel, and how long after
    // its start in the RR column that is.
    const auto momentOf = [&](bool systolic, int64_t k) { return momentsOf(systolic)[size_t(k)]; };
    const auto lagOf = [&](bool systolic, int64_t k) {
        return momentOf(systolic, k) - from[size_t(k)];
    };
    // What a pressure column shows at a time: whose value, which value, and
    // whether it is the one an update shows first.
    struct Shows {
        int64_t beat = -1;
        int value = 0;
        bool first = false;
    };
    const auto shows = [&](int64_t us, bool systolic) {
        const int64_t b = BeatAt(momentsOf(systolic), 0, us, -1, lastPressure);
        Shows s{b, pressure(b, systolic), false};
        if (b >= 0 && b < n) {
            const MidBeatUpdate* u = (systolic ? sbpUpdate : dbpUpdate)[size_t(b)];
            if (u && us < momentOf(systolic, b) + int64_t(u->at * double(span(b)))) {
                s.value = u->shownFirst;
                s.first = true;
            }
        }
        return s;
    };
    const bool oddSbp = spec.odd != OddColumn::None && spec.oddColumn == 2;
    const bool oddDbp = spec.odd != OddColumn::None && spec.oddColumn == 3;
    // A pressure wave over each beat, or noise: a new value nearly every sample.
    const auto oddText = [&](int64_t us, int64_t sample) {
        if (spec.odd == OddColumn::Waveform) {
            const int64_t k = BeatAt(from, 0, us, 0, n - 1);
            const SeriesBeat& b = series[size_t(k)];
            const double phase = double(us - from[size_t(k)]) / double(span(k));
            const double low = b.dbp > 0 ? b.dbp : 70, high = b.sbp > 0 ? b.sbp : 120;
            const double shape = phase < 0.25 ? std::sin(phase * 2 * std::numbers::pi)
                                              : std::exp(-(phase - 0.25) * 4);
            return FormatFixed(low + (high - low) * std::clamp(shape, 0.0, 1.0), 2);
        }
        uint64_t h = uint64_t(sample) * 0x9E3779B97F4A7C15ULL;
        h ^= h >> 29;
        return FormatFixed(100 + double(h % 4000) / 100, 2);
    };
    std::vector<int> textsWritten(spec.cells.size());

    std::vector<std::string> texts;
    for (const SeriesBeat& b : series)
        texts.push_back(ChannelText(spec.channel, b.rrMs, spec.decimals));
    const auto longest = [&](int64_t k) {
        return LongestShown(spec.channel, series[size_t(k)].rrMs, spec.decimals);
    };
    const auto shortestOf = [&](int64_t k) {
        return ShortestShown(spec.channel, series[size_t(k)].rrMs, spec.decimals);
    };

    std::string& t = file.text;
    const bool inMs = spec.timeUnit == TimeUnit::Milliseconds;
    t = inMs ? "Interval=\t" + FormatGeneral(1000.0 / spec.rate) + " ms\r\n"
             : "Interval=\t" + FormatGeneral(1.0 / spec.rate) + " s\r\n";
    for (const char* line : HeadLines)
        t += std::string(line) + "\r\n";
    std::vector<Row> rows;
    int block = 0;
    std::vector<int64_t> blockStarts{0}; // the first block's times are the series'
    bool pendingBlock = false;
    for (int64_t i = (start + stepUs - 1) / stepUs; i * stepUs < end; ++i) {
        const int64_t us = i * stepUs;
        bool left = false;
        for (const SampleGap& g : spec.gaps)
            if (us >= g.fromUs && us < g.fromUs + g.lengthUs) {
                left = true;
                pendingBlock = pendingBlock || g.newBlock;
            }
        if (left)
            continue;
        // A break before the first sample begins no block.
        if (pendingBlock && file.samples == 0)
            pendingBlock = false;
        if (pendingBlock) {
            for (const char* line : HeadLines)
                t += std::string(line) + "\r\n";
            ++block;
            blockStarts.push_back(us);
            pendingBlock = false;
        }
        ++file.samples;
        Row row{us, block};
        row.rr = BeatAt(from, 0, us, 0, n - 1);
        const Shows sbp = shows(us, true), dbp = shows(us, false);
        std::string cells[4] = {
            inMs ? FormatFixed(double(us - blockStarts.back()) / 1e3, timeDecimals - 3)
                 : FormatFixed(double(us - blockStarts.back()) / 1e6, timeDecimals),
            std::find(spec.blankRR.begin(), spec.blankRR.end(), size_t(row.rr)) !=
                    spec.blankRR.end()
                ? std::string()
                : texts[size_t(row.rr)],
            oddSbp          ? oddText(us, i)
            : sbp.value > 0 ? std::to_string(sbp.value)
                            : spec.missingText,
            oddDbp          ? oddText(us, i)
            : dbp.value > 0 ? std::to_string(dbp.value)
                            : spec.missingText};
        bool texted[4] = {};
        for (size_t c = 0; c < spec.cells.size(); ++c)
            if (us >= spec.cells[c].fromUs && textsWritten[c] < spec.cells[c].samples) {
                cells[spec.cells[c].column] = spec.cells[c].text;
                texted[spec.cells[c].column] = true;
                ++textsWritten[c];
            }
        // A cell holds no number where a text was put, the RR is blank or a
        // reading is missing.
        const bool written[4] = {true, !cells[1].empty(), oddSbp || sbp.value > 0,
                                 oddDbp || dbp.value > 0};
        const auto number = [&](int c) {
            return texted[c] ? TryParseNumber(cells[c]).has_value() : written[c];
        };
        row.timeShown = number(0);
        if (!number(1))
            row.rr = -1;
        row.sbp = !oddSbp && number(2) && sbp.beat >= 0 && sbp.beat < n ? sbp.beat : -1;
        row.dbp = !oddDbp && number(3) && dbp.beat >= 0 && dbp.beat < n ? dbp.beat : -1;
        row.sbpFirst = sbp.first;
        row.dbpFirst = dbp.first;
        t += cells[0] + "\t" + cells[1] + "\t" + cells[2] + "\t" + cells[3] + "\r\n";
        if (row.timeShown)
            rows.push_back(row);
    }
    file.blocks = block + 1;
    const auto fileMs = [&](int64_t us, int b) {
        return double(us - blockStarts[size_t(b)]) / 1000;
    };

    // What the file shows of each beat.
    const auto beats = static_cast<size_t>(n);
    std::vector<int64_t> rrSamples(beats);
    for (const Row& r : rows)
        if (r.rr >= 0)
            ++rrSamples[size_t(r.rr)];
    double shortest = std::numeric_limits<double>::infinity();
    file.shortestLo = std::numeric_limits<double>::infinity();
    for (int64_t k = 0; k < n; ++k)
        if (rrSamples[size_t(k)] > 0) {
            shortest = std::min(shortest,
                                ShownInterval(spec.channel, series[size_t(k)].rrMs, spec.decimals));
            file.shortestLo = std::min(file.shortestLo, shortestOf(k));
        }

    // The value a pressure column shows first for a beat.
    const auto firstShown = [&](int64_t k, bool systolic) {
        const MidBeatUpdate* u = (systolic ? sbpUpdate : dbpUpdate)[size_t(k)];
        return u ? u->shownFirst : pressure(k, systolic);
    };
    // The runs of one RR text as the file shows them: a run breaks where
    // the RR text changes, or where samples with an RR number are missing
    // for half the shortest interval or more (a pause, or a new block).
    std::vector<int64_t> runOf(beats, -1), blockOf(beats, 0), firstRRUs(beats, 0);
    std::vector<RunStart> runStarts;
    std::vector<int64_t> runFirst, runLast, runBeatBefore;
    // How many samples of a run show its first beat, and its last.
    std::vector<int64_t> runFirstSamples, runLastSamples;
    // What the RR column shows without a pause: the pressures of its beats
    // are read there.
    struct Stretch {
        int64_t firstUs = 0, lastUs = 0;
        int block = 0;
    };
    std::vector<Stretch> stretches;
    std::vector<int64_t> stretchOf(beats, -1);
    const Row* prev = nullptr;
    for (const Row& r : rows) {
        if (r.rr < 0)
            continue;
        const double hole = prev ? double(r.us - prev->us - stepUs) : 0;
        const bool sameBlock = prev && prev->block == r.block;
        // A hole of half the shortest interval, or of 200 ms, may hide a beat:
        // a premature one may be that short, but no heart beats faster.
        const bool joined = sameBlock && hole < std::min(shortest * 1000 / 2, 200000.0);
        const auto k = size_t(r.rr);
        if (!joined)
            stretches.push_back({r.us, r.us, r.block});
        stretches.back().lastUs = r.us;
        if (stretchOf[k] < 0)
            stretchOf[k] = int64_t(stretches.size()) - 1;
        if (prev && !joined)
            file.pauses.push_back({prev->block, fileMs(prev->us + stepUs, prev->block),
                                   double(r.us - prev->us) / 1000, !sameBlock,
                                   file.runs.size() - 1});
        if (!joined || texts[k] != texts[size_t(prev->rr)]) {
            if (joined)
                file.runs.back().afterMs = fileMs(r.us, r.block);
            const double first = fileMs(r.us, r.block);
            file.runs.push_back({r.block,
                                 first,
                                 0,
                                 joined ? fileMs(prev->us, r.block) : first,
                                 0,
                                 shortestOf(r.rr),
                                 longest(r.rr),
                                 {}});
            runStarts.push_back(!prev        ? RunStart::File
                                : !sameBlock ? RunStart::Block
                                : !joined    ? RunStart::Pause
                                             : RunStart::Change);
            runFirst.push_back(r.rr);
            runBeatBefore.push_back(prev ? prev->rr : -1);
            runLast.push_back(r.rr);
            runFirstSamples.push_back(0);
            runLastSamples.push_back(0);
        }
        file.runs.back().lastMs = fileMs(r.us, r.block);
        file.runs.back().afterMs = file.runs.back().lastMs + file.stepMs;
        if (runLast.back() != r.rr)
            runLastSamples.back() = 0;
        runLast.back() = r.rr;
        ++runLastSamples.back();
        if (r.rr == runFirst.back())
            ++runFirstSamples.back();
        if (runOf[k] < 0) {
            runOf[k] = int64_t(file.runs.size()) - 1;
            blockOf[k] = r.block;
            firstRRUs[k] = r.us;
        }
        prev = &r;
    }

    // Where the file shows a beat's final value in a sample that is clearly
    // its own: farther than a sample and three standard deviations of the
    // channel's jitter from the beat's moment and from the next beat's,
    // where the RR column shows the beat without a pause, the beat not cut by
    // the file's start or end or a pause. Elsewhere (a text or empty cells
    // over it, only samples close to its ends) the value may be read as
    // missing, or as the one an update shows first.
    std::vector<bool> sbpShown(beats), dbpShown(beats);
    for (const bool systolic : {true, false}) {
        const std::vector<int64_t>& at = momentsOf(systolic);
        const int64_t margin =
            stepUs + 3 * std::max<int64_t>(0, systolic ? spec.sbpJitterUs : spec.dbpJitterUs);
        std::vector<bool>& shown = systolic ? sbpShown : dbpShown;
        for (const Row& r : rows) {
            const int64_t beat = systolic ? r.sbp : r.dbp;
            if (beat < 0 || (systolic ? r.sbpFirst : r.dbpFirst) || stretchOf[size_t(beat)] < 0)
                continue;
            const Stretch& st = stretches[size_t(stretchOf[size_t(beat)])];
            if (r.block == st.block && r.us >= st.firstUs && r.us <= st.lastUs &&
                r.us - at[size_t(beat)] > margin && at[size_t(beat + 1)] - r.us > margin)
                shown[size_t(beat)] = true;
        }
    }
    for (int64_t k = 0; k < n; ++k) {
        if (rrSamples[size_t(k)] == 0)
            continue;
        const Stretch& st = stretches[size_t(stretchOf[size_t(k)])];
        if (from[size_t(k)] < st.firstUs || from[size_t(k + 1)] > st.lastUs + stepUs)
            sbpShown[size_t(k)] = dbpShown[size_t(k)] = false;
    }

    // Whether the next run begins with a change of the RR text.
    std::vector<bool> runEndsAtChange(file.runs.size());
    for (size_t q = 0; q + 1 < file.runs.size(); ++q) {
        runEndsAtChange[q] = runStarts[q + 1] == RunStart::Change;
        file.runs[q].endsAtChange = runEndsAtChange[q];
    }
    for (size_t q = 0; q < file.runs.size(); ++q)
        file.runs[q].endsBlock = q + 1 == file.runs.size() || runStarts[q + 1] == RunStart::Block;

    // A pressure proves a beat where it changes to the beat's value inside
    // its run at the beat's moment, both values shown close around the
    // change, a beat after one whose start the file shows or a beat before
    // one.
    const auto provenByPressure = [&](int64_t k, bool systolic) {
        const int64_t lagUs = lagOf(systolic, k);
        const int was = pressure(k - 1, systolic), is = firstShown(k, systolic);
        if (was <= 0 || is <= 0 || was == is || runOf[size_t(k)] < 0 ||
            runOf[size_t(k)] != runOf[size_t(k - 1)])
            return false;
        const ExportedRun& run = file.runs[size_t(runOf[size_t(k)])];
        const int64_t change = momentOf(systolic, k);
        const auto near =
            int64_t(ShownInterval(spec.channel, series[size_t(k)].rrMs, spec.decimals) * 1000 / 8);
        const auto showsValue = [&](const Row& r, int64_t beat, bool finalValue) {
            return (systolic ? r.sbp : r.dbp) == beat &&
                   (!finalValue || !(systolic ? r.sbpFirst : r.dbpFirst));
        };
        // The last sample before the change that shows the value before,
        // and the first after it that shows the beat's.
        const auto at = std::lower_bound(rows.begin(), rows.end(), change,
                                         [](const Row& r, int64_t us) { return r.us < us; });
        auto after = at;
        while (after != rows.end() && after->us <= change + near && !showsValue(*after, k, false))
            ++after;
        auto before = at;
        while (before != rows.begin() && std::prev(before)->us >= change - near &&
               !showsValue(*std::prev(before), k - 1, true))
            --before;
        if (after == rows.end() || !showsValue(*after, k, false) || before == rows.begin() ||
            !showsValue(*std::prev(before), k - 1, true))
            return false;
        const Row& last = *std::prev(before);
        // Clear of the run's first and last samples.
        const int64_t runFirstUs =
            int64_t(std::llround(run.firstMs * 1000)) + blockStarts[size_t(run.block)];
        const int64_t runLastUs =
            int64_t(std::llround(run.lastMs * 1000)) + blockStarts[size_t(run.block)];
        return last.block == after->block && last.us >= change - near &&
               after->us <= change + near && last.us - lagUs >= runFirstUs + 2 * stepUs &&
               after->us - lagUs <= runLastUs - 2 * stepUs;
    };

    // What the file proves, and what no conversion can tell, where a
    // conversion pairs the values of the channels in paired (Pairing) with
    // their beats: a channel whose pairing it cannot tell proves nothing.
    const auto proofs = [&](int paired) {
        const auto uses = [&](bool systolic) {
            return (paired & (systolic ? SbpPaired : DbpPaired)) != 0 &&
                   !(systolic ? oddSbp : oddDbp);
        };
        // The file shows two beats' pressures differ.
        const auto pressuresDiffer = [&](int64_t a, int64_t b) {
            for (const bool systolic : {true, false}) {
                const int va = pressure(a, systolic), vb = pressure(b, systolic);
                const std::vector<bool>& shown = systolic ? sbpShown : dbpShown;
                if (uses(systolic) && va > 0 && vb > 0 && va != vb && shown[size_t(a)] &&
                    shown[size_t(b)])
                    return true;
            }
            return false;
        };
        // What the RR column proves, and what no conversion can tell.
        std::vector<bool> proven(beats), untold(beats), fixedStart(beats);
        for (size_t q = 0; q < file.runs.size(); ++q) {
            const int64_t k = runFirst[q];
            const int64_t others = runLast[q] - runFirst[q];
            // A beat cut by an edge can be told from its run's other beats
            // only where it shows longer than their imprecision.
            const auto shortCut = [&](int64_t b, int64_t samples) {
                return double(samples * stepUs) <=
                       double(others) * (longest(b) - shortestOf(b)) * 1000 + 3.0 * double(stepUs);
            };
            const RunStart how = runStarts[q];
            if (how == RunStart::Change) {
                proven[size_t(k)] = fixedStart[size_t(k)] = true;
            } else if (runBeatBefore[q] == k) {
                // The beat before the break goes on; shown only briefly, the
                // beat after it may be taken for it.
                if (others > 0 && shortCut(k, runFirstSamples[q]) && !pressuresDiffer(k + 1, k))
                    untold[size_t(k + 1)] = how == RunStart::Block;
            } else if (runBeatBefore[q] >= 0 &&
                       texts[size_t(k)] == texts[size_t(runBeatBefore[q])] &&
                       !pressuresDiffer(k, runBeatBefore[q])) {
                // It may be the beat before the break going on (shown from
                // the beat on, a value lasts until the next beat, however
                // late; a file need not show its placement): after a pause
                // the place is told, after a new block the break is not in
                // the file.
                untold[size_t(k)] = how == RunStart::Block;
            } else if (others > 0 && shortCut(k, runFirstSamples[q])) {
                untold[size_t(k)] = how != RunStart::Pause;
                proven[size_t(k + 1)] = true;
            } else {
                proven[size_t(k)] = true;
            }
            // The last beat shown where the file or a block ends; a run that
            // fills its block may hold any of its beats cut by its edges.
            if (file.runs[q].endsBlock && (how == RunStart::File || how == RunStart::Block))
                for (int64_t b = runFirst[q]; b <= runLast[q]; ++b)
                    untold[size_t(b)] = true;
            if (file.runs[q].endsBlock && others > 0 &&
                (spec.placement == ValuePlacement::FromBeat ||
                 shortCut(runLast[q], runLastSamples[q])))
                untold[size_t(runLast[q])] = true;
        }
        // Before a pause or an end, the last beat a pressure proves may be
        // the beat before going on (shown from the beat on, its value lasts
        // the next interval, which the file does not show): it proves
        // nothing.
        std::vector<bool> byPressure(beats), blocked(beats);
        for (const bool blocking : {true, false}) {
            std::fill(byPressure.begin(), byPressure.end(), false);
            for (bool changed = true; changed;) {
                changed = false;
                for (int64_t k = 1; k < n; ++k) {
                    const auto b = size_t(k);
                    if (byPressure[b] || blocked[b])
                        continue;
                    const bool startKnown = fixedStart[b - 1] || byPressure[b - 1];
                    const bool nextKnown =
                        k + 1 < n &&
                        (fixedStart[b + 1] || (byPressure[b + 1] && runOf[b + 1] == runOf[b]));
                    if ((startKnown || nextKnown) && ((uses(true) && provenByPressure(k, true)) ||
                                                      (uses(false) && provenByPressure(k, false))))
                        byPressure[b] = changed = true;
                }
            }
            for (size_t q = 0; blocking && q < file.runs.size(); ++q) {
                if (runEndsAtChange[q])
                    continue;
                for (int64_t k = runLast[q]; k >= runFirst[q]; --k)
                    if (byPressure[size_t(k)]) {
                        blocked[size_t(k)] = true;
                        break;
                    }
            }
        }
        for (size_t b = 0; b < beats; ++b) {
            proven[b] = proven[b] || byPressure[b];
            untold[b] = untold[b] && !proven[b];
        }
        return std::pair{proven, untold};
    };
    std::array<std::pair<std::vector<bool>, std::vector<bool>>, 4> proof;
    for (int paired = 0; paired < 4; ++paired)
        proof[size_t(paired)] = proofs(paired);

    // The beats a break between blocks hides are not in the file.
    std::vector<std::pair<int64_t, int64_t>> breaks;
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i].block != rows[i - 1].block)
            breaks.emplace_back(rows[i - 1].us, rows[i].us);
    const auto inNewBlockGap = [&](int64_t k) {
        return std::any_of(breaks.begin(), breaks.end(), [&](const auto& b) {
            return b.first < from[size_t(k + 1)] && b.second > from[size_t(k)];
        });
    };
    int64_t firstShownBeat = n, lastShownBeat = -1;
    for (int64_t k = 0; k < n; ++k)
        if (rrSamples[size_t(k)] > 0) {
            firstShownBeat = std::min(firstShownBeat, k);
            lastShownBeat = k;
        }
    std::vector<size_t> indexOf(beats, SIZE_MAX);
    for (int64_t k = 0; k < n; ++k) {
        const auto b = size_t(k);
        const SeriesBeat& s = series[b];
        ExportedBeat e;
        e.index = b;
        e.rrMs = ShownInterval(spec.channel, s.rrMs, spec.decimals);
        e.sbp = s.sbp;
        e.dbp = s.dbp;
        if (rrSamples[b] == 0) {
            if (from[b + 1] <= start || from[b] >= end)
                continue;
            e.hidden = true;
            e.untold.fill(k < firstShownBeat || k > lastShownBeat || inNewBlockGap(k));
        } else {
            e.sbpShown = sbpShown[b];
            e.dbpShown = dbpShown[b];
            e.sbpAlt = sbpUpdate[b] ? sbpUpdate[b]->shownFirst : 0;
            e.dbpAlt = dbpUpdate[b] ? dbpUpdate[b]->shownFirst : 0;
            // What the channels show before and after the beat's value.
            e.sbpNeighbours = {pressure(k - 1, true),
                               k + 1 <= lastPressure ? pressure(k + 1, true) : -1};
            e.dbpNeighbours = {pressure(k - 1, false),
                               k + 1 <= lastPressure ? pressure(k + 1, false) : -1};
            e.sbpAny = oddSbp;
            e.dbpAny = oddDbp;
            for (size_t paired = 0; paired < 4; ++paired) {
                e.proven[paired] = proof[paired].first[b];
                e.untold[paired] = proof[paired].second[b];
            }
            e.block = int(blockOf[b]);
            e.fromMs = fileMs(firstRRUs[b], e.block);
            indexOf[b] = file.beats.size();
        }
        file.beats.push_back(e);
    }
    for (int64_t k = 0; k < n; ++k)
        if (runOf[size_t(k)] >= 0)
            file.runs[size_t(runOf[size_t(k)])].beats.push_back(indexOf[size_t(k)]);
    // Shown from the beat on, a last value held past its beat's span is what
    // the next beat would show, were its interval the same: a conversion may
    // write that beat, with any pressures, or leave it out.
    const auto lastBeat = size_t(n - 1);
    if (spec.placement == ValuePlacement::FromBeat && !rows.empty() &&
        rows.back().us >= from[size_t(n)] && rows.back().rr == n - 1 &&
        indexOf[lastBeat] != SIZE_MAX) {
        ExportedBeat e = file.beats[indexOf[lastBeat]];
        e.index = size_t(n);
        e.sbpShown = e.dbpShown = false;
        e.sbpAny = e.dbpAny = true;
        e.proven.fill(false);
        e.untold.fill(true);
        e.fromMs = fileMs(from[size_t(n)], e.block);
        file.runs[size_t(runOf[lastBeat])].beats.push_back(file.beats.size());
        file.beats.push_back(e);
    }
    return file;
}

namespace
{

// What a conversion wrote for a beat's pressure against what the file shows
// of it: null where it may stand, else the kind of the difference.
const char* ReadingDifference(double got, int want, bool shown, int alt, bool any, bool unclear,
                              const std::array<int, 2>& neighbours)
{
    if (any || got == want || (!shown && (got == 0 || (alt > 0 && got == alt))))
        return nullptr;
    const bool neighbour = std::any_of(neighbours.begin(), neighbours.end(),
                                       [&](int v) { return v >= 0 && got == v; });
    if (neighbour && unclear)
        return nullptr;
    if (got == 0)
        return "missing-reading";
    if (neighbour)
        return "neighbour-reading";
    if (alt > 0 && got == alt)
        return "update-reading";
    return "wrong-reading";
}

// The first pressure of a VOR row that may not stand for the beat, by its
// kind, with the column's name and what the file shows.
std::optional<std::pair<const char*, std::string>>
ReadingsDiffer(const std::vector<double>& row, const ExportedBeat& b, int unclear)
{
    if (const char* kind = ReadingDifference(row[2], b.sbp, b.sbpShown, b.sbpAlt, b.sbpAny,
                                             (unclear & SbpPaired) != 0, b.sbpNeighbours))
        return std::pair{kind, "SBP " + FormatGeneral(row[2]) + ", the beat's " +
                                   std::to_string(b.sbp) + (b.sbpShown ? " (shown)" : "")};
    if (const char* kind = ReadingDifference(row[4], b.dbp, b.dbpShown, b.dbpAlt, b.dbpAny,
                                             (unclear & DbpPaired) != 0, b.dbpNeighbours))
        return std::pair{kind, "DBP " + FormatGeneral(row[4]) + ", the beat's " +
                                   std::to_string(b.dbp) + (b.dbpShown ? " (shown)" : "")};
    return std::nullopt;
}

// The row may be the beat's: its interval and its pressures.
bool SameInterval(const std::vector<double>& row, const ExportedBeat& b)
{
    return !b.hidden && row.size() == 5 && std::fabs(row[1] - b.rrMs) <= 0.006;
}
bool Matches(const std::vector<double>& row, const ExportedBeat& b, int unclear)
{
    return SameInterval(row, b) && !ReadingsDiffer(row, b, unclear);
}

// The channels whose pairing a notice's first line calls unclear (Pairing
// bits), and the notice after that line; malformed where the line begins
// so but is not the one form.
struct NoticeHead {
    int unclear = 0;
    std::string rest;
    bool malformed = false;
};
NoticeHead ReadNoticeHead(const std::string& notice)
{
    static const std::string lead = "The file does not show which beat each ";
    NoticeHead h{0, notice, false};
    if (!notice.starts_with(lead))
        return h;
    const size_t eol = notice.find("\r\n");
    const std::string line = notice.substr(0, eol);
    h.rest = eol == std::string::npos ? std::string() : notice.substr(eol + 2);
    const size_t end = line.find(" value belongs to", lead.size());
    const std::string names =
        end == std::string::npos ? std::string() : line.substr(lead.size(), end - lead.size());
    h.unclear = names == "SBP"           ? SbpPaired
                : names == "DBP"         ? DbpPaired
                : names == "SBP and DBP" ? BothPaired
                                         : NoChannelPaired;
    h.malformed = h.unclear == NoChannelPaired || line + "\r\n" != UnclearPairingLine(h.unclear);
    if (h.malformed)
        h.unclear = NoChannelPaired;
    return h;
}

std::string RowText(const std::vector<double>& row)
{
    std::string t;
    for (const double v : row) {
        if (!t.empty())
            t += ' ';
        t += FormatGeneral(v);
    }
    return t;
}

std::string BeatText(const ExportedBeat& b)
{
    return "beat " + std::to_string(b.index) + " (" + FormatGeneral(b.rrMs) + " ms, " +
           std::to_string(b.sbp) + "/" + std::to_string(b.dbp) + (b.hidden ? ", hidden" : "") + ")";
}

// The counts a run's length allows beyond those its intervals' precision
// fixes: the most beats of its text that fit it less the fewest.
int64_t RunSlack(const ExportedRun& run, double stepMs)
{
    const double longest = run.afterMs - run.beforeMs, shortest = run.lastMs - run.firstMs;
    return std::max<int64_t>(0, int64_t(std::floor((longest + stepMs) / run.lo)) -
                                    int64_t(std::ceil(std::max(0.0, shortest - stepMs) / run.hi)));
}

} // namespace

std::string ConversionDifference(const convert::ChartBeats& got, const ChartExportFile& file)
{
    const std::vector<std::vector<double>> rows = VorRows(got.pass.vor);
    const std::vector<ExportedBeat>& beats = file.beats;
    const NoticeHead head = ReadNoticeHead(got.pass.notice);
    const int unclear = head.unclear;
    const auto paired = size_t(BothPaired & ~unclear);
    // Where a doubt says a beat may be missing: before VOR beat o.
    const auto told = [&](size_t o) {
        return std::any_of(got.doubts.begin(), got.doubts.end(), [&](const convert::ChartDoubt& d) {
            return int64_t(o) >= d.firstBeat && int64_t(o) <= d.firstBeat + d.keptBeats;
        });
    };
    const auto mayLose = [&](const ExportedBeat& b, size_t o) {
        return !b.proven[paired] && (b.untold[paired] || told(o));
    };
    // aligns[k][o]: beats k.. give rows o.., each row the next beat shown
    // and every beat left out unproven and told (or untold by any file).
    const size_t width = rows.size() + 1;
    std::vector<char> aligns((beats.size() + 1) * width, 0);
    const auto at = [&](size_t k, size_t o) -> char& { return aligns[k * width + o]; };
    at(beats.size(), rows.size()) = 1;
    for (size_t k = beats.size(); k-- > 0;)
        for (size_t o = rows.size() + 1; o-- > 0;)
            at(k, o) =
                (o < rows.size() && Matches(rows[o], beats[k], unclear) && at(k + 1, o + 1)) ||
                (mayLose(beats[k], o) && at(k + 1, o));
    if (!at(0, 0)) {
        // The alignment that parts least from the export: a beat left out
        // where it may not be, or a row of no beat, weighs more than any
        // number of pressures; the first such step tells how it parts.
        constexpr int64_t Beat = 1 << 20;
        std::vector<int64_t> cost((beats.size() + 1) * width, 0);
        const auto c = [&](size_t k, size_t o) -> int64_t& { return cost[k * width + o]; };
        const auto keep = [&](size_t k, size_t o) {
            return SameInterval(rows[o], beats[k])
                       ? c(k + 1, o + 1) + (ReadingsDiffer(rows[o], beats[k], unclear) ? 1 : 0)
                       : std::numeric_limits<int64_t>::max();
        };
        for (size_t k = beats.size() + 1; k-- > 0;)
            for (size_t o = rows.size() + 1; o-- > 0;) {
                if (k == beats.size() && o == rows.size())
                    continue;
                int64_t best = std::numeric_limits<int64_t>::max();
                if (k < beats.size() && o < rows.size())
                    best = keep(k, o);
                if (k < beats.size())
                    best = std::min(best, c(k + 1, o) + (mayLose(beats[k], o) ? 0 : Beat));
                if (o < rows.size())
                    best = std::min(best, c(k, o + 1) + Beat);
                c(k, o) = best;
            }
        for (size_t k = 0, o = 0; k < beats.size() || o < rows.size();) {
            if (k < beats.size() && o < rows.size() && keep(k, o) == c(k, o)) {
                if (const auto d = ReadingsDiffer(rows[o], beats[k], unclear))
                    return std::string(d->first) + ": VOR beat " + std::to_string(o) + " (" +
                           RowText(rows[o]) + ") is " + BeatText(beats[k]) + ": " + d->second;
                ++k;
                ++o;
            } else if (k < beats.size() &&
                       c(k + 1, o) + (mayLose(beats[k], o) ? 0 : Beat) == c(k, o)) {
                const ExportedBeat& b = beats[k];
                if (b.proven[paired])
                    return "proven-lost: " + BeatText(b) + " is proven but missing at VOR beat " +
                           std::to_string(o) +
                           (o < rows.size() ? ", which is " + RowText(rows[o]) : "");
                if (!mayLose(b, o))
                    return "untold-loss: " + BeatText(b) + " is left out before VOR beat " +
                           std::to_string(o) + " where no doubt is told";
                ++k;
            } else {
                return "invented: VOR beat " + std::to_string(o) + " (" + RowText(rows[o]) +
                       ") is no beat of the export there";
            }
        }
        return "invented: the beats do not follow the export";
    }
    // An alignment in which no doubt names more beats left out at its place
    // than it says: each beat left out lies before a VOR beat o, and a doubt
    // whose beats reach o takes it while it has room. used[k][o]: the fewest
    // taken from the doubts at o on the way to beat k, row o.
    std::vector<int64_t> placeOf(rows.size() + 1, -1), room(rows.size() + 1, 0);
    for (size_t o = 0; o <= rows.size(); ++o)
        for (size_t d = 0; d < got.doubts.size(); ++d) {
            const convert::ChartDoubt& doubt = got.doubts[d];
            if (int64_t(o) < doubt.firstBeat || int64_t(o) > doubt.firstBeat + doubt.keptBeats)
                continue;
            if (placeOf[o] < 0)
                placeOf[o] = int64_t(d);
            room[o] += doubt.upTo;
        }
    constexpr int64_t None = std::numeric_limits<int64_t>::max();
    const auto cell = [&](size_t k, size_t o) { return k * width + o; };
    // Beats alike may be kept early or late; either way is kept where it
    // tells every beat left out.
    std::vector<std::vector<int64_t>> rowsOf;
    std::string overflow;
    for (const bool late : {false, true}) {
        std::vector<int64_t> used((beats.size() + 1) * width, None);
        std::vector<char> how((beats.size() + 1) * width, 0); // 1 kept, 2 left out
        used[cell(0, 0)] = 0;
        const auto better = [&](int64_t u, size_t c) {
            return u != None && (u < used[c] || (late && u == used[c]));
        };
        for (size_t k = 0; k < beats.size(); ++k)
            for (size_t o = 0; o <= rows.size(); ++o) {
                const int64_t u = used[cell(k, o)];
                if (u == None)
                    continue;
                if (o < rows.size() && Matches(rows[o], beats[k], unclear)) {
                    const int64_t next =
                        placeOf[o + 1] >= 0 && placeOf[o + 1] == placeOf[o] ? u : 0;
                    if (better(next, cell(k + 1, o + 1))) {
                        used[cell(k + 1, o + 1)] = next;
                        how[cell(k + 1, o + 1)] = 1;
                    }
                }
                const ExportedBeat& b = beats[k];
                const int64_t lost = b.untold[paired]                   ? u
                                     : !b.proven[paired] && u < room[o] ? u + 1
                                                                        : None;
                if (better(lost, cell(k + 1, o))) {
                    used[cell(k + 1, o)] = lost;
                    how[cell(k + 1, o)] = 2;
                }
            }
        if (used[cell(beats.size(), rows.size())] == None) {
            // The last beat an alignment that tells every beat left out
            // reaches.
            size_t k = beats.size();
            while (k > 0 && std::all_of(used.begin() + std::ptrdiff_t(cell(k, 0)),
                                        used.begin() + std::ptrdiff_t(cell(k, 0) + width),
                                        [&](int64_t u) { return u == None; }))
                --k;
            overflow = "untold-loss: more beats are left out than the doubts tell, from " +
                       (k < beats.size() ? BeatText(beats[k]) : std::string("the end")) +
                       " (doubts: " + std::to_string(got.doubts.size()) + ")";
            break;
        }
        std::vector<int64_t> rowOf(beats.size(), -1);
        for (size_t k = beats.size(), o = rows.size(); k > 0; --k)
            if (how[cell(k, o)] == 1)
                rowOf[k - 1] = int64_t(--o);
        rowsOf.push_back(rowOf);
    }
    if (!overflow.empty())
        return overflow;
    double running = 0;
    for (size_t k = 0; k < beats.size(); ++k)
        if (rowsOf[0][k] >= 0) {
            running += beats[k].rrMs;
            const auto o = size_t(rowsOf[0][k]);
            if (std::fabs(rows[o][0] - running) > 0.011)
                return "running-time: VOR beat " + std::to_string(o) + " has the running time " +
                       FormatGeneral(rows[o][0]) + ", its beats' intervals sum to " +
                       FormatGeneral(running);
        }

    // Each doubt lies at a pause or a run of the file, tells no more than
    // the file can hold there, and names the place in the file and in the
    // recording.
    const auto lostIn = [&](const ExportedRun& run) {
        int64_t most = 0;
        for (const std::vector<int64_t>& rowOf : rowsOf)
            most = std::max(most, int64_t(std::count_if(run.beats.begin(), run.beats.end(),
                                                        [&](size_t k) { return rowOf[k] < 0; })));
        return most;
    };
    // How many more beats a run may hold than a conversion keeps: as its
    // length allows at its text's precision, and, where it ends unseen shown
    // from the beat on, as many as fit before the last value's interval,
    // which the file does not show.
    const auto slack = [&](const ExportedRun& run) {
        int64_t more = RunSlack(run, file.stepMs) + lostIn(run);
        if (!run.endsAtChange &&
            (file.placement == ValuePlacement::FromBeat || got.placementUnclear))
            more = std::max(
                more, int64_t(std::floor((run.lastMs - run.firstMs + 3 * file.stepMs) / run.lo)) -
                          int64_t(run.beats.size()) + lostIn(run) +
                          // the beat a new block cuts may be
                          // written after it
                          (run.endsBlock ? 1 : 0));
        return more;
    };
    const double tol = file.stepMs / 2 + 1e-6;
    for (size_t d = 0; d < got.doubts.size(); ++d) {
        const convert::ChartDoubt& doubt = got.doubts[d];
        const std::string which = "doubt " + std::to_string(d) + " (from " +
                                  FormatGeneral(doubt.fileS) + " s in the file, up to " +
                                  std::to_string(doubt.upTo) + ")";
        if ((doubt.block > 0) != (file.blocks > 1))
            return "doubt-place: " + which + " names the block of a file of " +
                   std::to_string(file.blocks);
        const int block = std::max(0, doubt.block - 1);
        const double place = doubt.fileS * 1000;
        int64_t most = 0;
        if (doubt.kind == convert::ChartDoubt::Kind::SameValue) {
            // The last run that begins by then.
            const ExportedRun* run = nullptr;
            for (const ExportedRun& r : file.runs)
                if (r.block == block && place >= r.beforeMs - tol)
                    run = &r;
            if (!run || place > run->afterMs + tol)
                return "doubt-place: " + which + " lies in no run of one RR text";
            // A channel not paired with its beats places those its pressures
            // show only to a beat.
            most = slack(*run) + (got.placementUnclear ? 1 : 0) + (unclear != 0 ? 1 : 0);
        } else {
            const auto pause =
                std::find_if(file.pauses.begin(), file.pauses.end(), [&](const ExportedPause& p) {
                    return !p.newBlock && p.block == block && std::fabs(place - p.startMs) <= tol;
                });
            if (pause == file.pauses.end())
                return "doubt-place: " + which + " lies at no pause of the file";
            // The pauses told at once: with the runs between them that the
            // file shows only between pauses.
            double ms = 0;
            int64_t pauses = 0;
            auto last = pause;
            for (auto p = pause; p != file.pauses.end() && !p->newBlock; ++p) {
                ms += p->ms;
                ++pauses;
                last = p;
                const auto next = std::next(p);
                if (next == file.pauses.end() || next->newBlock ||
                    next->runBefore != p->runBefore + 1)
                    break;
            }
            // A beat the RR column leaves empty may be shorter than any it
            // shows, though not by half; each pause may cut a beat on either
            // side.
            most = int64_t(std::floor(ms / (file.shortestLo / 2))) + pauses + 1;
            for (size_t q = pause->runBefore; q <= last->runBefore + 1 && q < file.runs.size(); ++q)
                most += slack(file.runs[q]);
        }
        if (doubt.upTo > most)
            return "doubt-bound: " + which + " tells more than the file can hold there (" +
                   std::to_string(most) + ")";
        // The place in the recording: where the last beat kept before it
        // shows there, in either alignment.
        std::optional<double> closest;
        for (const std::vector<int64_t>& rowOf : rowsOf) {
            std::optional<size_t> shownBefore;
            for (size_t k = 0; k < beats.size(); ++k)
                if (rowOf[k] >= 0 && (beats[k].block < block ||
                                      (beats[k].block == block && beats[k].fromMs <= place + tol)))
                    shownBefore = k;
            // The beat shown there begins at its running time less its
            // interval, or, shown from the beat on, at its running time; a
            // file that does not show its placement may be read either way.
            std::vector<double> expected{0};
            double slack = 2 * file.stepMs;
            if (shownBefore) {
                const std::vector<double>& row = rows[size_t(rowOf[*shownBefore])];
                const ExportedBeat& b = beats[*shownBefore];
                const double offset =
                    b.block == block ? std::clamp(place - b.fromMs, 0.0, row[1]) : row[1];
                expected = {row[0] - row[1] + offset - rows[0][0], row[0] + offset - rows[0][0]};
                slack += row[1] / 2;
            }
            bool near = false;
            for (const double e : expected) {
                const double off = std::fabs(doubt.startS * 1000 - std::max(0.0, e));
                near = near || off <= slack;
                if (!closest || off < std::fabs(doubt.startS * 1000 - *closest))
                    closest = std::max(0.0, e);
            }
            if (near) {
                closest.reset();
                break;
            }
        }
        if (closest)
            return "doubt-place: " + which + " is at " + FormatGeneral(doubt.startS) +
                   " s in the recording, the file shows it at " + FormatGeneral(*closest / 1000);
    }
    if (head.malformed)
        return "notice: its first line does not say which channels' beats it cannot tell in "
               "the one form";
    if (head.rest != convert::ChartNotice(got.doubts, got.placementUnclear))
        return "notice: the notice is not the one of the doubts";
    return {};
}
std::string UnclearPairingLine(int unclear)
{
    const char* names = unclear == SbpPaired ? "SBP" : unclear == DbpPaired ? "DBP" : "SBP and DBP";
    return std::string("The file does not show which beat each ") + names +
           " value belongs to: each beat was given the value that begins to show after the beat "
           "begins in the RR column, or just before.\r\n";
}

int UnclearPairing(const std::string& notice)
{
    return ReadNoticeHead(notice).unclear;
}

std::string DifferenceKind(const std::string& difference)
{
    return difference.empty() ? "ok" : difference.substr(0, difference.find(':'));
}

std::string ChartExport(const std::vector<SeriesBeat>& series, const ChartExportSpec& spec)
{
    return WriteChartExport(series, spec).text;
}

void ChartExportColumns(TImportSettings& s, RRChannel c)
{
    s.ColRRI = 1;
    s.ColSBP = 2;
    s.ColDBP = 3;
    s.EcgFormat = c == RRChannel::HeartRate || c == RRChannel::WholeHeartRate ? 1 : 0;
    s.Gain = c == RRChannel::Seconds ? 1000 : 1;
}

namespace
{

// The settings of an export's conversion pass: its columns, its head.
TImportSettings ExportSettings(RRChannel c)
{
    TImportSettings s;
    ChartExportColumns(s, c);
    s.Offset = int32_t(std::size(HeadLines) + 1);
    return s;
}

} // namespace

convert::ConversionPass ConvertChartExport(const std::string& text, RRChannel c)
{
    return convert::ConvertChartText(text, 4, ExportSettings(c), 1);
}

ExportConversion ConvertExport(const std::vector<SeriesBeat>& series, const ChartExportSpec& spec)
{
    ExportConversion c{WriteChartExport(series, spec), {}};
    c.got = ConvertChartBeats(c.file, spec.channel);
    return c;
}

std::string PlacementAndRate(ValuePlacement placement, int rate)
{
    return std::string(PlacementName(placement)) + ", " + std::to_string(rate) + " Hz";
}

std::vector<SeriesBeat> SinusSeries(int n)
{
    std::vector<SeriesBeat> s;
    for (int k = 0; k < n; ++k)
        s.push_back({int(std::lround(850 + 120 * std::sin(0.3 * k) + 25 * std::sin(1.7 * k))),
                     115 + k * 7 % 17, 72 + k * 3 % 9});
    return s;
}

convert::ChartBeats ConvertChartBeats(const ChartExportFile& file, RRChannel c)
{
    return convert::ReadChartBeats(file.text, 4, ExportSettings(c), 1);
}

std::vector<std::vector<double>> VorRows(const std::string& vor)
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
    return rows;
}

std::string DifferenceFromSeries(const std::string& vor, const std::vector<SeriesBeat>& series,
                                 RRChannel channel)
{
    const std::vector<std::vector<double>> rows = VorRows(vor);
    double running = 0;
    for (size_t k = 0; k < rows.size() && k < series.size(); ++k) {
        const SeriesBeat& b = series[k];
        const double rr = ShownInterval(channel, b.rrMs);
        running += rr;
        // A missing reading leaves the mean missing too.
        const double mbp = b.sbp > 0 && b.dbp > 0 ? b.dbp + (b.sbp - b.dbp) / 3.0 : 0;
        const std::vector<double>& r = rows[k];
        if (r.size() != 5 || std::fabs(r[0] - running) > 0.011 || std::fabs(r[1] - rr) > 0.006 ||
            r[2] != b.sbp || r[4] != b.dbp || std::fabs(r[3] - mbp) > 6e-5)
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

namespace
{

template <typename T> T Pick(std::mt19937_64& rng, const std::vector<T>& list)
{
    return list[std::uniform_int_distribution<size_t>(0, list.size() - 1)(rng)];
}

enum class Rhythm { Sinus, Fibrillation, Tachycardia, Bigeminy };

// What a family asks of its series.
struct SeriesShape {
    std::optional<Rhythm> rhythm;
    bool paced = false;  // a long paced stretch
    bool steady = false; // pressures that stay for a stretch
};

// A beat series of one of several rhythms: sinus with its breathing swing
// and noise, runs of equal intervals, premature beats with their pauses,
// bigeminy, paced stretches short or long, AF, tachycardia; pressures that
// wander, sometimes equal to the beat before, stay for long stretches (a
// calibration hold), or go missing for a beat or a stretch.
std::vector<SeriesBeat> RandomSeries(std::mt19937_64& rng, size_t n, const SeriesShape& shape)
{
    std::uniform_real_distribution<double> unit(0, 1);
    const auto chance = [&](double p) { return unit(rng) < p; };
    const auto between = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    const double which = unit(rng);
    const Rhythm rhythm = shape.rhythm   ? *shape.rhythm
                          : which < 0.7  ? Rhythm::Sinus
                          : which < 0.85 ? Rhythm::Fibrillation
                                         : Rhythm::Tachycardia;
    const double base =
        rhythm == Rhythm::Tachycardia ? 450 + 100 * unit(rng) : 600 + 500 * unit(rng);
    const double swing = rhythm == Rhythm::Tachycardia ? 10 + 20 * unit(rng) : 40 + 140 * unit(rng);
    const double phase = 6.3 * unit(rng);
    // Bigeminy: a premature beat and its pause in turn.
    const double premature = 0.55 + 0.2 * unit(rng), pause = 1.25 + 0.2 * unit(rng);
    std::vector<SeriesBeat> s;
    int sbp = between(105, 150), dbp = between(60, 90);
    size_t pacedFrom = n, pacedTo = n;
    const int pacedRR = Pick(rng, std::vector<int>{1000, 857, 800, 750});
    if (shape.paced) {
        pacedFrom = size_t(between(0, int(n) / 4));
        pacedTo = chance(0.5) ? n : pacedFrom + (n - pacedFrom) * 3 / 4;
    } else if (n >= 40 && chance(0.3)) {
        pacedFrom = size_t(between(5, int(n) - 25));
        pacedTo = pacedFrom + size_t(chance(0.3) ? between(40, int(n)) : between(10, 20));
    }
    // Pressures that stay: both, or one of them, for a stretch.
    size_t steadyFrom = n, steadyTo = n;
    const int steadyWhich = between(0, 2);
    if (shape.steady || chance(0.3)) {
        steadyFrom = size_t(between(0, int(n) - 1));
        steadyTo =
            steadyFrom + size_t(shape.steady ? between(int(n) / 3, int(n)) : between(10, 150));
    }
    int absentFor = 0;
    for (size_t k = 0; k < n; ++k) {
        int rr = int(std::lround(base + swing * std::sin(0.5 * double(k) + phase) +
                                 between(rhythm == Rhythm::Tachycardia ? -10 : -20,
                                         rhythm == Rhythm::Tachycardia ? 10 : 20)));
        if (rhythm == Rhythm::Fibrillation)
            rr = between(400, 1100);
        else if (rhythm == Rhythm::Bigeminy)
            rr = int(std::lround(base * (k % 2 == 0 ? premature : pause))) + between(-15, 15);
        else if (!s.empty() && chance(0.12))
            rr = s.back().rrMs;
        else if (chance(0.03))
            rr = int(0.6 * base);
        else if (!s.empty() && s.back().rrMs < int(0.7 * base))
            rr = int(1.4 * base);
        if (k >= pacedFrom && k < pacedTo)
            rr = pacedRR;
        rr = std::clamp(rr, 350, 2000);
        const bool steady = k >= steadyFrom && k < steadyTo;
        if (!chance(0.15)) {
            if (!steady || steadyWhich == 1)
                sbp = std::clamp(sbp + between(-6, 6), 90, 180);
            if (!steady || steadyWhich == 0)
                dbp = std::clamp(dbp + between(-4, 4), 50, 110);
        }
        if (absentFor == 0 && chance(0.02))
            absentFor = between(3, 10);
        SeriesBeat b{rr, sbp, dbp};
        if (absentFor > 0) {
            b.sbp = b.dbp = 0;
            --absentFor;
        } else {
            if (chance(0.03))
                b.sbp = 0;
            if (chance(0.03))
                b.dbp = 0;
        }
        s.push_back(b);
    }
    return s;
}

// The families of random exports, each named by what it shows most.
constexpr const char* Families[] = {
    "plain",    "jitter",     "drift",    "step",     "shift",    "dbp-end",    "before-rr",
    "late",     "short",      "low-rate", "ms-time",  "updates",  "odd-column", "pauses",
    "blank-rr", "text-cells", "paced",    "whole-hr", "bigeminy", "af",         "steady"};

} // namespace

RandomChartExport MakeRandomChartExport(std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> unit(0, 1);
    const auto chance = [&](double p) { return unit(rng) < p; };
    const auto between = [&](int64_t lo, int64_t hi) {
        return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
    };
    RandomChartExport e;
    e.family = Pick(rng, std::vector<std::string>(std::begin(Families), std::end(Families)));
    const std::string& family = e.family;
    const bool plain = family == "plain";
    ChartExportSpec& spec = e.spec;
    spec.placement = chance(0.5) ? ValuePlacement::BeforeBeat : ValuePlacement::FromBeat;
    spec.rate = family == "low-rate"
                    ? Pick(rng, std::vector<int>{50, 40, 25, 20, 10})
                    : Pick(rng, std::vector<int>{1000, 500, 400, 250, 200, 100, 50, 25, 20, 10});
    struct Text {
        RRChannel channel;
        int decimals;
    };
    const Text text = family == "whole-hr"
                          ? Text{RRChannel::WholeHeartRate, 0}
                          : Pick(rng, std::vector<Text>{{RRChannel::Seconds, 2},
                                                        {RRChannel::Seconds, 3},
                                                        {RRChannel::Seconds, 4},
                                                        {RRChannel::Milliseconds, 0},
                                                        {RRChannel::Milliseconds, 1},
                                                        {RRChannel::HeartRate, 0},
                                                        {RRChannel::HeartRate, 1},
                                                        {RRChannel::HeartRate, 2},
                                                        {RRChannel::HeartRate, 6}});
    spec.channel = text.channel;
    spec.decimals = text.decimals;
    spec.timeUnit = family == "ms-time" ? TimeUnit::Milliseconds : TimeUnit::Seconds;
    // Some 4000 samples an export, or a few beats.
    const double stepMs = 1000.0 / spec.rate;
    const auto beats = family == "short" ? size_t(between(4, 20))
                                         : size_t(std::clamp(4000 * stepMs / 850, 12.0, 160.0));
    SeriesShape shape;
    if (family == "af")
        shape.rhythm = Rhythm::Fibrillation;
    else if (family == "bigeminy" || (family == "dbp-end" && chance(0.5)))
        shape.rhythm = Rhythm::Bigeminy;
    else if (plain)
        shape.rhythm = Rhythm::Sinus;
    shape.paced = family == "paced" || (family == "whole-hr" && chance(0.5));
    shape.steady = family == "steady";
    e.series = RandomSeries(rng, beats, shape);
    const std::vector<SeriesBeat>& series = e.series;
    const auto n = int64_t(series.size());
    int shortest = 100000;
    double mean = 0;
    for (const SeriesBeat& b : series) {
        shortest = std::min(shortest, b.rrMs);
        mean += b.rrMs / double(series.size());
    }
    const auto ms = [](double v) { return int64_t(std::llround(v * 1000)); };
    // Each channel's moment: a lag from the beat's start in the RR column,
    // early or late, up to a whole beat.
    const auto anyLag = [&] { return ms((unit(rng) * 1.45 - 0.5) * shortest); };
    if (chance(0.6)) {
        spec.sbpLagUs = anyLag();
        spec.dbpLagUs = anyLag();
    }
    if (family == "late") {
        spec.sbpLagUs = ms((0.4 + 0.6 * unit(rng)) * mean);
        spec.dbpLagUs = chance(0.5) ? ms((0.4 + 0.6 * unit(rng)) * mean) : anyLag();
    } else if (family == "before-rr") {
        spec.sbpLagUs = -ms(60 + 80 * unit(rng));
        spec.dbpLagUs = -ms(60 + 80 * unit(rng));
    } else if (family == "paced" && chance(0.5)) {
        spec.sbpLagUs = ms(140 + 160 * unit(rng));
        spec.dbpLagUs = ms(140 + 160 * unit(rng));
    }
    // Every device's moments vary from beat to beat with the pulse transit:
    // a few ms, more where samples are coarse; much more in the jitter
    // family, up to an eighth of the shortest interval.
    const double most = spec.rate < 100 ? 20 : 10;
    const auto jitterOf = [&] {
        return family == "jitter"     ? ms(2 + unit(rng) * std::max(most, shortest / 8.0 - 2))
               : plain || chance(0.3) ? 0
                                      : ms(2 + unit(rng) * (most - 2));
    };
    spec.sbpJitterUs = jitterOf();
    spec.dbpJitterUs = jitterOf();
    spec.jitterSeed = rng();
    // The DBP at the beat's end, a few samples either side.
    if (family == "dbp-end" || (!plain && chance(0.1))) {
        spec.dbpFromEnd = true;
        spec.dbpLagUs =
            between(-3, 3) * int64_t(1000000 / spec.rate) + ms(30 * (2 * unit(rng) - 1));
    }
    // A lag that drifts over the recording, or moves partway (a sensor moved).
    const auto someChannels = [&](auto set) {
        const int which = int(between(0, 2));
        if (which != 1)
            set(true);
        if (which != 0)
            set(false);
    };
    if (family == "drift" || (!plain && chance(0.1)))
        someChannels([&](bool systolic) {
            const int64_t by = ms((chance(0.5) ? 1 : -1) * (10 + 90 * unit(rng)));
            (systolic ? spec.sbpDriftUs : spec.dbpDriftUs) = by;
        });
    if (family == "step" || (!plain && chance(0.08))) {
        spec.stepBeat = size_t(between(n / 3, std::max<int64_t>(n / 3, 2 * n / 3)));
        someChannels([&](bool systolic) {
            const int64_t by = ms((chance(0.5) ? 1 : -1) * (50 + 150 * unit(rng)));
            (systolic ? spec.sbpStepUs : spec.dbpStepUs) = by;
        });
    }
    // Single beats shown earlier or later: a shorter or longer transit.
    if (family == "shift" || (!plain && chance(0.1)))
        for (int c = int(between(1, std::max<int64_t>(1, n / 10))); c > 0; --c)
            spec.shifts.push_back({size_t(between(0, n - 1)), chance(0.7) ? 2 : 3,
                                   ms((chance(0.7) ? -1 : 1) * (20 + 40 * unit(rng)))});
    // Updates inside beats, as a cyclic measurement makes them.
    if (family == "updates" || (!plain && chance(0.15))) {
        const int columns = int(between(1, 3));
        const double often = family == "updates" ? 0.3 : 0.2;
        for (size_t k = 0; k < series.size(); ++k)
            for (const int column : {2, 3})
                if ((columns & (column - 1)) != 0 && chance(often)) {
                    const int value = column == 2 ? series[k].sbp : series[k].dbp;
                    const auto by = int(between(3, 12));
                    if (value > 0)
                        spec.updates.push_back(
                            {k, column, 0.3 + 0.4 * unit(rng), value + (chance(0.5) ? by : -by)});
                }
    }
    if (family == "odd-column" || (!plain && chance(0.05))) {
        spec.odd = chance(0.5) ? OddColumn::Waveform : OddColumn::Noise;
        spec.oddColumn = chance(0.5) ? 2 : 3;
    }
    spec.firstCut = 0.05 + 0.95 * unit(rng);
    spec.lastCut = 0.05 + (spec.placement == ValuePlacement::BeforeBeat ? 0.95 : 1.95) * unit(rng);
    spec.missingText = chance(0.5) ? "" : "NaN";
    const std::vector<int64_t> from = RRSpans(series, spec.placement);
    const auto anywhere = [&] {
        return from.front() + int64_t(unit(rng) * double(from.back() - from.front()));
    };
    const auto stepUs = int64_t(1000000 / spec.rate);
    if (!plain)
        for (auto c = family == "text-cells" ? between(2, 6) : between(0, 2); c > 0; --c)
            spec.cells.push_back(
                {anywhere(), chance(0.5) ? 1 : int(between(2, 5)), int(between(0, 3)),
                 Pick(rng, std::vector<std::string>{"", "NaN", "*****", "-", "x"})});
    // Empty RR cells over a beat or a few, often a premature one.
    std::vector<size_t> premature;
    for (size_t k = 1; k + 1 < series.size(); ++k)
        if (series[k].rrMs < 0.75 * mean)
            premature.push_back(k);
    if (n > 4 && (family == "blank-rr" || (!plain && chance(0.1))))
        for (auto c = family == "blank-rr" ? between(1, 3) : 1; c > 0; --c) {
            const auto first = !premature.empty() && chance(0.4) ? Pick(rng, premature)
                                                                 : size_t(between(1, n - 2));
            for (auto k = first; k < std::min(size_t(n - 1), first + size_t(between(1, 3))); ++k)
                spec.blankRR.push_back(k);
        }
    // Short gaps (a USB stall) can hide no beat; pauses and new blocks can.
    const bool pauses = family == "pauses";
    if (!plain && (pauses || chance(0.2))) {
        const auto longest = std::max<int64_t>(1, int64_t(0.3 * shortest * 1000) / stepUs);
        spec.gaps.push_back({anywhere(), stepUs * between(1, longest)});
    }
    if (!plain && (pauses || chance(0.1)))
        spec.gaps.push_back({anywhere(), int64_t((1.2 * shortest + unit(rng) * 2000) * 1000)});
    if (!plain && ((pauses && chance(0.5)) || chance(0.07)))
        spec.gaps.push_back({anywhere(), int64_t(unit(rng) * 2000000), true});
    // A beat that goes on over a break (samples or RR cells missing) shows
    // its value on both sides; had it been updated inside, no file could
    // tell it from a new beat of the same interval with other pressures.
    std::vector<SampleGap> breaks = spec.gaps;
    for (const CellText& c : spec.cells)
        if (c.column <= 1)
            breaks.push_back({c.fromUs, c.samples * stepUs + stepUs});
    std::erase_if(spec.updates, [&](const MidBeatUpdate& u) {
        return std::any_of(breaks.begin(), breaks.end(), [&](const SampleGap& g) {
            return g.fromUs < from[u.beat + 1] && g.fromUs + g.lengthUs > from[u.beat];
        });
    });

    const auto us = [](int64_t v) { return std::to_string(v); };
    e.what = family + ": " + PlacementName(spec.placement) + ", " + std::to_string(spec.rate) +
             " Hz" + (spec.timeUnit == TimeUnit::Milliseconds ? " (time in ms)" : "") + ", " +
             ChannelName(spec.channel) + " with " + std::to_string(spec.decimals) + " decimals, " +
             std::to_string(series.size()) + " beats, lags " + us(spec.sbpLagUs) + "/" +
             us(spec.dbpLagUs) + " us" + (spec.dbpFromEnd ? " (DBP from the beat's end)" : "") +
             ", jitter " + us(spec.sbpJitterUs) + "/" + us(spec.dbpJitterUs) + " us (seed " +
             std::to_string(spec.jitterSeed) + "), drift " + us(spec.sbpDriftUs) + "/" +
             us(spec.dbpDriftUs) + " us, step " + us(spec.sbpStepUs) + "/" + us(spec.dbpStepUs) +
             " us at beat " + std::to_string(spec.stepBeat) + ", " +
             std::to_string(spec.shifts.size()) + " shifts, cut " + FormatGeneral(spec.firstCut) +
             "/" + FormatGeneral(spec.lastCut) + ", " + std::to_string(spec.updates.size()) +
             " updates, " +
             (spec.odd == OddColumn::None ? std::string("no odd column")
              : spec.odd == OddColumn::Waveform
                  ? "a waveform in column " + std::to_string(spec.oddColumn)
                  : "noise in column " + std::to_string(spec.oddColumn)) +
             ", " + std::to_string(spec.cells.size()) + " text cells, " +
             std::to_string(spec.blankRR.size()) + " blank RR, " +
             std::to_string(spec.gaps.size()) + " gaps";
    for (const MomentShift& s : spec.shifts)
        e.what += "; beat " + std::to_string(s.beat) + (s.column == 2 ? " SBP" : " DBP") +
                  " moved " + us(s.us) + " us";
    for (const CellText& c : spec.cells)
        e.what += "; cell " + std::to_string(c.column) + " \"" + c.text + "\" x" +
                  std::to_string(c.samples) + " at " + std::to_string(c.fromUs);
    for (const SampleGap& g : spec.gaps)
        e.what += "; gap at " + std::to_string(g.fromUs) + " for " + std::to_string(g.lengthUs) +
                  (g.newBlock ? " (new block)" : "");
    return e;
}

} // namespace qen::test
