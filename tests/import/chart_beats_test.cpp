// ctest-labels: convert convert-chart-text chart-proof noqt
// The beats of a Chart export are those the file proves: a cell without a
// number, missing samples and pauses add no beat; the pressures prove the
// beats of a run of one RR value; what the file cannot prove is told with
// its place. Table cases at three sample rates, then thousands of seeded
// exports of random series checked against the truth they were written from.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "import/ChartBeats.h"
#include "import/ChartConvert.h"
#include "support/ChartExports.h"
#include "support/TestEnv.h"

using namespace qen;
using namespace qen::convert;
using qen::test::CellText;
using qen::test::ChartExportFile;
using qen::test::ChartExportSpec;
using qen::test::RRChannel;
using qen::test::SampleGap;
using qen::test::SeriesBeat;
using qen::test::ValuePlacement;

namespace
{

constexpr int Rates[] = {1000, 200, 100};
constexpr ValuePlacement Placements[] = {ValuePlacement::BeforeBeat, ValuePlacement::FromBeat};

std::string Trace(ValuePlacement placement, int rate)
{
    return std::string(test::PlacementName(placement)) + ", " + std::to_string(rate) + " Hz";
}

// The beats of the export in the order it shows them.
std::vector<SeriesBeat> ShownBeats(const std::vector<SeriesBeat>& series,
                                   const ChartExportFile& file)
{
    std::vector<SeriesBeat> shown;
    for (const test::ExportedBeat& b : file.beats)
        shown.push_back(series[b.index]);
    return shown;
}

} // namespace

TEST(ChartBeatProof, CellsWithoutANumberAndMissingSamplesAddNoBeat)
{
    // Inside a beat's interval and across the start of the next: NaN in
    // the SBP cell of two rows, ***** in the DBP cell of five, one RR cell
    // with a text and one empty, 30 ms of samples missing.
    const std::vector<SeriesBeat> series = test::RealShapedSeries();
    struct Case {
        const char* name;
        std::vector<CellText> cells;
        bool gap;
    };
    for (const ValuePlacement placement : Placements) {
        const std::vector<int64_t> from = test::RRSpans(series, placement);
        const auto inside = [&](size_t k) { return from[k] + (from[k + 1] - from[k]) / 3; };
        const Case cases[] = {
            {"two text rows in SBP",
             {{inside(20), 2, 2, "NaN"}, {from[40] - 1000, 2, 2, "NaN"}},
             false},
            {"five text rows in DBP",
             {{inside(20), 5, 3, "*****"}, {from[40] - 2000, 5, 3, "*****"}},
             false},
            {"a text and an empty RR cell",
             {{inside(20), 1, 1, "NaN"}, {inside(30), 1, 1, ""}, {from[40], 1, 1, ""}},
             false},
            {"30 ms of samples missing", {}, true},
        };
        for (const int rate : Rates)
            for (const Case& c : cases) {
                SCOPED_TRACE(Trace(placement, rate) + ", " + c.name);
                ChartExportSpec spec{placement, rate, RRChannel::Seconds, 0.5};
                spec.cells = c.cells;
                if (c.gap)
                    spec.gaps = {{inside(20), 30000}, {from[40] - 10000, 30000}};
                const ConversionPass pass =
                    test::ConvertChartExport(test::ChartExport(series, spec), spec.channel);
                EXPECT_EQ(test::DifferenceFromSeries(pass.vor, series, spec.channel), "");
                EXPECT_EQ(pass.notice, "");
            }
    }
}

