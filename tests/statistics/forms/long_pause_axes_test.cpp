// ctest-labels: window-fixes segmented trend-window
// A recording with one 7.5-s RR interval: the resampling spline overshoots
// after it, far beyond the largest interval. The automatic value axes of the
// Segmented and Trend windows span the beats the windows analyse.
#include <algorithm>

#include <gtest/gtest.h>

#include "platform/Chart.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "statistics/forms/TSegStatForm.h"
#include "statistics/forms/TTrendForm.h"
#include "support/Recordings.h"
#include "support/WindowTestFixture.h"

namespace qen
{
namespace
{

using platform::ChartAxisId;

class LongPauseAxes : public test::SmallScreenWindowTest
{
  protected:
    // The largest RR interval of the recording's beats.
    static double LargestInterval()
    {
        return *std::max_element(BeatSeries.BeatRRI.begin(),
                                 BeatSeries.BeatRRI.begin() + BeatSeries.BeatLast + 1);
    }
    static double LargestResampled()
    {
        return *std::max_element(Resampled.ResRRI.begin(),
                                 Resampled.ResRRI.begin() + Resampled.ResCount);
    }
};

TEST_F(LongPauseAxes, ALongPauseDoesNotStretchTheValueAxes)
{
    test::GeneratedRecording g;
    g.seconds = 1500;
    g.pauseMs = 7500;
    LoadText("pause.VOR", test::RecordingText(g), 300);
    const double largest = LargestInterval();
    ASSERT_DOUBLE_EQ(largest, 7500);
    ASSERT_GT(LargestResampled(), 1.5 * largest) << "the spline should overshoot here";
    CommonSettings[common::RRIAxisAutomatic] = 1;
    const double roundAbove = 8000; // the next round tick above the largest interval

    for (int autoScale : {0, 1}) {
        SCOPED_TRACE(autoScale ? "Y Auto Sc." : "fixed axes");
        CommonSettings[common::SegmentedAutoScale] = autoScale;
        CommonSettings[segmented::ShowSource] = 1;
        auto* seg = OpenWithButton<TSegStatForm>(2);
        ASSERT_NE(seg, nullptr);
        EXPECT_GE(seg->ChartEBars->AxisMaximum(ChartAxisId::Left), largest);
        EXPECT_LE(seg->ChartEBars->AxisMaximum(ChartAxisId::Left), roundAbove);
    }
    auto* trend = OpenWithButton<TTrendForm>(3);
    ASSERT_NE(trend, nullptr);
    EXPECT_GE(trend->ChartTrend->AxisMaximum(ChartAxisId::Left), largest);
    EXPECT_LE(trend->ChartTrend->AxisMaximum(ChartAxisId::Left), roundAbove);
}

} // namespace
} // namespace qen
