// ctest-labels: convert convert-chart-text data-fixes faithful chart-ends chart-proof noqt
// How many beats the Chart converter takes from a run of one RR value where
// the file does not end it with the next value, or tells it only coarsely:
// an export that stops during the interval after its last beat, gaps in the
// RR column, long runs of one whole-number heart rate, a second block with
// its head lines, intervals no heart beats at and RR texts as coarse as
// their value. Every export is written from a real-shaped series; no
// beat may be added, every kept beat has its own running time and pressures,
// and the doubts name every place where beats may be missing, and no other.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "import/ChartBeats.h"
#include "import/ChartConvert.h"
#include "support/ChartExports.h"

using namespace qen;
using namespace qen::convert;
using qen::test::RRChannel;
using qen::test::SeriesBeat;
using qen::test::ValuePlacement;

namespace
{

std::string Trace(ValuePlacement placement, int rate, RRChannel channel)
{
    return std::string(test::PlacementName(placement)) + ", " + std::to_string(rate) + " Hz, " +
           test::ChannelName(channel);
}

// The series without its beats from..to-1.
std::vector<SeriesBeat> Without(std::vector<SeriesBeat> series, size_t from, size_t to)
{
    series.erase(series.begin() + std::ptrdiff_t(from), series.begin() + std::ptrdiff_t(to));
    return series;
}

} // namespace

TEST(ChartRunCounts, AnExportEndingAfterItsLastBeatAddsNone)
{
    // Shown from the beat on, the last value stays during the interval after
    // the last beat, which the file never gives: a value held longer than
    // itself may hide further beats of the same interval, or be one long
    // interval. The beat the file's end cuts lies beyond it and is not told;
    // held for two intervals or more, a beat wholly inside may be missing.
    // The series ends in two equal beats (told apart by their pressures) or,
    // without its last beat, in one.
    const std::vector<SeriesBeat> pair = test::RealShapedSeries();
    const std::vector<SeriesBeat> single(pair.begin(), pair.end() - 1);
    ASSERT_EQ(pair[pair.size() - 1].rrMs, pair[pair.size() - 2].rrMs);
    ASSERT_NE(single[single.size() - 1].rrMs, single[single.size() - 2].rrMs);
    for (const auto* series : {&pair, &single})
        for (const int rate : {1000, 100})
            for (const RRChannel channel : {RRChannel::Seconds, RRChannel::HeartRate})
                for (const double cut : {0.6, 1.1, 1.6, 2.2}) {
                    SCOPED_TRACE(Trace(ValuePlacement::FromBeat, rate, channel) +
                                 (series == &pair ? ", ending in a pair" : ", ending in one") +
                                 ", held for " + FormatGeneral(cut) + " of the next interval");
                    const test::ChartExportFile file = test::WriteChartExport(
                        *series, {ValuePlacement::FromBeat, rate, channel, cut});
                    const ChartBeats got = test::ConvertChartBeats(file, channel);
                    EXPECT_EQ(test::DifferenceFromSeries(got.pass.vor, *series), "");
                    EXPECT_EQ(test::ConversionDifference(got, file), "");
                    if (cut < 2) {
                        EXPECT_TRUE(got.doubts.empty());
                        continue;
                    }
                    ASSERT_EQ(got.doubts.size(), 1u);
                    EXPECT_EQ(got.doubts[0].kind, ChartDoubt::Kind::SameValue);
                    EXPECT_EQ(got.doubts[0].firstBeat, int64_t(series->size()) - 1);
                    EXPECT_EQ(got.doubts[0].keptBeats, 1);
                }
}