TEST(ChartBeatProof, APauseBeforeARunOfTwoEqualBeats)
{
    // The samples stop for 2 s and come back during beat 38, early or late
    // in it; it has the interval of beat 39 and other pressures: both are
    // kept, the beats the pause hides are told.
    const std::vector<SeriesBeat> series = test::RealShapedSeries();
    ASSERT_EQ(series[38].rrMs, series[39].rrMs);
    ASSERT_NE(series[39].rrMs, series[40].rrMs);
    for (const ValuePlacement placement : Placements) {
        const std::vector<int64_t> from = test::RRSpans(series, placement);
        for (const int rate : Rates)
            for (const int64_t tenths : {3, 7}) {
                SCOPED_TRACE(Trace(placement, rate) + ", back " + std::to_string(tenths) +
                             " tenths into beat 38");
                ChartExportSpec spec{placement, rate, RRChannel::Seconds, 0.5};
                const int64_t resume = from[38] + (from[39] - from[38]) * tenths / 10;
                spec.gaps = {{resume - 2000000, 2000000}};
                const ChartExportFile file = test::WriteChartExport(series, spec);
                const ChartBeats got = test::ConvertChartBeats(file, spec.channel);
                EXPECT_EQ(test::DifferenceFromSeries(got.pass.vor, ShownBeats(series, file),
                                                     spec.channel),
                          "");
                EXPECT_EQ(test::ConversionDifference(got, file), "");
                ASSERT_EQ(got.doubts.size(), 1u);
                EXPECT_EQ(got.doubts[0].kind, ChartDoubt::Kind::NoSamples);
                EXPECT_NEAR(got.doubts[0].lengthS, 2.0, 1.5 / rate);
            }
    }
}

TEST(ChartBeatProof, PacedBeatsKeepTheirOwnPressures)
{
    // 300 beats of a pacemaker at 60 or 75 bpm, heart rate as whole numbers,
    // pressures changing at every beat, in the middle of a real series: the
    // pressures prove every beat, whatever the text's precision.
    const std::vector<SeriesBeat> base = test::RealShapedSeries();
    for (const int bpm : {60, 75}) {
        std::vector<SeriesBeat> series(base.begin(), base.begin() + 40);
        for (int k = 0; k < 300; ++k)
            series.push_back({60000 / bpm, 112 + k * 7 % 19, 72 + k * 5 % 13});
        series.insert(series.end(), base.begin() + 40, base.end());
        for (const ValuePlacement placement : Placements)
            for (const int rate : Rates) {
                SCOPED_TRACE(Trace(placement, rate) + ", " + std::to_string(bpm) + " bpm");
                // The export begins halfway through a beat: a whole number of
                // bpm cannot tell a beat that begins within its precision of
                // where the file does.
                ChartExportSpec spec{placement, rate, RRChannel::WholeHeartRate, 0.5};
                spec.firstCut = 0.5;
                const ConversionPass pass =
                    test::ConvertChartExport(test::ChartExport(series, spec), spec.channel);
                EXPECT_EQ(test::DifferenceFromSeries(pass.vor, series, RRChannel::WholeHeartRate),
                          "");
                EXPECT_EQ(pass.notice, "");
            }
    }
}

