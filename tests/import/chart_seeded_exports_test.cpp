// ctest-labels: convert convert-chart-text chart-proof chart-grid chart-robust noqt
// Thousands of seeded Chart exports written as devices write them, each
// checked against the truth of its series: no beat invented, none proven
// lost, every beat that may be lost told at its place and no place told for
// more than the file can hold, every reading the file shows kept and none
// taken from a neighbour where the notice does not say so.
// QEN_CHART_EXPORTS and QEN_CHART_SEED run more, or others; QEN_CHART_FAMILIES
// names a file that gets one line per export (its index, its family, "ok"
// or the kind of its first difference, and the channels the notice cannot
// pair), and then every export runs. Also the writer's moments, and what
// the check demands of conversions written by hand.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "import/ChartBeats.h"
#include "support/ChartExports.h"
#include "support/TestEnv.h"

using namespace qen;

TEST(ChartSeededExports, KeepWhatTheyProveAndEveryReadingTheyShow)
{
    // Under the sanitizers, which run some twenty times slower, a tenth of
    // them: that build looks for memory faults, not for more cases.
    int exports = test::UnderSanitizer ? 300 : 3000;
    if (const char* more = std::getenv("QEN_CHART_EXPORTS"))
        exports = std::atoi(more);
    uint64_t seed = 20261216;
    if (const char* other = std::getenv("QEN_CHART_SEED"))
        seed = std::strtoull(other, nullptr, 10);
    std::ofstream families;
    if (const char* name = std::getenv("QEN_CHART_FAMILIES")) {
        families.open(name);
        ASSERT_TRUE(families) << name;
    }
    // Some exports the pass still reads otherwise than the truth: a beat
    // whose reading the file shows it writes missing, or gives it a
    // neighbour's, where the timing strays too far (the README says how
    // often). Beats invented, lost or told wrongly are rarer still. Both
    // counts stay within what the pass does today, so that a change that
    // makes either worse fails.
    const std::string readingKinds[] = {"missing-reading", "neighbour-reading", "update-reading",
                                        "wrong-reading"};
    int readings = 0, beats = 0, shown = 0;
    std::mt19937_64 rng(seed);
    for (int c = 0; c < exports; ++c) {
        const test::RandomChartExport e = test::MakeRandomChartExport(rng);
        const test::ChartExportFile file = test::WriteChartExport(e.series, e.spec);
        const convert::ChartBeats got = test::ConvertChartBeats(file, e.spec.channel);
        const std::string difference = test::ConversionDifference(got, file);
        const std::string kind = test::DifferenceKind(difference);
        if (families.is_open()) {
            const char* unclear[] = {"-", "SBP", "DBP", "SBP and DBP"};
            families << c << '\t' << e.family << '\t' << kind << '\t'
                     << unclear[test::UnclearPairing(got.pass.notice)] << '\n';
        }
        if (difference.empty())
            continue;
        const bool reading = std::find(std::begin(readingKinds), std::end(readingKinds), kind) !=
                             std::end(readingKinds);
        (reading ? readings : beats) += 1;
        if (!reading && ++shown <= 10)
            std::cout << "export " << c << " (" << e.family << ": " << e.what << "): " << difference
                      << "\n";
    }
    // Per 1000 exports.
    EXPECT_LE(readings * 1000, 85 * exports)
        << readings << " exports of " << exports << " with a reading not the beat's";
    EXPECT_LE(beats * 1000, 5 * exports)
        << beats << " exports of " << exports << " with a beat invented, lost or told wrongly";
}

