// ctest-labels: range noqt
#include <gtest/gtest.h>

#include "state/RangeSelection.h"
#include "state/Variable.h"
#include "support/GlobalsTest.h"

using namespace qen;

namespace
{

// A loaded recording of n samples at 0.5 s; sample i has RRI 800 + i.
void LoadSamples(int n)
{
    Resampled.ResCount = n;
    for (int i = 0; i < n; ++i) {
        Resampled.ResRRI[i] = float(800 + i);
        Resampled.ResSBP[i] = float(120 + i % 10);
        Resampled.ResMBP[i] = 95;
        Resampled.ResDBP[i] = 75;
        Resampled.ResPP[i] = Resampled.ResSBP[i] - 75;
    }
    TimeRange.RecordDuration = n * Resampled.SampleStep;
    SegmentLength = 60;
    UnzoomRange();
    PublishRange({});
}

void Click(TMeasureMarker& m, double t)
{
    PlaceMarker(m, t);
}

using RangeSelection = test::GlobalsTest;

} // namespace

TEST_F(RangeSelection, ZoomToMarkersThenUnzoom)
{
    LoadSamples(2400); // 1200 s
    EXPECT_EQ(ZoomToMarkers(), ZoomResult::NeedMarkers);

    // Marker 2 left of marker 1 selects the same span.
    Click(MeasureMarker1, 300.2);
    Click(MeasureMarker2, 100.1);
    ASSERT_EQ(ZoomToMarkers(), ZoomResult::Done);
    PublishRange({});
    EXPECT_DOUBLE_EQ(TimeRange.RangeStart, 100.0); // on the grid
    EXPECT_DOUBLE_EQ(TimeRange.RangeEnd, 300.0);
    EXPECT_EQ(TimeRange.SelFirst, 199);
    EXPECT_EQ(TimeRange.SelLast, 599);
    EXPECT_EQ(TimeRange.SelCount, 401);
    EXPECT_TRUE(Zoomed);
    EXPECT_EQ(MeasureMarker1.Index, -1); // the redraw forgets the markers

    UnzoomRange();
    PublishRange({});
    EXPECT_DOUBLE_EQ(TimeRange.RangeStart, 0);
    EXPECT_DOUBLE_EQ(TimeRange.RangeEnd, 1200);
    EXPECT_EQ(TimeRange.SelCount, 2400);
    EXPECT_FALSE(Zoomed);
}

TEST_F(RangeSelection, ZoomRefusals)
{
    LoadSamples(2400);
    // A redraw between the clicks and Zoom forgets the marker lines.
    Click(MeasureMarker1, 10);
    Click(MeasureMarker2, 20);
    PublishRange({});
    EXPECT_EQ(ZoomToMarkers(), ZoomResult::NeedMarkers);

    // Both markers on one sample: no empty range.
    Click(MeasureMarker1, 10.0);
    Click(MeasureMarker2, 10.1);
    EXPECT_EQ(ZoomToMarkers(), ZoomResult::Empty);
    EXPECT_FALSE(Zoomed);

    // A marker at time 0 gives no negative first sample.
    Click(MeasureMarker1, 0.0);
    Click(MeasureMarker2, 50.0);
    ASSERT_EQ(ZoomToMarkers(), ZoomResult::Done);
    EXPECT_EQ(TimeRange.SelFirst, 0);
}

