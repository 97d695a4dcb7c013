// ctest-labels: convert convert-chart-text chart-proof chart-grid noqt
// A pressure change proves a beat of a Chart export only where the RR column
// leaves room for one, a whole number of intervals from a beat the file
// shows; other changes update the beat they lie in. Table cases of what
// devices write (updates inside beats, lags up to a whole beat, a waveform
// column, long steady pressures, breaks inside runs of one value, clean
// exports), each checked against the truth it was written from.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "import/ChartBeats.h"
#include "support/ChartExports.h"

using namespace qen;
using namespace qen::convert;
using qen::test::ChartExportFile;
using qen::test::ChartExportSpec;
using qen::test::MidBeatUpdate;
using qen::test::OddColumn;
using qen::test::RRChannel;
using qen::test::SeriesBeat;
using qen::test::ValuePlacement;

TEST(ChartBeatGrid, AnUpdateInsideABeatIsNoBeatOfItsOwn)
{
    // A fifth of the beats' SBP first shows another value and turns to the
    // beat's own a third to two thirds into the beat, in a sinus rhythm and
    // in a paced stretch of one RR value: no beat is added, and each keeps
    // the value its channel shows last. So does the first beat, updated late
    // where the file shows only its last quarter.
    std::vector<SeriesBeat> series = test::SinusSeries(300);
    for (int k = 0; k < 60; ++k)
        series.insert(series.begin() + 150 + k, SeriesBeat{800, 120 + k * 5 % 11, 75 + k % 4});
    std::vector<MidBeatUpdate> updates{{0, 2, 0.85, series[0].sbp - 8}};
    for (size_t k = 2; k + 1 < series.size(); k += 5)
        updates.push_back({k, 2, 0.3 + 0.1 * double(k % 5), series[k].sbp - 8});
    for (const ValuePlacement placement : test::BothPlacements)
        for (const int rate : {100, 50})
            for (const double firstCut : {1.0, 0.25}) {
                SCOPED_TRACE(test::PlacementAndRate(placement, rate) + ", cut " +
                             FormatGeneral(firstCut));
                ChartExportSpec spec{placement, rate, RRChannel::Milliseconds, 0.5};
                spec.updates = updates;
                spec.firstCut = firstCut;
                const test::ExportConversion c = test::ConvertExport(series, spec);
                EXPECT_EQ(test::ConversionDifference(c.got, c.file), "");
                if (firstCut == 1.0) {
                    EXPECT_EQ(test::DifferenceFromSeries(c.got.pass.vor, series, spec.channel), "");
                    EXPECT_EQ(c.got.pass.notice, "");
                }
            }
}

TEST(ChartBeatGrid, EachChannelsMomentIsLearnedUpToAWholeBeat)
{
    // The file tells each channel's moment as the offset from the RR
    // column's changes that stays while the intervals vary.
    struct Case {
        const char* name;
        std::vector<SeriesBeat> series;
        int64_t sbpLagUs, dbpLagUs;
    };
    std::vector<SeriesBeat> tachycardia;
    for (int k = 0; k < 400; ++k)
        tachycardia.push_back({470 + k * 37 % 61, 130 + k * 7 % 13, 80 + k * 5 % 11});
    const Case cases[] = {
        // The DBP of a beat is shown once the beat has ended.
        {"a DBP shown from the beat's end", test::SinusSeries(200), 0, 765000},
        // Later than half of any beat, at 120 bpm.
        {"SBP 250 ms late at 120 bpm", tachycardia, 250000, 0},
        {"SBP early by a third of a beat", test::SinusSeries(200), -280000, 60000},
    };
    for (const Case& c : cases)
        for (const ValuePlacement placement : test::BothPlacements)
            for (const int rate : {1000, 200}) {
                SCOPED_TRACE(std::string(c.name) + ", " + test::PlacementAndRate(placement, rate));
                ChartExportSpec spec{placement, rate, RRChannel::Milliseconds, 0.5};
                spec.sbpLagUs = c.sbpLagUs;
                spec.dbpLagUs = c.dbpLagUs;
                const test::ExportConversion conv = test::ConvertExport(c.series, spec);
                // The last beat's late values may lie beyond the file's end.
                const std::string& vor = conv.got.pass.vor;
                const std::vector<SeriesBeat> allButLast(c.series.begin(), c.series.end() - 1);
                EXPECT_EQ(
                    test::DifferenceFromSeries(vor.substr(0, vor.rfind('\n', vor.size() - 2) + 1),
                                               allButLast, spec.channel),
                    "");
                EXPECT_EQ(test::ConversionDifference(conv.got, conv.file), "");
            }
}

