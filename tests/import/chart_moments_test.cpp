// ctest-labels: convert convert-chart-text chart-robust noqt
// When each pressure channel of a Chart export shows a beat's value is
// learned from many beats, through the timing devices give: jitter from beat
// to beat, a slow drift, a step where a sensor moved, one beat's value shown
// early, a DBP shown at the beat's end, values shown before the RR column, a
// whole-number heart rate that hides the beats, a time column in ms. Every
// beat keeps its own readings; where the file cannot pair the values with
// their beats, the notice names the channel and no reading moves by more
// than a beat or goes missing.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "import/ChartBeats.h"
#include "support/ChartExports.h"
#include "support/TestEnv.h"

using namespace qen;
using namespace qen::convert;
using qen::test::ChartExportFile;
using qen::test::ChartExportSpec;
using qen::test::RRChannel;
using qen::test::SeriesBeat;
using qen::test::ValuePlacement;

namespace
{

// The VOR text without its first and last lines: beats the file's start or
// end cuts may show a channel's value only partly.
std::string Inner(const std::string& vor)
{
    const size_t first = vor.find('\n') + 1;
    return vor.substr(first, vor.rfind('\n', vor.size() - 2) + 1 - first);
}

std::vector<SeriesBeat> InnerBeats(const std::vector<SeriesBeat>& series)
{
    return {series.begin() + 1, series.end() - 1};
}

// The series as the VOR text's inner beats give it: running times count
// from the second beat.
std::string InnerDifference(const std::string& vor, const std::vector<SeriesBeat>& series,
                            RRChannel channel)
{
    std::string inner = Inner(vor);
    // Shift the running times so that they count from the inner beats.
    std::string shifted;
    const double before = test::VorRows(vor).front()[0];
    for (const std::vector<double>& row : test::VorRows(inner))
        shifted += FormatFixed(row[0] - before, 2) + " " + FormatFixed(row[1], 2) + " " +
                   FormatFixed(row[2], 4) + " " + FormatFixed(row[3], 4) + " " +
                   FormatFixed(row[4], 4) + "\r\n";
    return test::DifferenceFromSeries(shifted, InnerBeats(series), channel);
}

} // namespace

TEST(ChartMoments, PressuresShownWithTheRRColumnAreEachBeatsOwn)
{
    // Twelve beats of an even rhythm (800 to 812 ms) at 20 Hz, every
    // pressure shown from the sample the RR column changes in: each beat has
    // its own readings and nothing is told.
    std::vector<SeriesBeat> series;
    for (int k = 0; k < 12; ++k)
        series.push_back({800 + k * 7 % 13, 110 + k * 5 % 23, 70 + k * 7 % 13});
    for (const ValuePlacement placement : test::BothPlacements) {
        SCOPED_TRACE(test::PlacementName(placement));
        ChartExportSpec spec{placement, 20, RRChannel::Milliseconds, 0.5};
        const test::ExportConversion c = test::ConvertExport(series, spec);
        EXPECT_EQ(test::ConversionDifference(c.got, c.file), "");
        EXPECT_EQ(test::DifferenceFromSeries(c.got.pass.vor, series, spec.channel), "");
        EXPECT_EQ(c.got.pass.notice, "");
    }
}

TEST(ChartMoments, ARealRecordingAtEveryRate)
{
    // The example recording's beats (to the ms and mmHg), exported with the
    // RR interval in ms and each beat's pressures from the RR column's
    // change, at 10 to 1000 Hz: every beat with its readings, nothing told.
    std::vector<SeriesBeat> series;
    for (const std::vector<double>& row : test::VorRows(test::ReadWholeFile(
             (test::SourceProgramDir() / "QENsamples" / "QEN-Quilmeria_example.VOR").string())))
        series.push_back(
            {int(std::lround(row[1])), int(std::lround(row[2])), int(std::lround(row[4]))});
    ASSERT_GT(series.size(), 600u);
    for (const int rate : {10, 20, 50, 100, 250, 1000})
        for (const ValuePlacement placement : test::BothPlacements) {
            SCOPED_TRACE(test::PlacementAndRate(placement, rate));
            const ChartExportSpec spec{placement, rate, RRChannel::Milliseconds, 0.5};
            const test::ExportConversion c = test::ConvertExport(series, spec);
            EXPECT_EQ(test::ConversionDifference(c.got, c.file), "");
            EXPECT_EQ(test::DifferenceFromSeries(c.got.pass.vor, series, spec.channel), "");
            EXPECT_EQ(c.got.pass.notice, "");
        }
}