namespace
{

using test::ChartExportSpec;
using test::RRChannel;
using test::SeriesBeat;
using test::ValuePlacement;

// n beats of 760 to 999 ms, no two neighbours alike in interval or
// pressures.
std::vector<SeriesBeat> Varied(int n)
{
    std::vector<SeriesBeat> s;
    for (int k = 0; k < n; ++k)
        s.push_back({760 + k * 53 % 240, 110 + k * 5 % 23, 70 + k * 7 % 13});
    return s;
}

// A conversion that writes every beat the file shows with its own values.
convert::ChartBeats Faithful(const test::ChartExportFile& file)
{
    convert::ChartBeats got;
    double running = 0;
    for (const test::ExportedBeat& b : file.beats) {
        running += b.rrMs;
        got.pass.vor += FormatFixed(running, 2) + " " + FormatFixed(b.rrMs, 2) + " " +
                        std::to_string(b.sbp) + " 0 " + std::to_string(b.dbp) + "\r\n";
    }
    return got;
}

// The conversion with other VOR rows.
convert::ChartBeats WithRows(convert::ChartBeats got, const std::vector<std::vector<double>>& rows)
{
    got.pass.vor.clear();
    for (const std::vector<double>& r : rows)
        got.pass.vor += FormatFixed(r[0], 2) + " " + FormatFixed(r[1], 2) + " " +
                        FormatGeneral(r[2]) + " 0 " + FormatGeneral(r[4]) + "\r\n";
    return got;
}

} // namespace

TEST(ChartExportTruth, EachChannelsMomentsFollowItsLagAndStayInOrder)
{
    // 400 beats at 100 Hz: a jitter shows as the spread of the moments about
    // the lag; a jitter of whole beats still leaves each value a sample of
    // its own; a lag from the beat's end, a drift, a step and a shift move
    // the moments by what they say.
    const std::vector<SeriesBeat> series = Varied(400);
    const std::vector<int64_t> from = test::RRSpans(series, ValuePlacement::BeforeBeat);
    ChartExportSpec spec{ValuePlacement::BeforeBeat, 100, RRChannel::Milliseconds, 0.5};
    spec.sbpLagUs = 120000;
    spec.sbpJitterUs = 20000;
    spec.jitterSeed = 7;
    spec.dbpLagUs = -30000;
    spec.dbpFromEnd = true;
    spec.dbpDriftUs = 40000;
    spec.dbpStepUs = -50000;
    spec.stepBeat = 200;
    spec.shifts = {{100, 3, -40000}};
    const std::vector<int64_t> sbp = test::ChannelMoments(series, spec, 2);
    const std::vector<int64_t> dbp = test::ChannelMoments(series, spec, 3);
    ASSERT_EQ(sbp.size(), series.size() + 1);
    double sum = 0, squares = 0;
    for (size_t k = 0; k < series.size(); ++k) {
        const auto off = double(sbp[k] - from[k] - spec.sbpLagUs);
        sum += off;
        squares += off * off;
    }
    const double mean = sum / 400, sd = std::sqrt(squares / 400 - mean * mean);
    EXPECT_NEAR(mean, 0, 3000);
    EXPECT_NEAR(sd, 20000, 3000);
    const auto dbpLag = [&](size_t k) { return dbp[k] - from[k + 1]; };
    const auto drift = [](size_t k) { return std::llround(40000.0 * double(k) / 399); };
    EXPECT_EQ(dbpLag(0), -30000);
    EXPECT_EQ(dbpLag(199), -30000 + drift(199));
    EXPECT_EQ(dbpLag(200), -30000 + drift(200) - 50000);
    EXPECT_EQ(dbpLag(100), -30000 + drift(100) - 40000);
    EXPECT_EQ(dbpLag(399), -30000 + 40000 - 50000);

    spec.sbpJitterUs = 2000000;
    const std::vector<int64_t> wild = test::ChannelMoments(series, spec, 2);
    for (size_t k = 1; k < wild.size(); ++k)
        ASSERT_GE(wild[k] - wild[k - 1], 10000) << k;
}