TEST(ChartBeatGrid, AColumnOfNoBeatsValuesProvesNoBeat)
{
    // The pressure waveform, or noise, picked as SBP: it changes at nearly
    // every sample. The beats are the RR column's, the DBP each beat's own,
    // and the SBP column's values are whatever it shows.
    const std::vector<SeriesBeat> series = test::SinusSeries(120);
    for (const OddColumn odd : {OddColumn::Waveform, OddColumn::Noise})
        for (const int rate : {1000, 100}) {
            SCOPED_TRACE(std::string(odd == OddColumn::Waveform ? "waveform" : "noise") + ", " +
                         std::to_string(rate) + " Hz");
            ChartExportSpec spec{ValuePlacement::FromBeat, rate, RRChannel::Milliseconds, 0.5};
            spec.odd = odd;
            spec.oddColumn = 2;
            const test::ExportConversion c = test::ConvertExport(series, spec);
            EXPECT_EQ(test::ConversionDifference(c.got, c.file), "");
            const std::vector<std::vector<double>> rows = test::VorRows(c.got.pass.vor);
            ASSERT_EQ(rows.size(), series.size());
            for (size_t k = 0; k < rows.size(); ++k) {
                SCOPED_TRACE(k);
                EXPECT_EQ(rows[k][1], series[k].rrMs);
                // Shown from the beat on, the last beat's DBP is cut.
                if (k + 1 < rows.size()) {
                    EXPECT_EQ(rows[k][4], series[k].dbp);
                }
            }
        }
}

TEST(ChartBeatGrid, APressureThatStaysIsEachBeatsValue)
{
    // 240 beats of a pacemaker at 75 bpm, as whole numbers (794.7 to 805.4
    // ms), in the middle of a real series: SBP stays while DBP changes at
    // every beat, or both stay. Every beat of the stretch keeps the values
    // every sample shows; where no pressure changes, its count is told.
    const std::vector<SeriesBeat> base = test::RealShapedSeries();
    for (const bool bothStay : {false, true}) {
        std::vector<SeriesBeat> series(base.begin(), base.begin() + 40);
        for (int k = 0; k < 240; ++k)
            series.push_back({800, 125, bothStay ? 80 : 72 + k * 5 % 13});
        series.insert(series.end(), base.begin() + 40, base.end());
        for (const ValuePlacement placement : test::BothPlacements)
            for (const int rate : {1000, 100}) {
                SCOPED_TRACE(test::PlacementAndRate(placement, rate) +
                             (bothStay ? ", both stay" : ", SBP stays"));
                ChartExportSpec spec{placement, rate, RRChannel::WholeHeartRate, 0.5};
                spec.firstCut = 0.5;
                const test::ExportConversion c = test::ConvertExport(series, spec);
                EXPECT_EQ(test::ConversionDifference(c.got, c.file), "");
                if (!bothStay) {
                    EXPECT_EQ(test::DifferenceFromSeries(c.got.pass.vor, series,
                                                         RRChannel::WholeHeartRate),
                              "");
                    EXPECT_EQ(c.got.pass.notice, "");
                }
                // The stretch begins after the series' first 40 beats.
                const std::vector<std::vector<double>> rows = test::VorRows(c.got.pass.vor);
                int paced = 0;
                for (size_t k = 40; k < rows.size() && rows[k][1] == 800; ++k) {
                    ++paced;
                    EXPECT_EQ(rows[k][2], 125);
                    if (bothStay) {
                        EXPECT_EQ(rows[k][4], 80);
                    }
                }
                EXPECT_GE(paced, bothStay ? 230 : 240);
                if (bothStay) {
                    ASSERT_EQ(c.got.doubts.size(), 1u);
                    EXPECT_EQ(c.got.doubts[0].kind, ChartDoubt::Kind::SameValue);
                    EXPECT_FALSE(c.got.doubts[0].pressuresChange);
                }
            }
    }
}

TEST(ChartBeatGrid, AReadingLeftEmptyOverABeatIsMissing)
{
    // Two beats of 833 ms between others, the one after them 7 ms past ten,
    // so that the second begins just after a sample or anywhere between
    // two; the pressures stay, so that only the RR column places the beats,
    // and the monitor leaves the second's SBP or DBP cells empty: that
    // reading is missing, not the value the sample just before the beat
    // shows.
    std::vector<SeriesBeat> series;
    for (int k = 0; k < 30; ++k) {
        const bool sbp = k % 2 == 0;
        for (const SeriesBeat& b :
             {SeriesBeat{700 + k % 5 * 60, 125, 80}, SeriesBeat{833, 125, 80},
              SeriesBeat{833, sbp ? 0 : 125, sbp ? 80 : 0}, SeriesBeat{1007 - k % 3 * 80, 125, 80},
              SeriesBeat{760 + k % 4 * 50, 125, 80}, SeriesBeat{931 - k % 6 * 30, 125, 80}})
            series.push_back(b);
    }
    for (const ValuePlacement placement : test::BothPlacements)
        for (const RRChannel channel : {RRChannel::Milliseconds, RRChannel::HeartRate}) {
            SCOPED_TRACE(test::PlacementAndRate(placement, 100) + ", " +
                         test::ChannelName(channel));
            ChartExportSpec spec{placement, 100, channel, 0.5};
            spec.firstCut = 1.0;
            spec.decimals = 1;
            const test::ExportConversion c = test::ConvertExport(series, spec);
            EXPECT_EQ(test::ConversionDifference(c.got, c.file), "");
            if (channel == RRChannel::Milliseconds) {
                EXPECT_EQ(test::DifferenceFromSeries(c.got.pass.vor, series, channel), "");
            }
        }
}