TEST(ChartBeatProof, PacedBeatsWithoutPressuresAtTheEndAreTold)
{
    // Shown from the beat on, 300 beats of 60 bpm at the end of the file
    // with no pressures: nothing proves more than the first, and the notice
    // says where, for how long and how many may be missing.
    std::vector<SeriesBeat> series = test::RealShapedSeries();
    series.resize(40);
    for (int k = 0; k < 300; ++k)
        series.push_back({1000, 0, 0});
    std::vector<SeriesBeat> kept(series.begin(), series.begin() + 41);
    for (const int rate : Rates) {
        SCOPED_TRACE(rate);
        ChartExportSpec spec{ValuePlacement::FromBeat, rate, RRChannel::WholeHeartRate, 0.5};
        spec.firstCut = 0.5;
        const ChartExportFile file = test::WriteChartExport(series, spec);
        const ChartBeats got = test::ConvertChartBeats(file, spec.channel);
        EXPECT_EQ(test::DifferenceFromSeries(got.pass.vor, kept, spec.channel), "");
        EXPECT_EQ(test::ConversionDifference(got, file), "");
        ASSERT_EQ(got.doubts.size(), 1u);
        const ChartDoubt& d = got.doubts[0];
        EXPECT_EQ(d.kind, ChartDoubt::Kind::SameValue);
        EXPECT_EQ(d.firstBeat, 40);
        EXPECT_EQ(d.keptBeats, 1);
        EXPECT_GE(d.upTo, 299);
        EXPECT_LE(d.upTo, 303);
        EXPECT_NEAR(d.lengthS, 299.5, 0.1);
        EXPECT_TRUE(d.heartRate);
        EXPECT_EQ(d.value, 60);
        // The time of beat 40 in the recording.
        const std::vector<std::vector<double>> rows = test::VorRows(got.pass.vor);
        const double at = (rows[40][0] - rows[0][0]) / 1000;
        EXPECT_NEAR(d.startS, at, 1e-4);
        const auto whole = int(at);
        ASSERT_LT(whole, 60);
        EXPECT_EQ(got.pass.notice,
                  "Beats may be missing from the recording where the file does not show them "
                  "for certain:\r\n- from 0:00:" +
                      std::string(whole < 10 ? "0" : "") + std::to_string(whole) + " for " +
                      FormatFixed(d.lengthS, 0) +
                      " s the heart rate stays 60 bpm and no pressure changes: 1 beat kept, up "
                      "to " +
                      std::to_string(d.upTo) + " may be missing.");
    }
}

