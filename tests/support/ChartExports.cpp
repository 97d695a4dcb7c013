#include "support/ChartExports.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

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
// holds there (-1: no number).
struct Row {
    int64_t us = 0;
    int block = 0;
    bool timeShown = true;
    int64_t rr = -1, sbp = -1, dbp = -1;
    // The beats whose pressures a text hides there.
    int64_t sbpHidden = -1, dbpHidden = -1;
};

// The last k with at[k] + lag <= t, within first..last.
int64_t BeatAt(const std::vector<int64_t>& at, int64_t lag, int64_t t, int64_t first, int64_t last)
{
    const auto k = std::upper_bound(at.begin(), at.end(), t - lag) - at.begin() - 1;
    return std::clamp<int64_t>(k, first, last);
}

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

ChartExportFile WriteChartExport(const std::vector<SeriesBeat>& series, const ChartExportSpec& spec)
{
    ChartExportFile file;
    const auto n = int64_t(series.size());
    // Times in microseconds, so that samples and beats compare exactly.
    const int64_t stepUs = 1000000 / spec.rate;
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
    std::vector<int> textsWritten(spec.cells.size());

    std::vector<std::string> texts;
    for (const SeriesBeat& b : series)
        texts.push_back(ChannelText(spec.channel, b.rrMs, spec.decimals));

    std::string& t = file.text;
    t = "Interval=\t" + FormatGeneral(1.0 / spec.rate) + " s\r\n";
    for (const char* line : HeadLines)
        t += std::string(line) + "\r\n";
    std::vector<Row> rows;
    int block = 0;
    int64_t blockStart = 0; // 0 for the first block: its times are the series'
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
        if (pendingBlock) {
            for (const char* line : HeadLines)
                t += std::string(line) + "\r\n";
            ++block;
            blockStart = us;
            pendingBlock = false;
        }
        ++file.samples;
        Row row{us, block};
        row.rr = BeatAt(from, 0, us, 0, n - 1);
        const int64_t sbpBeat = BeatAt(from, spec.sbpLagUs, us, -1, lastPressure);
        const int64_t dbpBeat = BeatAt(from, spec.dbpLagUs, us, -1, lastPressure);
        std::string cells[4] = {
            FormatFixed(double(us - blockStart) / 1e6, timeDecimals),
            std::find(spec.blankRR.begin(), spec.blankRR.end(), size_t(row.rr)) !=
                    spec.blankRR.end()
                ? std::string()
                : texts[size_t(row.rr)],
            pressure(sbpBeat, true) > 0 ? std::to_string(pressure(sbpBeat, true))
                                        : spec.missingText,
            pressure(dbpBeat, false) > 0 ? std::to_string(pressure(dbpBeat, false))
                                         : spec.missingText};
        bool texted[4] = {};
        for (size_t c = 0; c < spec.cells.size(); ++c)
            if (us >= spec.cells[c].fromUs && textsWritten[c] < spec.cells[c].samples) {
                cells[spec.cells[c].column] = spec.cells[c].text;
                texted[spec.cells[c].column] = true;
                ++textsWritten[c];
                if (spec.cells[c].column == 2)
                    row.sbpHidden = sbpBeat;
                if (spec.cells[c].column == 3)
                    row.dbpHidden = dbpBeat;
            }
        // A cell holds no number where a text was put, the RR is blank or a
        // reading is missing.
        const bool written[4] = {true, !cells[1].empty(), pressure(sbpBeat, true) > 0,
                                 pressure(dbpBeat, false) > 0};
        const auto number = [&](int c) {
            return texted[c] ? TryParseNumber(cells[c]).has_value() : written[c];
        };
        row.timeShown = number(0);
        if (!number(1))
            row.rr = -1;
        row.sbp = number(2) && sbpBeat >= 0 && sbpBeat < n ? sbpBeat : -1;
        row.dbp = number(3) && dbpBeat >= 0 && dbpBeat < n ? dbpBeat : -1;
        t += cells[0] + "\t" + cells[1] + "\t" + cells[2] + "\t" + cells[3] + "\r\n";
        if (row.timeShown)
            rows.push_back(row);
    }

    // What the file shows of each beat.
    const auto beats = static_cast<size_t>(n);
    std::vector<int64_t> rrSamples(beats), sbpSamples(beats), dbpSamples(beats);
    for (const Row& r : rows)
        if (r.rr >= 0)
            ++rrSamples[size_t(r.rr)];
    double shortest = std::numeric_limits<double>::infinity();
    for (int64_t k = 0; k < n; ++k) {
        if (rrSamples[size_t(k)] > 0)
            shortest = std::min(shortest,
                                ShownInterval(spec.channel, series[size_t(k)].rrMs, spec.decimals));
    }

    // The runs of one RR text as the file shows them: a run breaks where
    // the RR text changes, or where samples with an RR number are missing
    // for half the shortest interval or more.
    std::vector<bool> proven(beats), untold(beats);
    std::vector<int64_t> runOf(beats, -1);
    struct ShownRun {
        int64_t firstUs = 0, lastUs = 0;
        bool openEnd = true;
    };
    std::vector<ShownRun> runs;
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
        const bool joined = prev && prev->block == r.block && hole < shortest * 1000 / 2;
        const auto k = size_t(r.rr);
        if (!joined)
            stretches.push_back({r.us, r.us, r.block});
        stretches.back().lastUs = r.us;
        if (stretchOf[k] < 0)
            stretchOf[k] = int64_t(stretches.size()) - 1;
        if (!joined || texts[k] != texts[size_t(prev->rr)]) {
            if (!runs.empty())
                runs.back().openEnd = !joined;
            runs.push_back({r.us, r.us});
            // A run begins with a beat of its own, but where it begins what
            // the file shows, a beat with the text of the next shown no
            // longer than that text's imprecision and three samples (where
            // the next beat begins is known to a sample or two) is no beat
            // the file can tell; nor is one after a pause or
            // a new block with the value shown before it, which may be the
            // beat before going on: shown from the beat on, a value lasts
            // until the next beat, shown before it, its own interval.
            if (prev && !joined && texts[k] == texts[size_t(prev->rr)] &&
                (prev->block != r.block || spec.placement == ValuePlacement::FromBeat ||
                 hole + double(stepUs) <
                     LongestShown(spec.channel, series[k].rrMs, spec.decimals) * 1000)) {
                // told, not proven
            } else if (!joined && k + 1 < size_t(n) && texts[k + 1] == texts[k] &&
                       double(rrSamples[k] * stepUs) <=
                           (LongestShown(spec.channel, series[k].rrMs, spec.decimals) -
                            ShortestShown(spec.channel, series[k].rrMs, spec.decimals)) *
                                   1000 +
                               3.0 * double(stepUs)) {
                untold[k] = true;
                proven[k + 1] = true;
            } else {
                proven[k] = true;
            }
        }
        runs.back().lastUs = r.us;
        if (runOf[k] < 0)
            runOf[k] = int64_t(runs.size()) - 1;
        prev = &r;
    }
    std::vector<bool> sbpBlank(beats), dbpBlank(beats);
    for (const Row& r : rows)
        for (const auto& [beat, lag, count] :
             {std::tuple{r.sbp, spec.sbpLagUs, &sbpSamples}, {r.dbp, spec.dbpLagUs, &dbpSamples}}) {
            if (beat < 0 || stretchOf[size_t(beat)] < 0)
                continue;
            const Stretch& st = stretches[size_t(stretchOf[size_t(beat)])];
            if (r.block == st.block && r.us - lag >= st.firstUs && r.us - lag <= st.lastUs + stepUs)
                ++(*count)[size_t(beat)];
        }
    for (const Row& r : rows) {
        if (r.sbpHidden >= 0 && r.sbpHidden < n)
            sbpBlank[size_t(r.sbpHidden)] = true;
        if (r.dbpHidden >= 0 && r.dbpHidden < n)
            dbpBlank[size_t(r.dbpHidden)] = true;
    }
    // Likewise a last beat shown by a single sample where the file breaks off.
    for (int64_t k = 1; k < n; ++k)
        if (rrSamples[size_t(k)] == 1 && texts[size_t(k)] == texts[size_t(k - 1)] &&
            runOf[size_t(k)] >= 0 && runs[size_t(runOf[size_t(k)])].openEnd &&
            runs[size_t(runOf[size_t(k)])].lastUs < from[size_t(k)] + stepUs)
            untold[size_t(k)] = true;

    // A pressure proves a beat where it changes to the beat's value inside
    // its run, both values shown close around the change.
    const auto provenByPressure = [&](int64_t k, int64_t lagUs, bool systolic) {
        const int was = pressure(k - 1, systolic), is = pressure(k, systolic);
        if (was <= 0 || is <= 0 || was == is || runOf[size_t(k)] < 0 ||
            runOf[size_t(k)] != runOf[size_t(k - 1)])
            return false;
        const ShownRun& run = runs[size_t(runOf[size_t(k)])];
        const int64_t change = from[size_t(k)] + lagUs;
        const auto near =
            int64_t(ShownInterval(spec.channel, series[size_t(k)].rrMs, spec.decimals) * 1000 / 8);
        const auto shows = [&](const Row& r, int64_t beat) {
            return (systolic ? r.sbp : r.dbp) == beat;
        };
        // The last sample before the change that shows the value before,
        // and the first after it that shows the beat's.
        const auto at = std::lower_bound(rows.begin(), rows.end(), change,
                                         [](const Row& r, int64_t us) { return r.us < us; });
        auto after = at;
        while (after != rows.end() && after->us <= change + near && !shows(*after, k))
            ++after;
        auto before = at;
        while (before != rows.begin() && std::prev(before)->us >= change - near &&
               !shows(*std::prev(before), k - 1))
            --before;
        if (after == rows.end() || !shows(*after, k) || before == rows.begin() ||
            !shows(*std::prev(before), k - 1))
            return false;
        const Row& last = *std::prev(before);
        // Clear of the run's first and last samples: the channel's moment is
        // learned only to a sample or so.
        return last.block == after->block && last.us >= change - near &&
               after->us <= change + near && last.us - lagUs >= run.firstUs + 2 * stepUs &&
               after->us - lagUs <= run.lastUs - 2 * stepUs;
    };
    // A channel's moment is learned where it changes with the RR text; a
    // channel that rarely does proves nothing.
    const auto learnable = [&](bool systolic) {
        int changes = 0;
        for (int64_t k = 1; k < n; ++k) {
            const int was = pressure(k - 1, systolic), is = pressure(k, systolic);
            changes += texts[size_t(k)] != texts[size_t(k - 1)] && was > 0 && is > 0 && was != is &&
                       rrSamples[size_t(k)] > 0 && rrSamples[size_t(k - 1)] > 0;
        }
        return changes >= 3;
    };
    const bool sbpLearnable = learnable(true), dbpLearnable = learnable(false);
    for (int64_t k = 1; k < n; ++k)
        if ((sbpLearnable && provenByPressure(k, spec.sbpLagUs, true)) ||
            (dbpLearnable && provenByPressure(k, spec.dbpLagUs, false)))
            proven[size_t(k)] = true;

    for (int64_t k = 0; k < n; ++k) {
        if (rrSamples[size_t(k)] == 0)
            continue;
        const SeriesBeat& b = series[size_t(k)];
        ExportedBeat e;
        e.index = size_t(k);
        e.rrMs = ShownInterval(spec.channel, b.rrMs, spec.decimals);
        e.sbp = b.sbp;
        e.dbp = b.dbp;
        const double samplesOfSpan = std::max(1.0, double(span(k)) / double(stepUs));
        // Cut by where the file begins, breaks off or ends.
        const Stretch& st = stretches[size_t(stretchOf[size_t(k)])];
        const bool cut = from[size_t(k)] < st.firstUs || from[size_t(k + 1)] > st.lastUs + stepUs;
        e.sbpFaint =
            cut || 2.0 * double(sbpSamples[size_t(k)]) < samplesOfSpan || sbpBlank[size_t(k)];
        e.dbpFaint =
            cut || 2.0 * double(dbpSamples[size_t(k)]) < samplesOfSpan || dbpBlank[size_t(k)];
        e.proven = proven[size_t(k)];
        e.untold = untold[size_t(k)] && !e.proven;
        file.beats.push_back(e);
    }
    return file;
}

