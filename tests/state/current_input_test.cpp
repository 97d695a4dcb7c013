// ctest-labels: stats-engine shape noqt
// The one adapter from the loaded recording and the published range to the
// computations' input: what it hands over, and that it changes nothing.
#include <gtest/gtest.h>

#include "model/AnalysisInput.h"
#include "state/CurrentInput.h"
#include "state/RangeSelection.h"
#include "state/StatisticsState.h"
#include "state/Variable.h"
#include "support/GlobalsTest.h"

using namespace qen;

namespace
{

// Fixture for a small loaded recording: 40 beats 0.8 s apart and 64 samples, published unzoomed.
class Adapter : public test::GlobalsTest
{
  protected:
    // 40 beats 0.8 s apart, 64 samples at 0.5 s; beat i holds RRI 800 + i.
    void SetUp() override
    {
        GlobalsTest::SetUp();
        for (int i = 0; i < 40; ++i) {
            BeatSeries.BeatTime[size_t(i)] = 0.8f * float(i);
            BeatSeries.BeatRRI[size_t(i)] = float(800 + i);
            BeatSeries.BeatSBP[size_t(i)] = float(120 + i);
            BeatSeries.BeatMBP[size_t(i)] = float(90 + i);
            BeatSeries.BeatDBP[size_t(i)] = float(70 + i);
            BeatSeries.BeatPP[size_t(i)] = 50;
        }
        BeatSeries.BeatLast = 39;
        Resampled.ResCount = 64;
        for (int i = 0; i < 64; ++i)
            for (int k = 1; k <= SeriesCount; ++k)
                Resampled.Series(k)[size_t(i)] = float(1000 * k + i);
        // 32 s is 64 samples at 0.5 s.
        TimeRange.RecordDuration = 32;
        SegmentLength = 5;
        UnzoomRange();
        // Unzooming and publishing make the range cover the whole record before each test.
        PublishRange({});
    }
};

} // namespace

TEST_F(Adapter, SeriesNumbersFollowTheGlobalTables)
{
    EXPECT_STREQ(SeriesTitles[size_t(SeriesNumber(SeriesId::RRI))], "RRI (ms)");
    EXPECT_STREQ(SeriesTitles[size_t(SeriesNumber(SeriesId::PP))], "PP (mmHg)");
    for (int bp = 1; bp <= BPSeriesCount; ++bp) {
        const SeriesId s = BloodPressureSeries(bp);
        EXPECT_EQ(BloodPressureNumber(s), bp);
        // The first two letters of each blood-pressure series title must match its BPNames entry.
        // This ties both numberings to the same order.
        EXPECT_EQ(std::string(SeriesTitles[size_t(SeriesNumber(s))]).substr(0, 2),
                  std::string(BPNames[size_t(bp)]).substr(0, 2));
        EXPECT_EQ(SeriesOfNumber(SeriesNumber(s)), s);
    }
}

TEST_F(Adapter, HandsOverTheRecordingAndTheRange)
{
    ApplySetZoom(4, 12.5); // samples 7..24, beats at 4.0 .. 12.0 s
    Zoomed = true;
    // The range is published again so that the zoom flag reaches TimeRange.
    PublishRange({});
    const TTimeRange before = TimeRange;

    const AnalysisInput in = CurrentAnalysisInput();
    EXPECT_EQ(in.beats.time.size(), 40u);
    EXPECT_EQ(in.samples.values[SeriesId::DBP].size(), 64u);
    // DBP is series 4, so its sample 3 holds 4003.
    EXPECT_EQ(in.samples.values[SeriesId::DBP][3], 4003);
    EXPECT_DOUBLE_EQ(in.samples.step, 0.5);
    EXPECT_DOUBLE_EQ(in.range.rangeStart, 4);
    EXPECT_DOUBLE_EQ(in.range.rangeEnd, 12.5);
    EXPECT_EQ(in.range.selCount, TimeRange.SelCount);
    EXPECT_TRUE(in.range.zoomed);
    EXPECT_FALSE(in.range.paging);
    EXPECT_EQ(in.segmentLength, 5);

    // The beats of the range as FindRangeBeats finds them.
    FindRangeBeats();
    EXPECT_EQ(in.rangeBeats.first, TimeRange.RangeFirstBeat);
    EXPECT_EQ(in.rangeBeats.last, TimeRange.RangeLastBeat);
    EXPECT_EQ(in.rangeBeats.first, 5); // 4.0 s
    const auto rri = in.RangeValues(SeriesId::RRI);
    ASSERT_EQ(rri.size(), size_t(in.rangeBeats.count));
    // Beat 5 holds RRI 800 + 5.
    EXPECT_EQ(rri.front(), 805);
    EXPECT_EQ(in.RangeTimes().front(), 4.0f);

    // The selected samples: SelFirst..SelLastClipped.
    const auto sbp = in.SelectedSamples(SeriesId::SBP);
    ASSERT_EQ(int(sbp.size()), TimeRange.SelCount);
    // SBP is series 2, so its values are 2000 plus the sample index.
    EXPECT_EQ(sbp.front(), 2000 + TimeRange.SelFirst);
    EXPECT_EQ(sbp.back(), 2000 + TimeRange.SelLastClipped);

    // Nothing global changed on the way (FindRangeBeats above aside).
    EXPECT_EQ(TimeRange.SelFirst, before.SelFirst);
    EXPECT_EQ(TimeRange.SelCount, before.SelCount);
}

TEST_F(Adapter, RangesOutsideTheRecordGiveNoValues)
{
    AnalysisInput in = CurrentAnalysisInput();
    // With first 35, last 60 and count 26, only beats 35..39 exist, which gives 5 values.
    in.rangeBeats = {35, 60, 26}; // left by a longer recording
    EXPECT_EQ(in.RangeValues(SeriesId::MBP).size(), 5u);
    // Beat 50 lies past the last beat (39), so no values are returned.
    in.rangeBeats = {50, 60, 11};
    EXPECT_TRUE(in.RangeValues(SeriesId::MBP).empty());
    // Samples 70..80 lie past the 64 loaded, so no values are returned.
    in.range.selFirst = 70;
    in.range.selLastClipped = 80;
    EXPECT_TRUE(in.SelectedSamples(SeriesId::RRI).empty());
    // Starting at 60, only samples 60..63 exist, which gives 4 values.
    in.range.selFirst = 60;
    EXPECT_EQ(in.SelectedSamples(SeriesId::RRI).size(), 4u);
}