TEST(ChartExportTruth, TimeInMillisecondsSaysSo)
{
    ChartExportSpec spec{ValuePlacement::BeforeBeat, 400, RRChannel::Milliseconds, 0.5};
    spec.timeUnit = test::TimeUnit::Milliseconds;
    spec.firstCut = 0.5;
    const std::string text = test::ChartExport(Varied(10), spec);
    ASSERT_EQ(text.substr(0, text.find("\r\n")), "Interval=\t2.5 ms");
    // The first sample: half the first beat's 760 ms before its end at
    // 1.0937 s, on the 2.5-ms grid.
    const size_t row = text.find("\r\n", text.find("Range=")) + 2;
    EXPECT_EQ(text.substr(row, text.find('\t', row) - row), "715.0");
}

TEST(ChartExportTruth, TheCheckDemandsEveryReadingTheFileShowsAndNoNeighbours)
{
    // 60 beats at 100 Hz, SBP 120 ms late with 5 ms of jitter, the first
    // beat's start cut: a conversion of every beat with its own values
    // passes; one that writes a shown reading missing, or a neighbour's,
    // fails by that kind, unless its notice says it cannot pair that
    // channel. The cut first beat's SBP may be missing.
    const std::vector<SeriesBeat> series = Varied(60);
    ChartExportSpec spec{ValuePlacement::BeforeBeat, 100, RRChannel::Milliseconds, 0.5};
    spec.sbpLagUs = 120000;
    spec.sbpJitterUs = 5000;
    spec.firstCut = 0.1;
    const test::ChartExportFile file = test::WriteChartExport(series, spec);
    ASSERT_EQ(file.beats.size(), series.size());
    ASSERT_FALSE(file.beats[0].sbpShown);
    ASSERT_TRUE(file.beats[10].sbpShown && file.beats[10].dbpShown);
    const convert::ChartBeats faithful = Faithful(file);
    const std::string sbpUnclear = test::UnclearPairingLine(test::SbpPaired);
    struct Case {
        const char* name;
        size_t beat;
        int column;
        int value;
        std::string notice;
        const char* kind;
    };
    const Case cases[] = {
        {"every beat its own", 10, 2, series[10].sbp, "", "ok"},
        {"a cut beat's SBP missing", 0, 2, 0, "", "ok"},
        {"a shown SBP missing", 10, 2, 0, "", "missing-reading"},
        {"a shown DBP missing", 10, 4, 0, "", "missing-reading"},
        {"the next beat's SBP", 10, 2, series[11].sbp, "", "neighbour-reading"},
        {"the beat before's SBP, told", 10, 2, series[9].sbp, sbpUnclear, "ok"},
        {"the next beat's DBP, SBP told", 10, 4, series[11].dbp, sbpUnclear, "neighbour-reading"},
        {"a shown SBP missing, SBP told", 10, 2, 0, sbpUnclear, "missing-reading"},
        {"a value of no beat", 10, 2, 199, "", "wrong-reading"},
        {"another channel's name", 10, 2, series[10].sbp,
         "The file does not show which beat each MBP value belongs to: each beat was given the "
         "value that begins to show after the beat begins in the RR column, or just before.",
         "notice"},
    };
    const std::vector<std::vector<double>> rows = test::VorRows(faithful.pass.vor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<double>> changed = rows;
        changed[c.beat][size_t(c.column)] = c.value;
        convert::ChartBeats got = WithRows(faithful, changed);
        got.pass.notice = c.notice;
        EXPECT_EQ(test::DifferenceKind(test::ConversionDifference(got, file)), c.kind);
    }
    // A beat the RR column proves left out, and a beat written twice.
    std::vector<std::vector<double>> lost = rows, twice = rows;
    lost.erase(lost.begin() + 10);
    twice.insert(twice.begin() + 10, twice[10]);
    EXPECT_EQ(test::DifferenceKind(test::ConversionDifference(WithRows(faithful, lost), file)),
              "proven-lost");
    EXPECT_EQ(test::DifferenceKind(test::ConversionDifference(WithRows(faithful, twice), file)),
              "invented");
}
