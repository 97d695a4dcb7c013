// ctest-labels: timeview noqt
#include <gtest/gtest.h>

#include "base/DisplayColor.h"
#include "settings/TimeDomainLayout.h"
#include "state/Variable.h"

namespace qen
{
namespace
{

// Four rows of the table are derived here. The toolbar is speedBarHeight + 1 = 31 and the main
// form is one pixel smaller than the window each way. With h = 316, chart1 gets round(0.95 * 316)
// and chart4 gets round(1.05 * 316). The intro box is centred by halving and truncating: (1024 -
// 400) / 2 = 312 and (720 - 300) / 2 = 210.
TEST(LayOut, TwoWindowSizesGiveTheStatedRectangles)
{
    // 1024 x 720 without marker bar: h = (720 - 84) div 2 - 0 - 2 = 316.
    TimeViewLayoutInput a;
    a.windowWidth = 1024;
    a.windowHeight = 720;
    a.speedBarHeight = 30;
    a.panel5Width = 95;
    a.introWidth = 400;
    a.introHeight = 300;
    a.introHintWidth = 201;
    a.introHintHeight = 51;
    const TimeViewLayout la = LayOut(a);
    EXPECT_EQ(la.mainFormWidth, 1023);
    EXPECT_EQ(la.mainFormHeight, 719);
    EXPECT_EQ(la.toolbarHeight, 31);
    EXPECT_FALSE(la.markerBarShown);
    EXPECT_EQ(la.markerBar, (LayoutRect{0, 0, 0, 0}));
    EXPECT_EQ(la.chart1, (LayoutRect{1, 31, 909, 300}));  // round(300.2)
    EXPECT_EQ(la.chart4, (LayoutRect{1, 330, 909, 332})); // round(331.8), one pixel overlap
    EXPECT_EQ(la.intro, (LayoutRect{312, 210, 400, 300}));
    EXPECT_EQ(la.introHint, (LayoutRect{412, 139, 201, 51}));
    EXPECT_EQ(la.leftAxisLabelsSize, 30);
    EXPECT_EQ(la.leftAxisTitleSize, 5);

    // 801 x 601 with the marker bar: h = (517 div 2) - 12 - 2 = 244.
    TimeViewLayoutInput b = a;
    b.windowWidth = 801;
    b.windowHeight = 601;
    b.eventMarkersShown = b.eventMarkerFileExists = true;
    const TimeViewLayout lb = LayOut(b);
    EXPECT_EQ(lb.mainFormWidth, 800);
    EXPECT_EQ(lb.mainFormHeight, 600);
    EXPECT_TRUE(lb.markerBarShown);
    // With the bar shown, chart1 starts at 55, which is the toolbar's 31 plus the bar's 24. Chart
    // heights follow from h = 244: 0.95 * 244 = 231.8 and 1.05 * 244 = 256.2.
    EXPECT_EQ(lb.markerBar, (LayoutRect{1, 32, 686, 24}));
    EXPECT_EQ(lb.chart1, (LayoutRect{1, 55, 686, 232}));  // round(231.8)
    EXPECT_EQ(lb.chart4, (LayoutRect{1, 286, 686, 256})); // round(256.2)
    // The intro box centres again with truncation: (801 - 400) / 2 = 200.5 gives 200, and (601 -
    // 300) / 2 = 150.5 gives 150.
    EXPECT_EQ(lb.intro, (LayoutRect{200, 150, 400, 300}));
}

// The bar appears only when all three conditions hold. Dropping any one of them removes its 24
// pixels, and chart1 then starts right under the toolbar at 31.
TEST(LayOut, MarkerBarNeedsShownMarkersTheirFileAndAVisibleChart)
{
    struct Case {
        bool shown, exists, chartVisible, bar;
    } cases[] = {{true, true, true, true},
                 {true, false, true, false},
                 {false, true, true, false},
                 {true, true, false, false}};
    for (const Case& c : cases) {
        // The three flags print as digits, such as 110, so a failing row can be told apart.
        SCOPED_TRACE(testing::Message() << c.shown << c.exists << c.chartVisible);
        TimeViewLayoutInput in;
        in.windowWidth = 900;
        in.windowHeight = 700;
        in.speedBarHeight = 30;
        in.eventMarkersShown = c.shown;
        in.eventMarkerFileExists = c.exists;
        in.chart1Visible = c.chartVisible;
        const TimeViewLayout l = LayOut(in);
        EXPECT_EQ(l.markerBarShown, c.bar);
        EXPECT_EQ(l.markerBar.height, c.bar ? 24 : 0);
        EXPECT_EQ(l.chart1.top, 31 + (c.bar ? 24 : 0));
    }
}

// Heights are not clamped at zero, so a window shorter than the fixed chrome yields negative chart
// heights rather than an error.
TEST(LayOut, HalvingTruncatesTowardZeroAndRoundingGoesToEven)
{
    // H = 81: (81 - 84) div 2 = -1 (toward zero), h = -3.
    TimeViewLayoutInput in;
    in.windowWidth = 300;
    in.windowHeight = 81;
    in.speedBarHeight = 30;
    const TimeViewLayout l = LayOut(in);
    EXPECT_EQ(l.chart1.height, -3); // round(-2.85)
    EXPECT_EQ(l.chart4.height, -3); // round(-3.15)

    // h = 10: 0.95 * 10 = 9.5 -> 10 and 1.05 * 10 = 10.5 -> 10 (even).
    in.windowHeight = 108; // (108 - 84) div 2 - 2 = 10
    const TimeViewLayout e = LayOut(in);
    EXPECT_EQ(e.chart1.height, 10);
    EXPECT_EQ(e.chart4.height, 10);
}

// Lines go at multiples of L in the half-open range (start, end]. The start itself is excluded and
// the end is included. No lines are produced while paging or when segments are hidden. With a
// zoomed start of 125.5, the first multiple above it is 180.
TEST(SegmentLines, StandAtMultiplesOfTheSegmentInsideTheRange)
{
    struct Case {
        const char* name;
        double start, end;
        int64_t L;
        bool shown, paging;
        std::vector<double> lines;
    } cases[] = {
        {"0-200 s, 60-s segments", 0, 200, 60, true, false, {60, 120, 180}},
        {"end on a multiple counts", 0, 180, 60, true, false, {60, 120, 180}},
        {"start on a multiple does not", 60, 200, 60, true, false, {120, 180}},
        {"zoomed part", 125.5, 300, 60, true, false, {180, 240, 300}},
        {"range inside one segment", 10, 50, 60, true, false, {}},
        {"while paging none", 0, 200, 60, true, true, {}},
        {"hidden", 0, 200, 60, false, false, {}},
        {"one-second segments", 0, 3.5, 1, true, false, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SegmentLinePositions(c.start, c.end, c.L, c.shown, c.paging), c.lines);
    }
}

// Markers are read from index 1 through EventMarkerCount. They come back in list order, unsorted
// and not clipped to any axis. Either flag being false empties the result.
TEST(EventMarkerLines, OnlyWhenShownAndTheFileExists)
{
    TEventMarkerList m;
    m.EventMarkerCount = 3;
    m.EventMarkerTime[1] = 12.5;
    m.EventMarkerTime[2] = 400; // beyond any axis: still listed
    m.EventMarkerTime[3] = 30;
    m.EventMarkersShown = true;
    m.EventMarkerFileExists = true;
    EXPECT_EQ(EventMarkerLinePositions(m), (std::vector<double>{12.5, 400, 30}));
    m.EventMarkerFileExists = false;
    EXPECT_TRUE(EventMarkerLinePositions(m).empty());
    m.EventMarkerFileExists = true;
    m.EventMarkersShown = false;
    EXPECT_TRUE(EventMarkerLinePositions(m).empty());
}

// The curve has one point for each x from 1 to 591. Every y is 0 except x = 500 to 551, which take
// the table's entries at index x - 500.
TEST(LogoCurve, FlatLineWithOneBeat)
{
    const std::vector<LogoPoint> c = LogoCurve();
    ASSERT_EQ(c.size(), 591u);
    const int beat[52] = {1,  2,   3, 3, 3, 3, 2, 1, 0, 0, 0, 0, 0, -1, -3, 0, 5, 15,
                          35, -10, 0, 0, 0, 0, 1, 1, 2, 3, 4, 5, 6, 7,  8,  8, 9, 9,
                          9,  8,   8, 7, 6, 5, 3, 1, 0, 1, 2, 3, 3, 2,  1,  0};
    for (size_t i = 0; i < c.size(); ++i) {
        const int x = int(i) + 1;
        EXPECT_EQ(c[i].x, x);
        const int expected = (x >= 500 && x <= 551) ? beat[x - 500] : 0;
        EXPECT_EQ(c[i].y, expected) << "x = " << x;
    }
    EXPECT_EQ(c[517].y, 35); // x = 518: the peak, inside the fixed -15..40 axis
}

TEST(TimeDomainStyle, ProfileAndCommonSlotsMapToTheView)
{
    // By number, as a settings file holds them: the view reads the slots the
    // files give these meanings.
    ProfileRecord p{};
    // Each profile slot s first gets the colour (s, 2s, 3s). A colour read back therefore shows
    // which slot it came from; for example, sbp comes from slot 12.
    CommonRecord c{};
    SlotValues& pv = p.FileValues();
    SlotValues& cv = c.FileValues();
    // Slots are numbered from 1 through SettingsSlots inclusive, and index 0 is left at its zero
    // value.
    for (int s = 1; s <= SettingsSlots; ++s)
        pv[size_t(s)] = RgbToColor(uint8_t(s), uint8_t(s * 2), uint8_t(s * 3));
    // These overwrite four colour slots with the flag values the view reads from them: 10 sets
    // backTransparent, 11 sets gradientVisible, 46 sets gradientDirection and 47 sets pen width.
    pv[10] = 1;
    pv[11] = 2; // only 1 means on
    pv[46] = 4;
    pv[47] = 1;
    cv[1] = 7; // any non-zero shows segments
    cv[3] = 400;
    cv[4] = 1400;
    cv[5] = 60;
    cv[8] = 0;
    cv[85] = 1;
    cv[100] = 40;
    cv[101] = 200;
    cv[102] = 1;
    const TimeDomainStyle s = TimeDomainStyleFrom(p, c);
    EXPECT_EQ(s.rri, RgbToColor(1, 2, 3));
    EXPECT_EQ(s.sbp, RgbToColor(12, 24, 36));
    EXPECT_EQ(s.mbp, RgbToColor(13, 26, 39));
    EXPECT_EQ(s.dbp, RgbToColor(14, 28, 42));
    EXPECT_EQ(s.pp, RgbToColor(49, 98, 147));
    EXPECT_EQ(s.segmentPen, RgbToColor(18, 36, 54));
    EXPECT_EQ(s.eventMarker, RgbToColor(24, 48, 72));
    EXPECT_EQ(s.look.panel, RgbToColor(2, 4, 6));
    EXPECT_EQ(s.look.plotBack, RgbToColor(3, 6, 9));
    EXPECT_EQ(s.look.grid, RgbToColor(4, 8, 12));
    EXPECT_EQ(s.look.axis, RgbToColor(5, 10, 15));
    EXPECT_EQ(s.look.title, RgbToColor(6, 12, 18));
    EXPECT_EQ(s.look.cursor, RgbToColor(9, 18, 27));
    EXPECT_EQ(s.marker1, RgbToColor(7, 14, 21));
    EXPECT_EQ(s.marker2, RgbToColor(8, 16, 24));
    EXPECT_EQ(s.look.gradientStart, RgbToColor(48, 96, 144));
    EXPECT_EQ(s.look.gradientEnd, s.look.panel);
    // The cursor pen is the cursor colour XORed channel by channel with the plot background, which
    // is slot 3 (3, 6, 9).
    EXPECT_EQ(s.look.CursorPen(), RgbToColor(9 ^ 3, 18 ^ 6, 27 ^ 9));
    EXPECT_TRUE(s.look.backTransparent);
    EXPECT_FALSE(s.look.gradientVisible);
    EXPECT_EQ(s.look.gradientDirection, 4);
    EXPECT_EQ(s.penWidth, 2);
    EXPECT_TRUE(s.showSegments);
    EXPECT_TRUE(s.showGrid);
    EXPECT_FALSE(s.rriAutomatic);
    EXPECT_TRUE(s.bpAutomatic);
    EXPECT_EQ(s.rriScaleMin, 400);
    EXPECT_EQ(s.rriScaleMax, 1400);
    EXPECT_EQ(s.bpScaleMin, 40);
    EXPECT_EQ(s.bpScaleMax, 200);
    EXPECT_EQ(s.segmentLength, 60);
    // A manual range from 400 to 1400 spans 1000, and this gives a step of 200.
    EXPECT_EQ(ManualIncrement(400, 1400), 200);

    cv[85] = 2; // grid only for exactly 1
    pv[47] = 0;
    const TimeDomainStyle t = TimeDomainStyleFrom(p, c);
    EXPECT_FALSE(t.showGrid);
    // With slot 47 at 0 the pen drops to width 1, against width 2 for the value 1 above.
    EXPECT_EQ(t.penWidth, 1);
}

TEST(DisplayColor, RgbAndSystemColours)
{
    // Colours are stored with red in the low byte. Values with the top bit 0x80000000 set name
    // system colours and map to fixed RGB values.
    EXPECT_EQ(ColorToRgb(0x0000FF), (Rgb{255, 0, 0})); // red in the low byte
    EXPECT_EQ(ColorToRgb(0xFF0000), (Rgb{0, 0, 255}));
    EXPECT_EQ(ColorToRgb(0x80000005), (Rgb{255, 255, 255})); // window
    EXPECT_EQ(ColorToRgb(0x8000000F), (Rgb{240, 240, 240})); // button face
    // Files store the values signed.
    EXPECT_EQ(ColorSetting(-2147483633LL), 0x8000000Fu);
    EXPECT_EQ(ColorSetting(255), 255u);
}

} // namespace
} // namespace qen
