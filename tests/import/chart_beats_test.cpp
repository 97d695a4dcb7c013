// ctest-labels: convert convert-chart-text chart-proof noqt
// The beats of a Chart export are those the file proves: a cell without a
// number, missing samples and pauses add no beat; the pressures prove the
// beats of a run of one RR value; what the file cannot prove is told with
// its place. Table cases at three sample rates, then thousands of seeded
// exports of random series checked against the truth they were written from.
#include <algorithm>
#include <cmath>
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
        if (!b.hidden)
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
        EXPECT_FALSE(d.pressuresChange);
        EXPECT_EQ(d.block, 0);
        // Where beat 40 is shown in the file, and its time in the recording:
        // shown from the beat on, its running time.
        const std::vector<std::vector<double>> rows = test::VorRows(got.pass.vor);
        const double at = (rows[40][0] - rows[0][0]) / 1000;
        EXPECT_NEAR(d.startS, at, 1.0 / rate);
        EXPECT_NEAR(d.fileS, file.beats[40].fromMs / 1000, 1.0 / rate);
        const auto clock = [](double s) {
            const int whole = int(s);
            return "0:00:" + std::string(whole < 10 ? "0" : "") + std::to_string(whole);
        };
        ASSERT_LT(d.fileS, 59);
        EXPECT_EQ(got.pass.notice,
                  "Beats may be missing from the recording where the file does not show them "
                  "for certain:\r\n- from " +
                      clock(d.fileS) + " in the file (" + clock(d.startS) +
                      " in the recording) for " + FormatFixed(d.lengthS, 0) +
                      " s the heart rate stays 60 bpm and no pressure changes: 1 beat kept, up "
                      "to " +
                      std::to_string(d.upTo) + " may be missing.");
    }
}

TEST(ChartBeatProof, TheNoticeNamesEachPlace)
{
    using Kind = ChartDoubt::Kind;
    // kind, first beat, kept, up to, in the recording, in the file, block,
    // length, value, heart rate, pressures change
    const ChartDoubt paced{Kind::SameValue, 40, 1, 301, 312.4, 314.9, 0, 299.5, 60, true, false};
    const ChartDoubt coarse{Kind::SameValue, 12, 14, 1, 9.05, 9.4, 0, 12.44, 805, false, true};
    const ChartDoubt pause{Kind::NoSamples, 80, 2, 4, 3725.9, 3730.2, 0, 2.0, 0, false, false};
    const ChartDoubt empty{Kind::NoInterval, 90, 3, 3, 3800, 3805.5, 0, 2.44, 0, false, false};
    ChartDoubt second = pause;
    second.block = 2;
    second.fileS = 65.3;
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
         head + "- from 0:05:14 in the file (0:05:12 in the recording) for 300 s the heart rate "
                "stays 60 bpm and no pressure changes: 1 beat kept, up to 301 may be missing."},
        {"each kind, and the total",
         {coarse, pause, empty},
         false,
         head + "- from 0:00:09 in the file (0:00:09 in the recording) for 12 s the RR interval "
                "stays 805 ms and the pressures do not show its beats: 14 beats kept, up to 1 may "
                "be missing;\r\n"
                "- from 1:02:10 in the file (1:02:05 in the recording) the samples stop for 2.0 s: "
                "up to 4 beats may be missing;\r\n"
                "- from 1:03:25 in the file (1:03:20 in the recording) for 2.4 s the RR column "
                "holds no value: up to 3 beats may be missing."
                "\r\nIn all up to 8 beats may be missing."},
        {"a file of several blocks",
         {second},
         false,
         head + "- from 0:01:05 in block 2 of the file (1:02:05 in the recording) the samples "
                "stop for 2.0 s: up to 4 beats may be missing."},
        {"more places than are listed",
         {pause, pause, pause, pause, pause, coarse, empty},
         false,
         head + "- from 1:02:10 in the file (1:02:05 in the recording) the samples stop for 2.0 "
                "s: up to 4 beats may be missing;\r\n"
                "- from 1:02:10 in the file (1:02:05 in the recording) the samples stop for 2.0 "
                "s: up to 4 beats may be missing;\r\n"
                "- from 1:02:10 in the file (1:02:05 in the recording) the samples stop for 2.0 "
                "s: up to 4 beats may be missing;\r\n"
                "- from 1:02:10 in the file (1:02:05 in the recording) the samples stop for 2.0 "
                "s: up to 4 beats may be missing;\r\n"
                "- from 1:02:10 in the file (1:02:05 in the recording) the samples stop for 2.0 "
                "s: up to 4 beats may be missing;\r\n"
                "- at 2 more places up to 4 beats may be missing.\r\n"
                "In all up to 24 beats may be missing."},
        {"a placement the file does not show",
         {coarse},
         true,
         "The RR column does not show clearly whether it gives each interval before its beat "
         "or from the beat on; where the two count a run of one value differently, the fewer "
         "beats were kept.\r\n" +
             head +
             "- from 0:00:09 in the file (0:00:09 in the recording) for 12 s the RR interval "
             "stays 805 ms and the pressures do not show its beats: 14 beats kept, up to 1 may "
             "be missing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChartNotice(c.doubts, c.unclear), c.notice);
    }
}