TEST(ChartRunCounts, ALastBeatWithThePressuresOfTheOneBefore)
{
    // The series ends in two equal intervals with equal pressures, the
    // export halfway through the last. Shown before the beat, the last value
    // has begun its interval: that beat is there. Shown from the beat on, the
    // value before may as well be held during one longer interval: the beat
    // the file's end cuts is left out, and, lying beyond the file, not told.
    std::vector<SeriesBeat> series = test::RealShapedSeries();
    series.back().sbp = series[series.size() - 2].sbp;
    series.back().dbp = series[series.size() - 2].dbp;
    for (const ValuePlacement placement : {ValuePlacement::BeforeBeat, ValuePlacement::FromBeat})
        for (const int rate : {1000, 100}) {
            SCOPED_TRACE(Trace(placement, rate, RRChannel::Milliseconds));
            const test::ChartExportFile file =
                test::WriteChartExport(series, {placement, rate, RRChannel::Milliseconds, 0.5});
            const ChartBeats got = test::ConvertChartBeats(file, RRChannel::Milliseconds);
            const bool shownBefore = placement == ValuePlacement::BeforeBeat;
            EXPECT_EQ(test::DifferenceFromSeries(got.pass.vor,
                                                 shownBefore ? series : Without(series, 80, 81)),
                      "");
            EXPECT_EQ(test::ConversionDifference(got, file), "");
            EXPECT_TRUE(got.doubts.empty());
        }
}

TEST(ChartRunCounts, GapsInTheRRColumnAddNoBeatAndAreTold)
{
    // Gaps of one to three beats whose RR field is empty: their beats have
    // no interval the file gives, so they are left out and each gap is
    // told. The beats around a gap keep their own intervals and pressures.
    // Gaps of three after beats 10 and 13 leave a run of three equal
    // intervals between them, which no change of the RR text places: the
    // pressures place the run's beats, each with its own readings, so the
    // two gaps are told apart.
    const std::vector<SeriesBeat> series = test::RealShapedSeries();
    // Gaps after beats 7, 13, 23 and 50 (13 ends a run of three equal
    // intervals).
    const size_t gapsAfter[] = {7, 13, 23, 50};
    ASSERT_EQ(series[13].rrMs, series[11].rrMs);
    for (const ValuePlacement placement : {ValuePlacement::BeforeBeat, ValuePlacement::FromBeat})
        for (const int rate : {1000, 100})
            for (const size_t length : {1u, 2u, 3u}) {
                SCOPED_TRACE(Trace(placement, rate, RRChannel::Seconds) + ", gaps of " +
                             std::to_string(length));
                test::ChartExportSpec spec{placement, rate, RRChannel::Seconds, 0.5};
                std::vector<SeriesBeat> shown = series;
                for (auto k = std::rbegin(gapsAfter); k != std::rend(gapsAfter); ++k) {
                    for (size_t j = 1; j <= length; ++j)
                        spec.blankRR.push_back(*k + j);
                    shown = Without(shown, *k + 1, *k + 1 + length);
                }
                const test::ChartExportFile file = test::WriteChartExport(series, spec);
                const ChartBeats got = test::ConvertChartBeats(file, spec.channel);
                EXPECT_EQ(test::ConversionDifference(got, file), "");
                EXPECT_EQ(test::DifferenceFromSeries(got.pass.vor, shown), "");
                size_t gaps = 0;
                for (const ChartDoubt& d : got.doubts)
                    gaps += d.kind == ChartDoubt::Kind::NoInterval;
                EXPECT_EQ(gaps, std::size(gapsAfter));
            }
}

TEST(ChartRunCounts, LongRunsOfOneWholeNumberHeartRate)
{
    // A quiet stretch of 801..805 ms, all shown as "75" (794.7..805.4 ms), in
    // the middle of the series or at its end, its pressures changing at
    // every beat: they prove each beat, however long the stretch.
    const std::vector<SeriesBeat> base = test::RealShapedSeries();
    for (const bool last : {false, true})
        for (const int beats : {20, 60, 76, 120}) {
            std::vector<SeriesBeat> series(base.begin(), base.begin() + 40);
            for (int k = 0; k < beats; ++k)
                series.push_back({801 + k * 3 % 5, 112 + k * 7 % 19, 72 + k * 5 % 13});
            if (!last)
                series.insert(series.end(), base.begin() + 40, base.end());
            ASSERT_NE(test::ChannelText(RRChannel::WholeHeartRate, series[39].rrMs), "75");
            if (!last) {
                ASSERT_NE(test::ChannelText(RRChannel::WholeHeartRate, base[40].rrMs), "75");
            }
            for (const ValuePlacement placement :
                 {ValuePlacement::BeforeBeat, ValuePlacement::FromBeat})
                for (const int rate : {1000, 100}) {
                    SCOPED_TRACE(Trace(placement, rate, RRChannel::WholeHeartRate) + ", " +
                                 std::to_string(beats) + " beats of \"75\"" +
                                 (last ? " at the end" : " in the middle"));
                    // Begun halfway through a beat: a whole number of bpm
                    // cannot tell a beat that begins within its precision of
                    // where the file does.
                    test::ChartExportSpec spec{placement, rate, RRChannel::WholeHeartRate, 0.5};
                    spec.firstCut = 0.5;
                    const ConversionPass pass =
                        test::ConvertChartExport(test::ChartExport(series, spec), spec.channel);
                    EXPECT_EQ(
                        test::DifferenceFromSeries(pass.vor, series, RRChannel::WholeHeartRate),
                        "");
                    EXPECT_EQ(pass.notice, "");
                }
        }
}