TEST(ChartMoments, AFewBeatsWithALag)
{
    // Four beats at 20 Hz, SBP shown 150 to 200 ms after the RR column's
    // change: the inner beats keep their own SBP, none is written missing.
    const std::vector<SeriesBeat> series = {
        {812, 121, 74}, {955, 133, 79}, {730, 118, 71}, {876, 127, 77}};
    for (const int64_t lagMs : {150, 175, 200})
        for (const ValuePlacement placement : test::BothPlacements) {
            SCOPED_TRACE(test::PlacementAndRate(placement, 20) + ", SBP " + std::to_string(lagMs) +
                         " ms late");
            ChartExportSpec spec{placement, 20, RRChannel::Milliseconds, 0.9};
            spec.sbpLagUs = lagMs * 1000;
            const test::ExportConversion c = test::ConvertExport(series, spec);
            EXPECT_EQ(test::ConversionDifference(c.got, c.file), "");
            const std::vector<std::vector<double>> rows = test::VorRows(c.got.pass.vor);
            ASSERT_EQ(rows.size(), series.size());
            for (size_t k = 1; k + 1 < rows.size(); ++k) {
                SCOPED_TRACE(k);
                EXPECT_EQ(rows[k][2], series[k].sbp);
                EXPECT_EQ(rows[k][4], series[k].dbp);
            }
        }
}

TEST(ChartMoments, ADriftAStepAndAnEarlyBeatAreFollowed)
{
    // 600 beats whose SBP is shown later and later (0 to 50 ms over the
    // recording at 100 Hz, to 100 ms at 1000 Hz), or 150 ms after the RR
    // column, then 350 ms from halfway (a sensor moved), or 200 ms after it
    // with one beat's SBP shown 40 ms early (a shorter pulse transit), with
    // a few ms of jitter: every inner beat keeps its own readings.
    const std::vector<SeriesBeat> series = test::SinusSeries(600);
    struct Case {
        const char* name;
        int rate;
        int64_t lagUs, driftUs, stepUs;
        std::vector<test::MomentShift> shifts;
    };
    const Case cases[] = {
        {"a drift to 50 ms", 100, 0, 50000, 0, {}},
        {"a drift to 100 ms", 1000, 0, 100000, 0, {}},
        {"a step from 150 to 350 ms", 100, 150000, 0, 200000, {}},
        {"a step from 150 to 350 ms", 1000, 150000, 0, 200000, {}},
        {"one beat 40 ms early", 200, 200000, 0, 0, {{300, 2, -40000}}},
        {"one beat 40 ms early", 1000, 200000, 0, 0, {{300, 2, -40000}, {301, 2, -40000}}},
    };
    for (const Case& cs : cases)
        for (const ValuePlacement placement : test::BothPlacements) {
            SCOPED_TRACE(test::PlacementAndRate(placement, cs.rate) + ", " + cs.name);
            ChartExportSpec spec{placement, cs.rate, RRChannel::Milliseconds, 0.5};
            spec.sbpLagUs = cs.lagUs;
            spec.sbpDriftUs = cs.driftUs;
            spec.sbpStepUs = cs.stepUs;
            spec.stepBeat = 300;
            spec.shifts = cs.shifts;
            spec.sbpJitterUs = spec.dbpJitterUs = 3000;
            spec.jitterSeed = 7;
            const test::ExportConversion c = test::ConvertExport(series, spec);
            EXPECT_EQ(test::ConversionDifference(c.got, c.file), "");
            EXPECT_EQ(InnerDifference(c.got.pass.vor, series, spec.channel), "");
        }
}