TEST_F(RangeSelection, SetZoomChecks)
{
    LoadSamples(2400);
    struct Case {
        double from, to;
        ZoomCheck want;
    };
    const Case cases[] = {
        {100, 100, ZoomCheck::ToNotAfterFrom},
        {200, 100, ZoomCheck::ToNotAfterFrom},
        {100, 1300, ZoomCheck::OutsideRecord},
        {-1, 100, ZoomCheck::OutsideRecord},
        {0, 1200, ZoomCheck::Ok},
        {100.5, 200, ZoomCheck::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        EXPECT_EQ(CheckSetZoom(c.from, c.to), c.want);
    }
    EXPECT_STREQ(ZoomCheckMessage(ZoomCheck::ToNotAfterFrom),
                 "Invalid ZOOM entry!   (Tmax < Tmin)");

    const TTimeRange before = TimeRange;
    EXPECT_EQ(before.RangeEnd, 1200);
    ApplySetZoom(0.2, 60);
    PublishRange({});
    EXPECT_EQ(TimeRange.SelFirst, 0); // round(0.4) - 1 raised to 0
    EXPECT_EQ(TimeRange.SelLast, 119);
    EXPECT_DOUBLE_EQ(TimeRange.RangeEnd, 60);
}

TEST_F(RangeSelection, PagingPublishesPagesInsideTheRecord)
{
    LoadSamples(2400 + 64); // 1232 s: the last 60-s page holds 64 samples
    PagingOn = true;
    PageInfo page{true, PagingPointsPerPage(), 1, 0};
    page.pageCount = PagingPageCount(Resampled.ResCount, page.pointsPerPage);
    EXPECT_EQ(page.pointsPerPage, 120);
    EXPECT_EQ(page.pageCount, 21);

    page.page = 3; // next page twice
    PublishRange(page);
    EXPECT_EQ(TimeRange.SelFirst, 240);
    EXPECT_DOUBLE_EQ(TimeRange.SelStart, 120);
    EXPECT_DOUBLE_EQ(TimeRange.SelEnd, 180);
    EXPECT_FALSE(SegmentsAvail); // a page spans one segment
    // Without zoom the analysed range stays the whole record and SelCount
    // runs to the record's end.
    EXPECT_DOUBLE_EQ(TimeRange.RangeEnd, 1232);
    EXPECT_EQ(TimeRange.SelCount, 2464 - 240);

    page.page = page.pageCount; // last page
    PublishRange(page);
    EXPECT_EQ(TimeRange.SelCount, 64);
    EXPECT_LE(TimeRange.SelLastClipped, Resampled.ResCount - 1);
    EXPECT_FALSE(SpectralSelectionOk());

    // Zoomed while paging: the page is the range, clipped to the record.
    Zoomed = true;
    PublishRange(page);
    EXPECT_DOUBLE_EQ(TimeRange.RangeStart, 1200);
    EXPECT_EQ(TimeRange.SelCount, 64);
    EXPECT_DOUBLE_EQ(TimeRange.RangeEndClipped, 1232);

    page.page = 2;
    PublishRange(page);
    EXPECT_EQ(TimeRange.SelCount, 120);
    EXPECT_TRUE(SpectralSelectionOk());
}

TEST_F(RangeSelection, SegmentCountChecks)
{
    EXPECT_EQ(CheckSegmentCount(1), SegmentCountCheck::TooFew);
    EXPECT_EQ(CheckSegmentCount(2), SegmentCountCheck::Ok);
    EXPECT_EQ(CheckSegmentCount(100), SegmentCountCheck::Ok);
    EXPECT_EQ(CheckSegmentCount(101), SegmentCountCheck::TooMany);

    LoadSamples(2400);
    EXPECT_TRUE(SegmentsAvail);
    SegmentLength = 700;
    PublishRange({});
    EXPECT_FALSE(SegmentsAvail);
}

TEST_F(RangeSelection, MarkersReadTheFirstSampleAfterTheirTime)
{
    LoadSamples(100); // 50 s
    PlaceMarker(MeasureMarker1, 10.3);
    EXPECT_EQ(MeasureMarker1.SampleIndex, 21);
    EXPECT_DOUBLE_EQ(MeasureMarker1.Time, 10.5);
    EXPECT_DOUBLE_EQ(MeasureMarker1.RRI, 820); // trunc(10.3 / 0.5) = 20
    PlaceMarker(MeasureMarker2, 50.0);         // at the record's end
    EXPECT_DOUBLE_EQ(MeasureMarker2.RRI, 0);
    EXPECT_DOUBLE_EQ(MeasureMarker2.PP, 0);
    EXPECT_DOUBLE_EQ(ValuesAtTime(49.9).RRI, 899);
}

TEST_F(RangeSelection, NearestEventMarker)
{
    EXPECT_EQ(NearestEventMarker(5), 0); // no markers: nothing read

    EventMarkers.EventMarkerCount = 3;
    EventMarkers.EventMarkerTime[1] = 10;
    EventMarkers.EventMarkerTime[2] = 20;
    EventMarkers.EventMarkerTime[3] = 40;
    EventMarkers.EventMarkerText[1] = "Start";
    struct Case {
        double t;
        int nearest, after;
    };
    const Case cases[] = {
        {0, 1, 1},    {10, 1, 1}, {15, 1, 1},   {15.1, 2, 1}, {19.9, 2, 1}, {20, 2, 1},
        {29.9, 2, 2}, {30, 3, 2}, {39.9, 3, 2}, {40, 3, 3},   {500, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EventMarkers.EventMarkerText[1] = "Start";
        EXPECT_EQ(NearestEventMarker(c.t), c.nearest);
        EventMarkers.EventMarkerText[1] = "AFT start";
        EXPECT_EQ(NearestEventMarker(c.t), c.after);
    }
    EventMarkers.EventMarkerCount = 1;
    EXPECT_EQ(NearestEventMarker(100), 1);
}