TEST(ChartRunCounts, ASecondBlockWithItsHeadLines)
{
    // Two blocks of one recording exported into one file: the second starts
    // with its own head lines and its times start again. A head line is no
    // beat, whether its ExcelDateTime row holds a date or only the number.
    const std::vector<SeriesBeat> series = test::RealShapedSeries();
    const std::vector<SeriesBeat> first(series.begin(), series.begin() + 40);
    const std::vector<SeriesBeat> second(series.begin() + 40, series.end());
    for (const bool dateText : {true, false})
        for (const ValuePlacement placement :
             {ValuePlacement::BeforeBeat, ValuePlacement::FromBeat})
            for (const int rate : {1000, 100}) {
                SCOPED_TRACE(
                    Trace(placement, rate, RRChannel::Seconds) +
                    (dateText ? ", ExcelDateTime with its date" : ", ExcelDateTime alone"));
                const test::ChartExportSpec spec{placement, rate, RRChannel::Seconds, 0.5};
                std::string block = test::ChartExport(second, spec);
                if (!dateText) {
                    const size_t at = block.find("ExcelDateTime");
                    block.replace(at, block.find("\r\n", at) - at,
                                  "ExcelDateTime=\t4.5123456789e+04");
                }
                const ConversionPass pass =
                    test::ConvertChartExport(test::ChartExport(first, spec) + block, spec.channel);
                EXPECT_EQ(test::DifferenceFromSeries(pass.vor, series), "");
                EXPECT_EQ(pass.notice, "");
            }
}

TEST(ChartRunCounts, AQuietRhythmOfOneWholeNumberHeartRate)
{
    // 600 beats of 800..804 ms, all "75": one run from the file's start to
    // its end, which tells no placement. The pressures tell each beat where
    // they change; where two neighbours share theirs, the run's length
    // between the changes counts them. Only the last beat, when it shares
    // the pressures of the one before, is proven by nothing (shown from the
    // beat on, the value before may be held during one longer interval): it
    // is left out and told.
    for (const bool pairs : {false, true}) {
        std::vector<SeriesBeat> series;
        for (int k = 0; k < 600; ++k) {
            const int p = pairs ? k / 2 : k;
            series.push_back({800 + k * 3 % 5, 112 + p * 7 % 19, 72 + p * 5 % 13});
        }
        for (const ValuePlacement placement :
             {ValuePlacement::BeforeBeat, ValuePlacement::FromBeat}) {
            SCOPED_TRACE(Trace(placement, 100, RRChannel::WholeHeartRate) +
                         (pairs ? ", neighbours sharing their pressures" : ""));
            test::ChartExportSpec spec{placement, 100, RRChannel::WholeHeartRate, 0.5};
            spec.firstCut = 0.5;
            const test::ChartExportFile file = test::WriteChartExport(series, spec);
            const ChartBeats got = test::ConvertChartBeats(file, spec.channel);
            const bool lastTold = pairs;
            EXPECT_EQ(test::DifferenceFromSeries(got.pass.vor,
                                                 lastTold ? Without(series, 599, 600) : series,
                                                 RRChannel::WholeHeartRate),
                      "");
            EXPECT_EQ(test::ConversionDifference(got, file), "");
            EXPECT_EQ(got.doubts.size(), lastTold ? 1u : 0u);
        }
    }
}