namespace
{

bool PressureMatches(double got, int want, bool faint)
{
    return got == want || (faint && got == 0);
}

bool Matches(const std::vector<double>& row, const ExportedBeat& b)
{
    return row.size() == 5 && std::fabs(row[1] - b.rrMs) <= 0.006 &&
           PressureMatches(row[2], b.sbp, b.sbpFaint) && PressureMatches(row[4], b.dbp, b.dbpFaint);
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
           std::to_string(b.sbp) + "/" + std::to_string(b.dbp) + ")";
}

} // namespace

std::string ConversionDifference(const convert::ChartBeats& got, const ChartExportFile& file)
{
    const std::vector<std::vector<double>> rows = VorRows(got.pass.vor);
    const std::vector<ExportedBeat>& beats = file.beats;
    // Where a doubt says a beat may be missing: before VOR beat o.
    const auto told = [&](size_t o) {
        return std::any_of(got.doubts.begin(), got.doubts.end(), [&](const convert::ChartDoubt& d) {
            return int64_t(o) >= d.firstBeat && int64_t(o) <= d.firstBeat + d.keptBeats;
        });
    };
    const auto mayLose = [&](const ExportedBeat& b, size_t o) {
        return !b.proven && (b.untold || told(o));
    };
    // aligns[k][o]: beats k.. give rows o.., each row the next beat shown
    // and every beat left out unproven and told (or untold by any file).
    const size_t width = rows.size() + 1;
    std::vector<char> aligns((beats.size() + 1) * width, 0);
    const auto at = [&](size_t k, size_t o) -> char& { return aligns[k * width + o]; };
    at(beats.size(), rows.size()) = 1;
    for (size_t k = beats.size(); k-- > 0;)
        for (size_t o = rows.size() + 1; o-- > 0;)
            at(k, o) = (o < rows.size() && Matches(rows[o], beats[k]) && at(k + 1, o + 1)) ||
                       (mayLose(beats[k], o) && at(k + 1, o));
    if (!at(0, 0)) {
        // Where the conversion first parts from the export.
        size_t o = 0;
        for (const ExportedBeat& b : beats) {
            if (o < rows.size() && Matches(rows[o], b)) {
                ++o;
                continue;
            }
            if (b.proven)
                return BeatText(b) + " is proven but missing at VOR beat " + std::to_string(o) +
                       (o < rows.size() ? ", which is " + RowText(rows[o]) : "");
            if (!mayLose(b, o))
                return BeatText(b) + " is left out before VOR beat " + std::to_string(o) +
                       " where no doubt is told";
        }
        return o < rows.size() ? "VOR beat " + std::to_string(o) + " (" + RowText(rows[o]) +
                                     ") is no beat of the export there"
                               : "the beats do not follow the export";
    }
    // The beats left out, taken as early or as late as the alignment
    // allows; either way, no more at a place than its doubt says.
    std::string untold;
    for (const bool early : {true, false}) {
        std::vector<size_t> lostAt;
        double running = 0;
        for (size_t k = 0, o = 0; k < beats.size(); ++k) {
            const ExportedBeat& b = beats[k];
            const bool match = o < rows.size() && Matches(rows[o], b) && at(k + 1, o + 1);
            const bool lose = mayLose(b, o) && at(k + 1, o);
            if (match && !(early && lose)) {
                running += b.rrMs;
                if (std::fabs(rows[o][0] - running) > 0.011)
                    return "VOR beat " + std::to_string(o) + " has the running time " +
                           FormatGeneral(rows[o][0]) + ", its beats' intervals sum to " +
                           FormatGeneral(running);
                ++o;
            } else if (!b.untold) {
                lostAt.push_back(o);
            }
        }
        std::vector<int64_t> room;
        for (const convert::ChartDoubt& d : got.doubts)
            room.push_back(d.upTo);
        untold.clear();
        for (const size_t o : lostAt) {
            bool told = false;
            for (size_t d = 0; d < got.doubts.size() && !told; ++d) {
                const convert::ChartDoubt& doubt = got.doubts[d];
                if (room[d] > 0 && int64_t(o) >= doubt.firstBeat &&
                    int64_t(o) <= doubt.firstBeat + doubt.keptBeats) {
                    --room[d];
                    told = true;
                }
            }
            if (!told && untold.empty())
                untold = "a beat left out before VOR beat " + std::to_string(o) +
                         " is not told (doubts: " + std::to_string(got.doubts.size()) + ")";
        }
        if (untold.empty())
            break;
    }
    if (!untold.empty())
        return untold;
    if (got.pass.notice != convert::ChartNotice(got.doubts, got.placementUnclear))
        return "the notice is not the one of the doubts";
    return {};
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