TEST(ChartMoments, ADbpShownAtTheBeatsEndInBigeminy)
{
    // Bigeminy (600 and 1000 ms in turn), DBP shown at each beat's end, up
    // to 30 ms either side: the file cannot tell it from the next beat's DBP
    // shown from that beat's start. The notice names DBP, no DBP is written
    // missing, and every beat takes its own or every beat the one before's.
    std::vector<SeriesBeat> series;
    for (int k = 0; k < 200; ++k)
        series.push_back({k % 2 == 0 ? 600 : 1000, 118 + k * 7 % 19, 70 + k * 5 % 13});
    for (const int rate : {1000, 100})
        for (const ValuePlacement placement : test::BothPlacements) {
            SCOPED_TRACE(test::PlacementAndRate(placement, rate));
            ChartExportSpec spec{placement, rate, RRChannel::Milliseconds, 0.5};
            spec.dbpFromEnd = true;
            spec.dbpJitterUs = 12000;
            spec.jitterSeed = 11;
            const test::ExportConversion c = test::ConvertExport(series, spec);
            EXPECT_EQ(test::ConversionDifference(c.got, c.file), "");
            EXPECT_NE(c.got.pass.notice.find("which beat each DBP value belongs to"),
                      std::string::npos)
                << c.got.pass.notice;
            const std::vector<std::vector<double>> rows = test::VorRows(c.got.pass.vor);
            ASSERT_EQ(rows.size(), series.size());
            int own = 0, before = 0;
            for (size_t k = 1; k + 1 < rows.size(); ++k) {
                own += rows[k][4] == series[k].dbp;
                before += rows[k][4] == series[k - 1].dbp;
            }
            EXPECT_TRUE(own == int(rows.size()) - 2 || before == int(rows.size()) - 2)
                << own << " own, " << before << " the beat before's";
        }
}

TEST(ChartMoments, PressuresShownBeforeTheRRColumn)
{
    // SBP 100 ms and DBP 60 ms before the RR column's change, with 5 ms of
    // jitter, in a sinus rhythm and in a paced stretch whose RR text hardly
    // changes: each beat keeps its own readings.
    std::vector<SeriesBeat> paced = test::SinusSeries(20);
    for (int k = 0; k < 100; ++k)
        paced.push_back({800, 112 + k * 7 % 19, 72 + k * 5 % 13});
    const std::vector<SeriesBeat> cases[] = {test::SinusSeries(200), paced};
    for (const std::vector<SeriesBeat>& series : cases)
        for (const int rate : {1000, 100})
            for (const ValuePlacement placement : test::BothPlacements) {
                SCOPED_TRACE(test::PlacementAndRate(placement, rate) +
                             (series.size() == 200 ? ", sinus" : ", paced"));
                ChartExportSpec spec{placement, rate, RRChannel::Milliseconds, 0.5};
                spec.sbpLagUs = -100000;
                spec.dbpLagUs = -60000;
                spec.sbpJitterUs = spec.dbpJitterUs = 5000;
                spec.jitterSeed = 3;
                const test::ExportConversion c = test::ConvertExport(series, spec);
                EXPECT_EQ(test::ConversionDifference(c.got, c.file), "");
                EXPECT_EQ(InnerDifference(c.got.pass.vor, series, spec.channel), "");
            }
}

TEST(ChartMoments, APacedWholeNumberHeartRateWithALag)
{
    // 300 paced beats, "75" throughout, pressures shown 140 to 300 ms after
    // the RR column: no RR change tells their moment, so no beat is made from
    // it; the pressures keep the beats apart and each beat its own readings.
    // The same stretch inside a sinus rhythm, whose changes tell the moment,
    // gives back every beat.
    std::vector<SeriesBeat> paced;
    for (int k = 0; k < 300; ++k)
        paced.push_back({800, 112 + k * 7 % 19, 72 + k * 5 % 13});
    std::vector<SeriesBeat> inside = test::SinusSeries(40);
    inside.insert(inside.end(), paced.begin(), paced.end());
    const std::vector<SeriesBeat> after = test::SinusSeries(40);
    inside.insert(inside.end(), after.begin(), after.end());
    for (const int64_t lagMs : {140, 220, 300})
        for (const double firstCut : {0.2, 0.5, 0.9})
            for (const ValuePlacement placement : test::BothPlacements) {
                SCOPED_TRACE(test::PlacementAndRate(placement, 100) + ", " + std::to_string(lagMs) +
                             " ms late, cut " + FormatGeneral(firstCut));
                ChartExportSpec spec{placement, 100, RRChannel::WholeHeartRate, 0.5};
                spec.sbpLagUs = spec.dbpLagUs = lagMs * 1000;
                spec.firstCut = firstCut;
                const test::ExportConversion throughout = test::ConvertExport(paced, spec);
                EXPECT_EQ(test::ConversionDifference(throughout.got, throughout.file), "");
                EXPECT_LE(test::VorRows(throughout.got.pass.vor).size(), paced.size());
                const test::ExportConversion c = test::ConvertExport(inside, spec);
                EXPECT_EQ(test::ConversionDifference(c.got, c.file), "");
                EXPECT_EQ(InnerDifference(c.got.pass.vor, inside, spec.channel), "");
            }
}