TEST(ChartBeatProof, TheNoticeNamesEachPlace)
{
    using Kind = ChartDoubt::Kind;
    const ChartDoubt paced{Kind::SameValue, 40, 1, 301, 312.4, 299.5, 60, true};
    const ChartDoubt coarse{Kind::SameValue, 12, 14, 1, 9.05, 12.44, 805, false};
    const ChartDoubt pause{Kind::NoSamples, 80, 0, 4, 3725.9, 2.0, 0, false};
    const ChartDoubt empty{Kind::NoInterval, 90, 0, 3, 3800, 2.44, 0, false};
    const std::string head =
        "Beats may be missing from the recording where the file does not show them for "
        "certain:\r\n";
    struct Case {
        const char* name;
        std::vector<ChartDoubt> doubts;
        bool unclear;
        std::string notice;
    } cases[] = {
        {"nothing in doubt", {}, false, ""},
        {"one place",
         {paced},
         false,
         head + "- from 0:05:12 for 300 s the heart rate stays 60 bpm and no pressure changes: "
                "1 beat kept, up to 301 may be missing."},
        {"each kind, and the total",
         {coarse, pause, empty},
         false,
         head +
             "- from 0:00:09 for 12 s the RR interval stays 805 ms and no pressure changes: "
             "14 beats kept, up to 1 may be missing;\r\n"
             "- from 1:02:05 the samples stop for 2.0 s: up to 4 beats may be missing;\r\n"
             "- from 1:03:20 for 2.4 s the RR column holds no value: up to 3 beats may be missing."
             "\r\nIn all up to 8 beats may be missing."},
        {"more places than are listed",
         {pause, pause, pause, pause, pause, coarse, empty},
         false,
         head + "- from 1:02:05 the samples stop for 2.0 s: up to 4 beats may be missing;\r\n"
                "- from 1:02:05 the samples stop for 2.0 s: up to 4 beats may be missing;\r\n"
                "- from 1:02:05 the samples stop for 2.0 s: up to 4 beats may be missing;\r\n"
                "- from 1:02:05 the samples stop for 2.0 s: up to 4 beats may be missing;\r\n"
                "- from 1:02:05 the samples stop for 2.0 s: up to 4 beats may be missing;\r\n"
                "- at 2 more places up to 4 beats may be missing.\r\n"
                "In all up to 24 beats may be missing."},
        {"a placement the file does not show",
         {coarse},
         true,
         "The RR column does not show clearly whether it gives each interval before its beat "
         "or from the beat on; where the two count a run of one value differently, the fewer "
         "beats were kept.\r\n" +
             head +
             "- from 0:00:09 for 12 s the RR interval stays 805 ms and no pressure changes: 14 "
             "beats kept, up to 1 may be missing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChartNotice(c.doubts, c.unclear), c.notice);
    }
}

namespace
{

// A beat series of a few kinds of rhythm: sinus with its breathing swing
// and noise, runs of equal intervals, premature beats with their pauses, a
// paced stretch; pressures that wander, sometimes equal to the beat
// before, sometimes missing, sometimes absent for a stretch.
std::vector<SeriesBeat> RandomSeries(std::mt19937_64& rng, size_t n)
{
    std::uniform_real_distribution<double> unit(0, 1);
    const auto chance = [&](double p) { return unit(rng) < p; };
    const auto between = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    const double base = 600 + 500 * unit(rng);
    const double swing = 40 + 140 * unit(rng);
    const double phase = 6.3 * unit(rng);
    std::vector<SeriesBeat> s;
    int sbp = between(105, 150), dbp = between(60, 90);
    size_t pacedFrom = n, pacedTo = n;
    const int pacedRR = chance(0.5) ? 1000 : 800;
    if (n >= 40 && chance(0.3)) {
        pacedFrom = size_t(between(5, int(n) - 25));
        pacedTo = pacedFrom + size_t(between(10, 20));
    }
    int absentFor = 0;
    for (size_t k = 0; k < n; ++k) {
        int rr =
            int(std::lround(base + swing * std::sin(0.5 * double(k) + phase) + between(-20, 20)));
        if (!s.empty() && chance(0.12))
            rr = s.back().rrMs;
        else if (chance(0.03))
            rr = int(0.6 * base);
        else if (!s.empty() && s.back().rrMs < int(0.7 * base))
            rr = int(1.4 * base);
        if (k >= pacedFrom && k < pacedTo)
            rr = pacedRR;
        rr = std::clamp(rr, 350, 2000);
        if (!chance(0.15)) {
            sbp = std::clamp(sbp + between(-6, 6), 90, 180);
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

struct RandomExport {
    std::vector<SeriesBeat> series;
    ChartExportSpec spec;
    std::string what; // the export in words, for a failure
};

RandomExport MakeRandomExport(std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> unit(0, 1);
    const auto chance = [&](double p) { return unit(rng) < p; };
    const auto pick = [&](const auto& list) {
        return list[std::uniform_int_distribution<size_t>(0, std::size(list) - 1)(rng)];
    };
    RandomExport e;
    ChartExportSpec& spec = e.spec;
    spec.placement = chance(0.5) ? ValuePlacement::BeforeBeat : ValuePlacement::FromBeat;
    spec.rate = pick(std::vector<int>{1000, 500, 250, 200, 100, 50, 25, 20});
    struct Text {
        RRChannel channel;
        int decimals;
    };
    const Text text = pick(std::vector<Text>{{RRChannel::Seconds, 2},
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
    // Some 4000 samples an export.
    const double stepMs = 1000.0 / spec.rate;
    const auto beats = size_t(std::clamp(4000 * stepMs / 850, 12.0, 160.0));
    e.series = RandomSeries(rng, beats);
    const std::vector<SeriesBeat>& series = e.series;
    int shortest = 100000, changes = 0;
    for (size_t k = 0; k < series.size(); ++k) {
        shortest = std::min(shortest, series[k].rrMs);
        changes += k > 0 && test::ChannelText(spec.channel, series[k].rrMs, spec.decimals) !=
                                test::ChannelText(spec.channel, series[k - 1].rrMs, spec.decimals);
    }
    // A channel's own moment is learned from the changes of the RR text.
    if (changes >= 6 && chance(0.5)) {
        spec.sbpLagUs = int64_t((unit(rng) * 0.6 - 0.25) * shortest * 1000);
        spec.dbpLagUs = int64_t((unit(rng) * 0.6 - 0.25) * shortest * 1000);
    }
    spec.firstCut = 0.05 + 0.95 * unit(rng);
    spec.lastCut = 0.05 + (spec.placement == ValuePlacement::BeforeBeat ? 0.95 : 1.95) * unit(rng);
    spec.missingText = chance(0.5) ? "" : "NaN";
    const std::vector<int64_t> from = test::RRSpans(series, spec.placement);
    const auto anywhere = [&] {
        return from.front() + int64_t(unit(rng) * double(from.back() - from.front()));
    };
    const auto stepUs = int64_t(1000000 / spec.rate);
    for (int c = std::uniform_int_distribution<int>(0, 4)(rng); c > 0; --c)
        spec.cells.push_back({anywhere(),
                              chance(0.5) ? 1 : std::uniform_int_distribution<int>(2, 5)(rng),
                              std::uniform_int_distribution<int>(0, 3)(rng),
                              pick(std::vector<std::string>{"", "NaN", "*****", "-", "x"})});
    if (series.size() > 4 && chance(0.15))
        spec.blankRR.push_back(std::uniform_int_distribution<size_t>(1, series.size() - 2)(rng));
    // Short gaps can hide no beat; pauses and new blocks can.
    if (chance(0.3)) {
        const auto most = std::max<int64_t>(1, int64_t(0.3 * shortest * 1000) / stepUs);
        spec.gaps.push_back(
            {anywhere(), stepUs * std::uniform_int_distribution<int64_t>(1, most)(rng)});
    }
    if (chance(0.15))
        spec.gaps.push_back({anywhere(), int64_t((1.2 * shortest + unit(rng) * 2000) * 1000)});
    if (chance(0.1))
        spec.gaps.push_back({anywhere(), int64_t(unit(rng) * 2000000), true});

    e.what = std::string(test::PlacementName(spec.placement)) + ", " + std::to_string(spec.rate) +
             " Hz, " + test::ChannelName(spec.channel) + " with " + std::to_string(spec.decimals) +
             " decimals, " + std::to_string(series.size()) + " beats, lags " +
             std::to_string(spec.sbpLagUs) + "/" + std::to_string(spec.dbpLagUs) + " us, cut " +
             FormatGeneral(spec.firstCut) + "/" + FormatGeneral(spec.lastCut) + ", " +
             std::to_string(spec.cells.size()) + " text cells, " +
             std::to_string(spec.blankRR.size()) + " blank RR, " +
             std::to_string(spec.gaps.size()) + " gaps";
    for (const CellText& c : spec.cells)
        e.what += "; cell " + std::to_string(c.column) + " \"" + c.text + "\" x" +
                  std::to_string(c.samples) + " at " + std::to_string(c.fromUs);
    for (const SampleGap& g : spec.gaps)
        e.what += "; gap at " + std::to_string(g.fromUs) + " for " + std::to_string(g.lengthUs) +
                  (g.newBlock ? " (new block)" : "");
    return e;
}

} // namespace

TEST(ChartBeatProof, ThousandsOfSeededExportsKeepWhatTheyProve)
{
    // Under the sanitizers, which run some twenty times slower, a tenth of
    // them: that build looks for memory faults, not for more cases.
    const int exports = test::UnderSanitizer ? 300 : 3000;
    std::mt19937_64 rng(20261216);
    int failures = 0;
    for (int c = 0; c < exports && failures < 10; ++c) {
        const RandomExport e = MakeRandomExport(rng);
        const ChartExportFile file = test::WriteChartExport(e.series, e.spec);
        const std::string difference =
            test::ConversionDifference(test::ConvertChartBeats(file, e.spec.channel), file);
        if (!difference.empty()) {
            ++failures;
            ADD_FAILURE() << "export " << c << " (" << e.what << "): " << difference;
        }
    }
}