TEST(ChartBeatGrid, TheBeatAfterABreakWithTheSameTextIsKeptWhereItsPressuresDiffer)
{
    // Beats 38 and 39 share their interval, not their pressures: the samples
    // stop for 1.8 s from early in beat 38 and come back late in beat 39.
    // Beats 11 to 13 share theirs: beat 12's RR cells stay empty. Either way
    // the RR column shows after the break the text it showed before it, and
    // the pressures prove the beat after it a beat of its own. Heart rate as
    // whole numbers too, as monitors give it.
    const std::vector<SeriesBeat> series = test::RealShapedSeries();
    ASSERT_EQ(series[38].rrMs, series[39].rrMs);
    ASSERT_EQ(series[11].rrMs, series[13].rrMs);
    for (const ValuePlacement placement : test::BothPlacements)
        for (const RRChannel channel : {RRChannel::Milliseconds, RRChannel::WholeHeartRate})
            for (const bool pause : {true, false}) {
                SCOPED_TRACE(test::PlacementAndRate(placement, 100) + ", " +
                             test::ChannelName(channel) +
                             (pause ? ", a pause" : ", an empty RR column"));
                const std::vector<int64_t> from = test::RRSpans(series, placement);
                ChartExportSpec spec{placement, 100, channel, 0.5};
                if (pause)
                    spec.gaps = {{from[38] + (from[39] - from[38]) / 10, 1800000}};
                else
                    spec.blankRR = {12};
                const SeriesBeat& after = series[pause ? 39 : 13];
                const test::ExportConversion c = test::ConvertExport(series, spec);
                EXPECT_EQ(test::ConversionDifference(c.got, c.file), "");
                bool kept = false;
                for (const std::vector<double>& row : test::VorRows(c.got.pass.vor))
                    kept = kept || (row[2] == after.sbp && row[4] == after.dbp);
                EXPECT_TRUE(kept);
            }
}

TEST(ChartBeatGrid, ACleanExportTellsNothing)
{
    // Every beat shown with its own interval and pressures, the file cut
    // anywhere in its first and last beats (shown from the beat on, the last
    // value may stay beyond its interval): no beat may be missing inside it,
    // and nothing is told.
    const std::vector<SeriesBeat> series = test::RealShapedSeries();
    for (const ValuePlacement placement : test::BothPlacements)
        for (const int rate : {1000, 200, 50})
            for (const RRChannel channel :
                 {RRChannel::Seconds, RRChannel::Milliseconds, RRChannel::HeartRate})
                for (const double firstCut : {0.3, 1.0})
                    for (const double lastCut : {0.3, 0.9, 1.6}) {
                        if (lastCut > 1 && placement == ValuePlacement::BeforeBeat)
                            continue;
                        SCOPED_TRACE(test::PlacementAndRate(placement, rate) + ", " +
                                     test::ChannelName(channel) + ", cut " +
                                     FormatGeneral(firstCut) + "/" + FormatGeneral(lastCut));
                        ChartExportSpec spec{placement, rate, channel, lastCut};
                        spec.firstCut = firstCut;
                        const test::ExportConversion c = test::ConvertExport(series, spec);
                        EXPECT_EQ(test::DifferenceFromSeries(c.got.pass.vor, series, channel), "");
                        EXPECT_EQ(c.got.pass.notice, "");
                    }
}

TEST(ChartBeatGrid, APauseIsToldAtTheFilesTime)
{
    // A 3-s gap at the export's 25:00 hides a few beats: the place is told
    // at the file's 0:25:00 beside the recording's time, which lacks the
    // beats the file does not show and begins at its first beat.
    const std::vector<SeriesBeat> series = test::SinusSeries(1900);
    for (const ValuePlacement placement : test::BothPlacements) {
        SCOPED_TRACE(test::PlacementName(placement));
        ChartExportSpec spec{placement, 100, RRChannel::Milliseconds, 0.5};
        spec.gaps = {{1500000000, 3000000}};
        const test::ExportConversion c = test::ConvertExport(series, spec);
        EXPECT_EQ(test::ConversionDifference(c.got, c.file), "");
        ASSERT_EQ(c.got.doubts.size(), 1u);
        const ChartDoubt& d = c.got.doubts[0];
        EXPECT_EQ(d.kind, ChartDoubt::Kind::NoSamples);
        EXPECT_NEAR(d.fileS, 1500, 0.011);
        EXPECT_NEAR(d.lengthS, 3.0, 0.011);
        EXPECT_LT(d.startS, d.fileS - 0.5);
        EXPECT_NE(c.got.pass.notice.find("- from 0:25:00 in the file (0:24:"), std::string::npos)
            << c.got.pass.notice;
    }
}