namespace
{

// An export of `runs` runs of one RR text each `samples` samples long, the
// texts taking turns, the pressures changing with them; its time column in
// the unit ("s", "ms") of its step.
std::string ExportOfRuns(double step, const std::string& unit, int runs, int samples,
                         const std::vector<std::string>& texts)
{
    std::string t = "Interval=\t" + FormatGeneral(step) + " " + unit + "\r\n";
    int64_t row = 0;
    for (int k = 0; k < runs; ++k)
        for (int i = 0; i < samples; ++i, ++row)
            t += FormatGeneral(double(row) * step) + "\t" + texts[size_t(k) % texts.size()] + "\t" +
                 std::to_string(110 + k % 7) + "\t" + std::to_string(70 + k % 5) + "\r\n";
    return t;
}

} // namespace

TEST(ChartRunCounts, IntervalsNoHeartBeatsAtAreOneBeatPerChange)
{
    // Intervals of a few milliseconds held for most of a second: no heart
    // beats that fast, so the length of a run proves no count. Each change
    // is one beat, and the beats of 200 ms that could fill the rest of the
    // run (four in 0.8 s) are told.
    TImportSettings s;
    test::ChartExportColumns(s, RRChannel::Milliseconds);
    s.Offset = 1;
    const std::string text = ExportOfRuns(1, "ms", 40, 800, {"5", "8", "6"});
    const ChartBeats got = ReadChartBeats(text, 4, s, 1);
    EXPECT_EQ(got.pass.linesWritten, 40);
    ASSERT_FALSE(got.doubts.empty());
    for (const ChartDoubt& d : got.doubts) {
        EXPECT_EQ(d.kind, ChartDoubt::Kind::SameValue);
        EXPECT_GE(d.upTo, 2);
        EXPECT_LE(d.upTo, 4);
    }
}

TEST(ChartRunCounts, ATextAsCoarseAsItsValueAddsNoBeats)
{
    // "0e0", "0.E99" and "0e9" bound the next interval only from above:
    // read down to minus half a unit of their last digit, they let the run
    // before them (5 ms of an 812-ms interval) hold millions of beats.
    TImportSettings s;
    test::ChartExportColumns(s, RRChannel::Seconds);
    s.Offset = 1;
    for (const std::string coarse : {"0e0", "0.E99", "0e9"}) {
        SCOPED_TRACE(coarse);
        const std::string text = ExportOfRuns(0.001, "s", 3, 5, {"0.812", coarse, "0.790"}) +
                                 "0.015\t0.805\t118\t76\r\n";
        const ChartBeats got = ReadChartBeats(text, 4, s, 1);
        EXPECT_GE(got.pass.linesWritten, 3);
        EXPECT_LE(got.pass.linesWritten, 4);
        for (const ChartDoubt& d : got.doubts)
            EXPECT_LE(d.upTo, 2);
    }
}

TEST(ChartRunCounts, ATimeNoRecordingReachesIsAMissingSample)
{
    // A time column spoilt into hundreds of years, or beyond what a double
    // holds to the sample, is no sample's time: the run goes on across it
    // as across any missing sample, and no block begins after it.
    TImportSettings s;
    test::ChartExportColumns(s, RRChannel::Seconds);
    s.Offset = 1;
    const std::string clean = ExportOfRuns(0.001, "s", 6, 40, {"0.812", "0.790"});
    const ChartBeats want = ReadChartBeats(clean, 4, s, 1);
    ASSERT_EQ(want.pass.linesWritten, 6);
    for (const std::string time : {"1e130", "-1e130", "4e10", "1e300"}) {
        SCOPED_TRACE(time);
        std::string spoilt = clean;
        const size_t row = spoilt.find("\n0.1\t") + 1;
        ASSERT_NE(row, 0u);
        spoilt.replace(row, 3, time);
        const ChartBeats got = ReadChartBeats(spoilt, 4, s, 1);
        ASSERT_EQ(got.pass.linesWritten, want.pass.linesWritten);
        EXPECT_EQ(got.pass.vor, want.pass.vor);
        EXPECT_EQ(got.doubts.size(), want.doubts.size());
    }
}