TEST(ChartMoments, ATimeColumnInMilliseconds)
{
    // The same export with its time column in ms: the same beats, and a
    // pause of 0.85 s told as 0.85 s.
    const std::vector<SeriesBeat> series = test::RealShapedSeries();
    for (const int rate : {1000, 100, 20})
        for (const ValuePlacement placement : test::BothPlacements) {
            SCOPED_TRACE(test::PlacementAndRate(placement, rate));
            ChartExportSpec spec{placement, rate, RRChannel::Milliseconds, 0.5};
            const test::ExportConversion inSeconds = test::ConvertExport(series, spec);
            spec.timeUnit = test::TimeUnit::Milliseconds;
            const test::ExportConversion inMs = test::ConvertExport(series, spec);
            EXPECT_EQ(test::ConversionDifference(inMs.got, inMs.file), "");
            EXPECT_EQ(inMs.got.pass.vor, inSeconds.got.pass.vor);
            EXPECT_EQ(inMs.got.pass.notice, inSeconds.got.pass.notice);
            const std::vector<int64_t> from = test::RRSpans(series, placement);
            spec.gaps = {{from[30] + (from[31] - from[30]) / 3, 850000}};
            const test::ExportConversion paused = test::ConvertExport(series, spec);
            EXPECT_EQ(test::ConversionDifference(paused.got, paused.file), "");
            ASSERT_EQ(paused.got.doubts.size(), 1u);
            EXPECT_NEAR(paused.got.doubts[0].lengthS, 0.85, 1.5 / rate);
        }
}

TEST(ChartMoments, ThreeBeatsBetweenEmptyRRStretches)
{
    // Three beats of one interval, each with its own pressures, between two
    // stretches of three beats whose RR cells are empty: all three are
    // kept, each with its own readings, and both stretches are told.
    const std::vector<SeriesBeat> series = test::RealShapedSeries();
    ASSERT_EQ(series[11].rrMs, series[13].rrMs);
    std::vector<SeriesBeat> shown = series;
    shown.erase(shown.begin() + 14, shown.begin() + 17);
    shown.erase(shown.begin() + 8, shown.begin() + 11);
    for (const int rate : {1000, 100})
        for (const ValuePlacement placement : test::BothPlacements) {
            SCOPED_TRACE(test::PlacementAndRate(placement, rate));
            ChartExportSpec spec{placement, rate, RRChannel::Seconds, 0.5};
            spec.blankRR = {8, 9, 10, 14, 15, 16};
            const test::ExportConversion c = test::ConvertExport(series, spec);
            EXPECT_EQ(test::ConversionDifference(c.got, c.file), "");
            EXPECT_EQ(test::DifferenceFromSeries(c.got.pass.vor, shown, spec.channel), "");
            ASSERT_EQ(c.got.doubts.size(), 2u);
            for (const ChartDoubt& d : c.got.doubts)
                EXPECT_EQ(d.kind, ChartDoubt::Kind::NoInterval);
        }
}

TEST(ChartMoments, APrematureBeatWithoutItsInterval)
{
    // A premature beat of 330 ms, less than half the shortest interval shown,
    // whose RR cells the monitor left empty, between beats of one interval
    // or of two: no beat is made of it, its place is told, and the beats
    // around it keep their own intervals and readings.
    for (const bool sameAround : {true, false}) {
        std::vector<SeriesBeat> series = test::SinusSeries(60);
        series[30] = {900, 131, 77};
        series[31] = {330, 124, 81};
        series[32] = {sameAround ? 900 : 1250, 118, 75};
        std::vector<SeriesBeat> shown = series;
        shown.erase(shown.begin() + 31);
        for (const int rate : {1000, 100})
            for (const ValuePlacement placement : test::BothPlacements) {
                SCOPED_TRACE(test::PlacementAndRate(placement, rate) +
                             (sameAround ? ", one interval around" : ", two intervals"));
                ChartExportSpec spec{placement, rate, RRChannel::Milliseconds, 0.5};
                spec.blankRR = {31};
                const test::ExportConversion c = test::ConvertExport(series, spec);
                EXPECT_EQ(test::ConversionDifference(c.got, c.file), "");
                EXPECT_EQ(test::DifferenceFromSeries(c.got.pass.vor, shown, spec.channel), "");
                ASSERT_EQ(c.got.doubts.size(), 1u);
                EXPECT_EQ(c.got.doubts[0].kind, ChartDoubt::Kind::NoInterval);
            }
    }
}
