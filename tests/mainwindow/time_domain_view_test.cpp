// ctest-labels: timeview view-fixes mainwindow-fixes commands
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "base/DisplayColor.h"
#include "base/NumText.h"
#include "mainwindow/RangeCommands.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/TimeDomainView.h"
#include "mainwindow/timeview_recording.h"
#include "platform/Chart.h"
#include "settings/TimeDomainLayout.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/ChartPixels.h"
#include "support/ControlWalker.h"
#include "support/Fixtures.h"
#include "support/MainWindowFixture.h"
#include "support/Recordings.h"
#include "support/WindowTestFixture.h"

namespace qen
{
namespace
{

using platform::Chart;
using platform::ChartAxisId;

// Colour values (red in the low byte).
constexpr uint32_t Blue = 0xFF0000, Red = 0x0000FF, Green = 0x008000, Purple = 0x800080,
                   Teal = 0x808000, White = 0xFFFFFF, Silver = 0xC0C0C0, Grey = 0x808080,
                   Orange = 0x0080FF, Lime = 0x00FF00, Fuchsia = 0xFF00FF, BtnFace = 0x8000000F;

// Writes every time-view slot of one desktop profile. SetUp applies it to desktops 1 to 3 so each
// test starts from the same colours, and then changes only desktop 2. The expectations in the
// tests below are built from these values.
void SetStandardProfile(ProfileRecord& p)
{
    p[timeview::RRIColour] = Blue;
    p[timeview::Panel] = BtnFace;
    p[timeview::PlotBack] = White;
    p[timeview::Grid] = Silver;
    p[timeview::Axis] = 0;
    p[timeview::Title] = 0;
    p[timeview::Marker1Colour] = Lime;
    p[timeview::Marker2Colour] = Fuchsia;
    p[timeview::Cursor] = 0;
    p[timeview::NoBack] = 0;
    p[timeview::GradientVisible] = 0;
    p[timeview::SBPColour] = Red;
    p[timeview::MBPColour] = Green;
    p[timeview::DBPColour] = Purple;
    p[timeview::SegmentColour] = Grey;
    p[timeview::EventMarkerColour] = Orange;
    p[timeview::GradientDirection] = 0;
    p[timeview::WiderPen] = 0;
    p[timeview::EndColour] = White;
    p[timeview::PPColour] = Teal;
}

// Turns a stored colour setting into a QColor through the same platform conversion the view uses,
// so expectations compare like with like. With red in the low byte, Blue = 0xFF0000 has blue 255
// and red 0, which is why the RRI series is expected to be QColor(0, 0, 255).
QColor Q(uint32_t c)
{
    return platform::ColorFromSetting(c);
}

// Fixture: the globals are filled first, then a 1024 x 720 main window is built over a 200-s
// synthetic recording with desktop 1 current. Tests change globals and then call ApplyProfile or
// Redraw to see the effect, since a change to a setting alone is not checked for.
struct TimeView : test::GlobalsTest {
    std::unique_ptr<TMainForm> form;
    TimeDomainView* view = nullptr;

    void SetUp() override
    {
        GlobalsTest::SetUp();
        // Gives the program folder from which the example folder is built; the first test expects
        // DataDir and ResultsDir under this path when they are empty.
        ProgramDir = "/opt/qen";
        CurrentDesktop = 1;
        for (int d = 1; d <= 3; ++d)
            SetStandardProfile(DesktopSettings[size_t(d)]);
        // Desktop 2 differs only here, so a switch of profile can be seen from the colour of
        // Series1 alone.
        DesktopSettings[2][timeview::RRIColour] = Orange; // Presentation differs in its RRI colour
        // Segment lines on, 60-s segments, automatic axes and no grid are the baseline the tests
        // start from: the grid test expects the grid off at first, and the segment tests expect
        // lines at 60, 120 and 180.
        CommonSettings[common::SegmentLinesShown] = 1;
        CommonSettings[common::SegmentLength] = 60;
        CommonSettings[common::RRIAxisAutomatic] = 1;
        CommonSettings[common::TimeGridShown] = 0;
        CommonSettings[common::BPAxisAutomatic] = 1;
        // A 200-s recording: with 60-s segments this gives the three segment lines at 60, 120 and
        // 180 expected below.
        test::FillSyntheticRecording(200);

        // The window is built only after the globals are in place. The layout numbers in the tests
        // assume the 1024 x 720 size set here.
        form = std::make_unique<TMainForm>();
        form->resize(1024, 720);
        form->show();
        view = form->timeView();
        // Loads the resampled data into the series, shows the recording and applies the current
        // profile, in that order, before any test runs.
        view->LoadResampledSeries();
        view->SetRecordingShown(true);
        view->ApplyProfile();
    }

    void TearDown() override
    {
        // Destroys the window before the base fixture tears down the globals, the reverse of the
        // order in SetUp.
        form.reset();
        GlobalsTest::TearDown();
    }
};

TEST_F(TimeView, StandardProfileColoursReachTheSeriesAndCharts)
{
    EXPECT_EQ(view->Series1->Color(), Q(Blue));
    EXPECT_EQ(view->Series4->Color(), Q(Red));
    EXPECT_EQ(view->Series5->Color(), Q(Green));
    EXPECT_EQ(view->Series6->Color(), Q(Purple));
    EXPECT_EQ(view->Series7->Color(), Q(Teal));
    EXPECT_EQ(view->Series1->Color(), QColor(0, 0, 255));
    for (Chart* c : {view->Chart1, view->Chart4}) {
        // The Panel slot holds the BtnFace setting, which is expected to come out as light grey
        // (240, 240, 240) on both charts.
        EXPECT_EQ(c->PanelColor(), QColor(240, 240, 240));
        EXPECT_EQ(c->BackWallColor(), QColor(Qt::white));
        EXPECT_FALSE(c->Gradient().visible);
        EXPECT_EQ(c->AxisTextColor(), QColor(Qt::black));
    }
    for (auto* s : {view->Series1, view->Series4, view->Series5, view->Series6, view->Series7})
        EXPECT_EQ(s->PenWidth(), 1);
    EXPECT_EQ(view->SegmentPenColor(), Grey);
    EXPECT_EQ(view->EventMarkerColor(), Orange);
    // With the Cursor slot 0 the expected pen value is 0 ^ White = White. The cursor test XORs it
    // with White again to get the colour it draws.
    EXPECT_EQ(view->CursorPenColor(), 0u ^ White);
    EXPECT_EQ(view->Swatch("Marker1Edit")->palette().color(QPalette::Window), Q(Lime));
    EXPECT_EQ(view->Swatch("Marker2Edit2")->palette().color(QPalette::Window), Q(Fuchsia));
    EXPECT_EQ(view->Label("TsegLabel")->text(), "60");
    EXPECT_EQ(SegmentLength, 60);
    // Menu ticks and the Custom-only Preferences.
    EXPECT_TRUE(view->Standard1->isChecked());
    // Only the current desktop's menu item is ticked, and Preferences stays disabled unless the
    // Custom desktop is chosen.
    EXPECT_FALSE(view->Presentation2->isChecked());
    EXPECT_FALSE(view->Preferences1->isEnabled());
    // Empty folders get the example folder.
    EXPECT_EQ(DataDir, "/opt/qen/QENsamples");
    EXPECT_EQ(ResultsDir, "/opt/qen/QENsamples");

    // The series colours are what the charts draw.
    const QImage rri = view->Chart1->ToImage();
    // Counts pure-blue pixels of the rendered RRI chart. More than 300 shows that the Series1
    // colour is actually drawn and not only stored.
    int blue = 0;
    for (int x = 0; x < rri.width(); ++x)
        for (int y = 0; y < rri.height(); ++y)
            blue += QColor(rri.pixel(x, y)) == QColor(0, 0, 255);
    EXPECT_GT(blue, 300);

    // Wider pen and the gradient follow the profile.
    DesktopSettings[1][timeview::WiderPen] = 1;
    // Desktop 1 is current, so its slots are the ones that count. They take effect only through
    // the following ApplyProfile call.
    DesktopSettings[1][timeview::GradientVisible] = 1;
    DesktopSettings[1][timeview::GradientDirection] = 2;
    view->ApplyProfile();
    EXPECT_EQ(view->TimePenWidth(), 2);
    EXPECT_EQ(view->Series7->PenWidth(), 2);
    EXPECT_TRUE(view->Chart1->Gradient().visible);
    EXPECT_EQ(view->Chart1->Gradient().direction, 2);
    EXPECT_EQ(view->Chart1->Gradient().start, Q(White));
    // The gradient runs from the EndColour slot (White) to the panel colour.
    EXPECT_EQ(view->Chart1->Gradient().end, QColor(240, 240, 240));
}

// Grid1Click toggles the grid. It writes the common TimeGridShown slot, ticks the menu item and
// turns on both grids of both charts. Triggering the menu action toggles it back off.
TEST_F(TimeView, GridCommandWritesCommonSlot85)
{
    EXPECT_FALSE(view->ShowGrid());
    view->Grid1Click();
    EXPECT_TRUE(view->ShowGrid());
    EXPECT_EQ(CommonSettings[common::TimeGridShown], 1);
    EXPECT_TRUE(view->Grid1->isChecked());
    for (Chart* c : {view->Chart1, view->Chart4}) {
        EXPECT_TRUE(c->GridVisible(ChartAxisId::Left));
        EXPECT_TRUE(c->GridVisible(ChartAxisId::Bottom));
    }
    view->Grid1->trigger(); // the menu item runs the same command
    EXPECT_FALSE(view->ShowGrid());
    EXPECT_EQ(CommonSettings[common::TimeGridShown], 0);
    EXPECT_FALSE(view->Chart4->GridVisible(ChartAxisId::Bottom));
}

TEST_F(TimeView, SegmentLinesEverySegmentAndNoneWhilePaging)
{
    // Lines fall on each multiple of the segment length inside the 0..200 range: 60, 120 and 180.
    // Neither 0 nor 240 is included.
    const std::vector<double> expected{60, 120, 180};
    EXPECT_EQ(view->Chart1->VerticalLines(TimeDomainView::SegmentLines), expected);
    EXPECT_EQ(view->Chart4->VerticalLines(TimeDomainView::SegmentLines), expected);
    // Drawn in the segment colour, across the plot.
    const QImage img = view->Chart1->ToImage();
    // Finds the pixel column of t = 120 and samples it three pixels below the plot's top edge.
    // There the segment colour is expected.
    const int px = int(std::lround(view->Chart1->ValueToPixel(ChartAxisId::Bottom, 120)));
    EXPECT_EQ(QColor(img.pixel(px, view->Chart1->PlotRect().top() + 3)), Q(Grey));

    // PagingOn is a global: while it is set, a redraw removes the segment lines from both charts,
    // and clearing it and redrawing brings them back.
    PagingOn = true;
    view->Redraw();
    EXPECT_TRUE(view->Chart1->VerticalLines(TimeDomainView::SegmentLines).empty());
    EXPECT_TRUE(view->Chart4->VerticalLines(TimeDomainView::SegmentLines).empty());
    PagingOn = false;
    view->Redraw();
    EXPECT_EQ(view->Chart1->VerticalLines(TimeDomainView::SegmentLines), expected);

    // The toggle writes common slot 1 and takes the lines away and back.
    view->ShowTimeSegments1Click();
    EXPECT_FALSE(view->ShowSegments());
    EXPECT_EQ(CommonSettings[common::SegmentLinesShown], 0);
    EXPECT_FALSE(view->sbShowSeg->isChecked());
    EXPECT_TRUE(view->Chart4->VerticalLines(TimeDomainView::SegmentLines).empty());
    view->ShowTimeSegments1Click();
    EXPECT_EQ(CommonSettings[common::SegmentLinesShown], 1);
    EXPECT_TRUE(view->ShowTimeSegments1->isChecked());
    EXPECT_EQ(view->Chart4->VerticalLines(TimeDomainView::SegmentLines), expected);

    // A zoomed range 125.5..300 with 60-s segments.
    TimeRange.RangeStart = 125.5;
    // The first multiple of 60 after 125.5 is 180, followed by 240 and 300. The line at 300 is
    // kept although it lies on the range end.
    TimeRange.RangeEnd = 300;
    view->Redraw();
    EXPECT_EQ(view->Chart1->VerticalLines(TimeDomainView::SegmentLines),
              (std::vector<double>{180, 240, 300}));
}

TEST_F(TimeView, LayoutFollowsTheWindowSize)
{
    // 1024 x 720: charts 909 wide, 300 and 332 high, overlapping by a pixel.
    EXPECT_EQ(view->Chart1->geometry(), QRect(1, 31, 909, 300));
    // Chart1 ends at 31 + 300 = 331 but Chart4 starts at 330, which gives the one-pixel overlap.
    // The toolbar height of 31 is Chart1's top, and the form sizes are one less than the 1024 x
    // 720 window.
    EXPECT_EQ(view->Chart4->geometry(), QRect(1, 330, 909, 332));
    EXPECT_EQ(view->Layout().mainFormWidth, 1023);
    EXPECT_EQ(view->Layout().mainFormHeight, 719);
    EXPECT_EQ(view->Layout().toolbarHeight, 31);
    EXPECT_EQ(view->Panel5->width(), 95);
    EXPECT_FALSE(view->SpeedBarMar->isVisible());

    // processEvents lets the resize reach the layout. At 801 x 601 the form width becomes 800 and
    // the charts 686 wide. Chart1 again ends one pixel below Chart4's top at 273.
    form->resize(801, 601);
    QApplication::processEvents();
    EXPECT_EQ(view->Chart1->geometry(), QRect(1, 31, 686, 243)); // h = 258 - 0 - 2 = 256
    EXPECT_EQ(view->Chart4->geometry(), QRect(1, 273, 686, 269));
    EXPECT_EQ(view->Layout().mainFormWidth, 800);

    // Both charts share their horizontal geometry, so one time is one x.
    for (double t : {0.5, 77.0, 200.0})
        EXPECT_DOUBLE_EQ(view->Chart1->ValueToPixel(ChartAxisId::Bottom, t),
                         view->Chart4->ValueToPixel(ChartAxisId::Bottom, t));
}

TEST_F(TimeView, EventMarkerBarAndLines)
{
    // Marker times are stored from index 1, so a count of 2 uses EventMarkerTime[1] and [2]. Both
    // the shown flag and the file-exists flag are set before ApplyProfile.
    EventMarkers.EventMarkerCount = 2;
    EventMarkers.EventMarkerTime[1] = 30;
    EventMarkers.EventMarkerTime[2] = 150;
    EventMarkers.EventMarkersShown = true;
    EventMarkers.EventMarkerFileExists = true;
    view->ApplyProfile();
    EXPECT_TRUE(view->sbShowMar->isChecked());
    EXPECT_TRUE(view->ShowMarkers1->isChecked());
    EXPECT_TRUE(view->SpeedBarMar->isVisible());
    // The 24-pixel marker bar sits under the toolbar and pushes Chart1's top from 31 down to 55.
    EXPECT_EQ(view->SpeedBarMar->geometry(), QRect(1, 32, 909, 24));
    EXPECT_EQ(view->Chart1->geometry().top(), 31 + 24);
    for (Chart* c : {view->Chart1, view->Chart4})
        EXPECT_EQ(c->VerticalLines(TimeDomainView::EventMarkerLines),
                  (std::vector<double>{30, 150}));
    const QImage img = view->Chart4->ToImage();
    const int px = int(std::lround(view->Chart4->ValueToPixel(ChartAxisId::Bottom, 30)));
    // Samples Chart4 two pixels below its plot top at the column of the 30-s marker, where the
    // Orange marker colour is expected.
    EXPECT_EQ(QColor(img.pixel(px, view->Chart4->PlotRect().top() + 2)), Q(Orange));

    // A recording without its marker file shows neither bar nor lines.
    EventMarkers.EventMarkerFileExists = false;
    // Clearing only EventMarkerFileExists is enough: after Redraw the bar, the lines and the
    // 24-pixel shift are all gone.
    view->Redraw();
    EXPECT_FALSE(view->SpeedBarMar->isVisible());
    EXPECT_TRUE(view->Chart1->VerticalLines(TimeDomainView::EventMarkerLines).empty());
    EXPECT_EQ(view->Chart1->geometry().top(), 31);
}

// Moves the cursor overlay to 100 positions 7 pixels apart on both charts. Neither chart's
// full-redraw count nor the view's redraw count may change, and the segment lines must survive.
TEST_F(TimeView, CursorMovesDoNotRedraw)
{
    const int full1 = view->Chart1->FullRedrawCount();
    const int full4 = view->Chart4->FullRedrawCount();
    const int redraws = view->RedrawCount();
    const QRect plot = view->Chart1->PlotRect();
    for (int i = 0; i < 100; ++i) {
        const int x = plot.left() + 5 + i * 7;
        // CursorPenColor() ^ White undoes the XOR from the profile: with the Cursor slot 0, White
        // ^ White gives black.
        view->Chart1->SetOverlayLine(0, x, Q(view->CursorPenColor() ^ White));
        view->Chart4->SetOverlayLine(0, x, Q(view->CursorPenColor() ^ White));
    }
    EXPECT_EQ(view->Chart1->FullRedrawCount(), full1);
    EXPECT_EQ(view->Chart4->FullRedrawCount(), full4);
    EXPECT_EQ(view->RedrawCount(), redraws);
    // Segment lines are still there.
    EXPECT_EQ(view->Chart1->VerticalLines(TimeDomainView::SegmentLines).size(), 3u);
}

// The Redrawn handler calls Redraw again from inside a redraw. The step count of 1 shows that the
// nested request is ignored. An overlay line set beforehand lets the test check that a redraw
// clears it.
TEST_F(TimeView, EveryRedrawRunsTheStepOnce)
{
    int steps = 0;
    QObject::connect(view, &TimeDomainView::Redrawn, [&] {
        ++steps;
        view->Redraw(); // a repaint asked for while drawing starts no second pass
    });
    view->Chart1->SetOverlayLine(0, 120, Qt::black);
    const int before = view->RedrawCount();
    const int full1 = view->Chart1->FullRedrawCount();
    view->Redraw();
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(view->RedrawCount(), before + 1);
    EXPECT_FALSE(view->Chart1->OverlayLineX(0)); // the redraw removed the cursor line
    EXPECT_GE(view->Chart1->FullRedrawCount(), full1 + 1);

    // Exposing the window repaints from the buffers: no step.
    view->Chart1->repaint();
    // repaint and update only paint from the charts' buffers, so the step count stays 1. A window
    // resize, by contrast, must run at least one more step.
    view->update();
    QApplication::processEvents();
    EXPECT_EQ(steps, 1);

    // A resize is a redraw.
    form->resize(900, 650);
    QApplication::processEvents();
    EXPECT_GE(steps, 2);
}

// Clicks near the left edge of Series4's legend item on the BP chart. It sends the press and
// release straight to the chart and expects exactly that series hidden, through one view redraw.
TEST_F(TimeView, LegendCheckBoxHidesABloodPressureSeries)
{
    Chart* c = view->Chart4;
    const QRect item = c->LegendItemRect(*view->Series4);
    ASSERT_FALSE(item.isEmpty());
    const int before = view->RedrawCount();
    // Six pixels in from the item's left edge, at its vertical centre.
    const QPoint at(item.left() + 6, item.center().y());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), c->mapToGlobal(QPointF(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), c->mapToGlobal(QPointF(at)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(c, &release);
    EXPECT_FALSE(view->Series4->Visible());
    EXPECT_TRUE(view->Series5->Visible());
    EXPECT_EQ(view->RedrawCount(), before + 1); // through the view's redraw
    // Hidden series keep their values for the read-outs.
    EXPECT_FLOAT_EQ(float(view->Series4->YValue(10)), Resampled.ResSBP[10]);
    // The axis now spans the shown series only: PP (about 45) is the lowest.
    EXPECT_LT(c->AxisMaximum(ChartAxisId::Left), 110);
}

// OnScreenChoice records each desktop chosen. OnPreferences counts calls and checks
// PreferencesPage is 1. When accept is false it returns an empty optional; otherwise it writes
// Lime into desktop 3's SBP slot and returns gradient direction 5.
TEST_F(TimeView, ProfileCommandsAndPreferences)
{
    std::vector<int> stored;
    int dialogs = 0;
    bool accept = true;
    view->OnScreenChoice = [&](int d) { stored.push_back(d); };
    view->OnPreferences = [&] {
        ++dialogs;
        EXPECT_EQ(PreferencesPage, 1);
        if (!accept)
            return std::optional<int>();
        DesktopSettings[3][timeview::SBPColour] = Lime; // what the dialog stores on OK
        return std::optional<int>(5);
    };

    // Presentation is desktop 2, so Series1 takes the Orange RRI colour set in SetUp.
    view->Presentation2Click();
    EXPECT_EQ(CurrentDesktop, 2);
    EXPECT_EQ(stored, (std::vector<int>{2}));
    EXPECT_EQ(view->Series1->Color(), Q(Orange));
    EXPECT_TRUE(view->Presentation2->isChecked());
    EXPECT_FALSE(view->Standard1->isChecked());

    // Not Custom: Preferences does nothing at all.
    const int redraws = view->RedrawCount();
    view->Preferences1Click();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(view->RedrawCount(), redraws);

    view->Custom2Click();
    EXPECT_EQ(CurrentDesktop, 3);
    EXPECT_TRUE(view->Preferences1->isEnabled());
    EXPECT_EQ(view->Series1->Color(), Q(Blue));

    accept = false; // cancelled: the stored profile shown again, redrawn
    int before = view->RedrawCount();
    view->Preferences1Click();
    EXPECT_EQ(dialogs, 1);
    // After a cancel the stored Red colour is shown again and the view still redraws.
    EXPECT_EQ(view->Series4->Color(), Q(Red));
    EXPECT_GT(view->RedrawCount(), before);

    accept = true;
    view->Preferences1Click();
    EXPECT_EQ(dialogs, 2);
    // On OK the value Lime written by the callback is applied, and the returned 5 is stored as
    // desktop 3's gradient direction and used by Chart1.
    EXPECT_EQ(view->Series4->Color(), Q(Lime));
    EXPECT_EQ(DesktopSettings[3][timeview::GradientDirection], 5); // the chosen gradient direction
    EXPECT_EQ(view->Chart1->Gradient().direction, 5);

    view->Standard1Click();
    // Each profile command passes its desktop to OnScreenChoice, in order: Presentation 2, Custom
    // 3, Standard 1.
    EXPECT_EQ(stored, (std::vector<int>{2, 3, 1}));
    EXPECT_FALSE(view->Preferences1->isEnabled());
}

// With both automatic flags cleared, ApplyProfile copies the manual limits into the scale globals
// and the axes. In both cases the span is cut into five steps: (1100 - 600) / 5 = 100 and (190 -
// 40) / 5 = 30.
TEST_F(TimeView, ManualAxesFromTheCommonSettings)
{
    CommonSettings[common::RRIAxisAutomatic] = 0;
    CommonSettings[common::RRIAxisMin] = 600;
    CommonSettings[common::RRIAxisMax] = 1100;
    CommonSettings[common::BPAxisAutomatic] = 0;
    CommonSettings[common::BPAxisMin] = 40;
    CommonSettings[common::BPAxisMax] = 190;
    view->ApplyProfile();
    EXPECT_EQ(RRIScaleMin, 600);
    EXPECT_EQ(BPScaleMax, 190);
    EXPECT_DOUBLE_EQ(view->Chart1->AxisMinimum(ChartAxisId::Left), 600);
    EXPECT_DOUBLE_EQ(view->Chart1->AxisMaximum(ChartAxisId::Left), 1100);
    EXPECT_DOUBLE_EQ(view->Chart1->AxisIncrement(ChartAxisId::Left), 100);
    EXPECT_DOUBLE_EQ(view->Chart4->AxisMinimum(ChartAxisId::Left), 40);
    EXPECT_DOUBLE_EQ(view->Chart4->AxisIncrement(ChartAxisId::Left), 30);
    CommonSettings[common::RRIAxisAutomatic] = 1;
    view->ApplyProfile();
    EXPECT_TRUE(view->Chart1->AxisAutomatic(ChartAxisId::Left));
    // Back on automatic, the minimum follows the data and rises above 700.
    EXPECT_GT(view->Chart1->AxisMinimum(ChartAxisId::Left), 700);
}

// A saved BMP must have the chart's on-screen size of 909 x 300, not a separate export size.
TEST_F(TimeView, ChartsExportAtTheirOnScreenSize)
{
    test::TempDir dir;
    const QString bmp = QString::fromStdString(dir.str()) + "/rri.bmp";
    ASSERT_TRUE(view->Chart1->SaveImage(bmp, "BMP"));
    EXPECT_EQ(QImage(bmp).size(), QSize(909, 300));
    EXPECT_EQ(QImage(bmp).size(), view->Chart1->size());

    // Pixel to time and back within one pixel, on the view's own chart.
    Chart* c = view->Chart1;
    // One pixel is worth 200 s divided by the plot width. That is the tolerance for the round trip
    // from time to pixel column and back.
    const double perPixel = 200.0 / c->PlotRect().width();
    for (double t : {10.0, 99.5, 187.25}) {
        const int px = int(std::lround(c->ValueToPixel(ChartAxisId::Bottom, t)));
        EXPECT_NEAR(c->PixelToValue(ChartAxisId::Bottom, px), t, perPixel);
    }
}

// Chart3 is a zero-sized child of Chart1 holding a 591-point red line with a pen width of 2.
// Reports render it into a rectangle of their own choosing.
TEST_F(TimeView, LogoChart)
{
    EXPECT_EQ(view->Chart3->size(), QSize(0, 0));
    EXPECT_EQ(view->Chart3->parentWidget(), view->Chart1);
    ASSERT_EQ(view->LineSeries1->Count(), 591);
    EXPECT_EQ(view->LineSeries1->YValue(517), 35);
    EXPECT_EQ(view->LineSeries1->Color(), QColor(Qt::red));
    EXPECT_EQ(view->LineSeries1->PenWidth(), 2);
    // Reports draw it at their own size.
    QImage strip(641, 48, QImage::Format_RGB32);
    // Redraw must come before Render so the chart's content is up to date. Drawing into a 641 x 48
    // white strip must leave more than 500 pure-red pixels.
    strip.fill(Qt::white);
    {
        QPainter p(&strip);
        view->Chart3->Redraw();
        view->Chart3->Render(p, QRectF(0, 0, 641, 48));
    }
    int red = 0;
    for (int x = 0; x < strip.width(); ++x)
        for (int y = 0; y < strip.height(); ++y)
            red += QColor(strip.pixel(x, y)) == QColor(Qt::red);
    EXPECT_GT(red, 500);
    EXPECT_DOUBLE_EQ(view->Chart3->AxisMinimum(ChartAxisId::Left), -15);
    EXPECT_DOUBLE_EQ(view->Chart3->AxisMaximum(ChartAxisId::Left), 40);
}

// The main window as a user sees it. With QEN_SCREENSHOT set (scripts/screenshot,
// under Xvfb) the picture is kept in that file.
TEST_F(TimeView, MainWindowShowsChartsLegendAndReadouts)
{
    // Adds one event marker at 95 s and turns the grid on, so the picture shows every kind of
    // line. The repeated processEvents calls let the raised window finish painting.
    EventMarkers.EventMarkerCount = 1;
    EventMarkers.EventMarkerTime[1] = 95;
    EventMarkers.EventMarkerText[1] = "Tilt";
    EventMarkers.EventMarkersShown = EventMarkers.EventMarkerFileExists = true;
    CommonSettings[common::TimeGridShown] = 1;
    view->ApplyProfile();
    form->raise();
    form->activateWindow();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();

    QImage shot;
    // Under xcb the picture is taken from the screen as shown. If that yields nothing, or on
    // another platform, the widget's own grab is used.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        shot = form->screen()->grabWindow(form->winId()).toImage();
    if (shot.isNull())
        shot = form->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    if (const char* file = std::getenv("QEN_SCREENSHOT")) {
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(file)));
    }

    // Counts pixels of one exact colour in a rectangle. The rectangle is first clipped to the
    // shot, and both of its edges are included.
    auto count = [&](QRect r, QColor colour) {
        int n = 0;
        r = r.intersected(shot.rect());
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                n += QColor(shot.pixel(x, y)) == colour;
        return n;
    };
    // Chart geometries are in the view's coordinates; they are moved by the view's offset inside
    // the form to match the shot.
    const QPoint origin = view->mapTo(form.get(), QPoint(0, 0));
    const QRect chart1 = view->Chart1->geometry().translated(origin);
    const QRect chart4 = view->Chart4->geometry().translated(origin);
    EXPECT_GT(count(chart1, Q(Blue)), 300);   // RRI
    EXPECT_GT(count(chart4, Q(Red)), 300);    // SBP
    EXPECT_GT(count(chart4, Q(Teal)), 300);   // PP
    EXPECT_GT(count(chart1, Q(Grey)), 100);   // segment lines
    EXPECT_GT(count(chart1, Q(Orange)), 100); // event marker line
    EXPECT_TRUE(view->Panel5->isVisible());
    EXPECT_TRUE(view->Label("tempT")->isVisible());
    EXPECT_TRUE(view->SpeedBarMar->isVisible());
    // The legend sits in the lower part of the BP chart.
    const QRect legend = view->Chart4->LegendItemRect(*view->Series4).translated(chart4.topLeft());
    // The legend rectangle is relative to Chart4, so it is moved by the chart's top-left before
    // counting the red legend pixels.
    EXPECT_GT(count(legend, Q(Red)), 20);
}

// The view of a real recording, loaded as the command line loads it.
class RecordingView : public test::WindowTest
{
  protected:
    // The window size must be set before the base SetUp, which uses formSize.
    void SetUp() override
    {
        formSize = {1024, 720};
        WindowTest::SetUp();
    }
    TimeDomainView* view() { return form->timeView(); }
    static double LargestInterval()
    {
        // Takes the largest beat interval over indices 0 to BeatLast inclusive, so BeatLast must
        // be a valid index of BeatRRI.
        return *std::max_element(BeatSeries.BeatRRI.begin(),
                                 BeatSeries.BeatRRI.begin() + BeatSeries.BeatLast + 1);
    }
};

// 22 hours of RR intervals with one 7.5-s pause, in 60-s segments: the
// spline overshoots far beyond the pause after it, and 1,320 segment lines
// would cover the plot.
TEST_F(RecordingView, LongRecordingShowsItsTraceOnAnAxisOfTheBeats)
{
    // 22 h is 79,200 s. With 60-s segments that is 1,320 segment lines, and the 7.5-s pause gives
    // a largest interval of 7500 ms. Blood pressures are left out.
    test::GeneratedRecording g;
    g.seconds = 22 * 3600;
    g.pauseMs = 7500;
    g.pressures = false;
    LoadText("holter.VOR", test::RecordingText(g), 60);
    const double largest = LargestInterval();
    ASSERT_DOUBLE_EQ(largest, 7500);
    // The resampled spline must exceed 1.5 x 7500 = 11,250 for the axis check below to mean
    // anything.
    ASSERT_GT(
        *std::max_element(Resampled.ResRRI.begin(), Resampled.ResRRI.begin() + Resampled.ResCount),
        1.5 * largest)
        << "the spline should overshoot here";
    // A click toggles the lines, so it is made only when they are off.
    if (!view()->sbShowSeg->isChecked())
        test::ClickOnScreen(view()->sbShowSeg);
    ASSERT_TRUE(view()->ShowSegments());

    Chart* c = view()->Chart1;
    // The axis must cover the largest beat but stay within 1.1 x 7500 = 8250. So it follows the
    // beats, not the spline's overshoot.
    EXPECT_GE(c->AxisMaximum(ChartAxisId::Left), largest);
    EXPECT_LE(c->AxisMaximum(ChartAxisId::Left), 1.1 * largest);

    const QImage image = c->ToImage();
    const QRect plot = c->PlotRect();
    ASSERT_GT(c->VerticalLines(TimeDomainView::SegmentLines).size(), 1300u);
    // Lines at least 6 pixels apart, lighter than a single one.
    const int drawn = c->DrawnVerticalLines(TimeDomainView::SegmentLines);
    EXPECT_GT(drawn, 10);
    EXPECT_LE(drawn, plot.width() / 6 + 1);
    EXPECT_LT(c->VerticalLinesAlpha(TimeDomainView::SegmentLines), 255);
    // The trace shows in most columns of the plot.
    EXPECT_GT(test::ColumnsShowing(image, plot, view()->Series1->Color()), plot.width() * 3 / 4);

    // Paging keeps to the beats of each page too.
    test::ClickOnScreen(view()->sbPaging);
    // Each page's axis follows its own beats, so no page here should reach past 1200.
    ASSERT_TRUE(PagingOn);
    EXPECT_LE(c->AxisMaximum(ChartAxisId::Left), 1200);
}

// The view in the started main window, on the shipped example.
using MainWindow = test::StartedMainWindowTest;

// The leftmost column of a label's drawn text; -1 without text. A text
// clipped on the left reaches column 0.
int FirstInkColumn(QLabel* label)
{
    // On white: a label that leaves its background to the panel grabs transparent.
    QImage img(label->size(), QImage::Format_RGB32);
    // The label's grab is drawn onto white, so a transparent background comes out white and not
    // black.
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.drawPixmap(0, 0, label->grab());
    }
    // The most frequent pixel colour is taken as the background. On a tie the lowest QRgb value
    // wins, since the map is ordered and only a strictly larger count replaces it.
    std::map<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ++counts[img.pixel(x, y)];
    QRgb back = 0;
    int most = -1;
    for (auto [c, n] : counts)
        if (n > most) {
            most = n;
            back = c;
        }
    // Scans column by column from the left. The first pixel whose grey level differs from the
    // background's by more than 60 gives the result.
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (std::abs(qGray(img.pixel(x, y)) - qGray(back)) > 60)
                return x;
    return -1;
}

TEST_F(MainWindow, ReadOutsShowTheirWholeValue)
{
    // Each of the ten read-outs gets each value from "0" to "-123456.50". The text's width in the
    // read-out font must fit the label's contents rectangle, and no ink may touch column 0.
    LoadExample();
    const QStringList values = {"0",        "7.500",     "28.500",     "834.500",
                                "2834.500", "82830.000", "123456.500", "-123456.50"};
    const QStringList labels = {"LTmin", "LTmax", "tempT",  "TempY",     "Marker1Time",
                                "DTime", "dY",    "tempSP", "TsegLabel", "PageLabel"};
    for (const QString& name : labels) {
        QLabel* l = view().Label(name);
        ASSERT_NE(l, nullptr) << name.toStdString();
        for (const QString& v : values) {
            SCOPED_TRACE(name.toStdString() + " = " + v.toStdString());
            l->setText(v);
            QApplication::processEvents();
            EXPECT_LE(QFontMetricsF(ReadoutFont(*l)).horizontalAdvance(v),
                      l->contentsRect().width());
            EXPECT_GE(FirstInkColumn(l), 1);
        }
    }
}

TEST_F(MainWindow, TimeRangeReadOutOfLongRecordings)
{
    // Times of one to five integer digits through the view's own redraw.
    LoadExample();
    // Each length is resampled at 0.5 s and Unzoom1 shows the whole recording, so LTmax must read
    // the length with three decimals, e.g. 82830.0 as "82830.000".
    for (double seconds : {7.5, 28.5, 834.5, 2834.5, 82830.0}) {
        SCOPED_TRACE(seconds);
        Resampled.SampleStep = 0.5;
        test::FillSyntheticRecording(seconds);
        view().LoadResampledSeries();
        form->rangeCommands()->Unzoom1->trigger();
        QApplication::processEvents();
        QLabel* tmax = view().Label("LTmax");
        EXPECT_EQ(tmax->text().toStdString(), FormatFixed(seconds, 3));
        EXPECT_GE(FirstInkColumn(tmax), 1);
        // The last page while paging.
        CommonSettings[common::SegmentLength] = 20;
        // The segment length is set both in the common slot and in the global. Paging is tried
        // only for recordings over 40 s. The second sbPaging click turns paging off again for the
        // next length.
        SegmentLength = 20;
        if (seconds > 40) {
            QTest::mouseClick(Button("sbPaging"), Qt::LeftButton);
            QTest::mouseClick(view().Lastbt, Qt::LeftButton);
            QApplication::processEvents();
            QLabel* tmin = view().Label("LTmin");
            EXPECT_EQ(tmin->text().toStdString(), FormatFixed(TimeRange.SelStart, 3));
            EXPECT_GE(FirstInkColumn(tmin), 1);
            QTest::mouseClick(Button("sbPaging"), Qt::LeftButton);
        }
    }
}

// Share of the pixels of column x inside the plot (two pixels in from its
// top and bottom) that are not the plot's back colour.
double InkedShare(platform::Chart& chart, int x)
{
    // Counts the rows from two pixels inside the plot's top to two inside its bottom, comparing
    // RGB without alpha against the back wall colour. An empty row range gives 0.
    const QImage img = chart.grab().toImage();
    const QRect plot = chart.PlotRect();
    const QRgb back = chart.BackWallColor().rgb();
    int inked = 0, all = 0;
    for (int y = plot.top() + 2; y <= plot.bottom() - 2; ++y, ++all)
        if ((img.pixel(x, y) & 0xffffff) != (back & 0xffffff))
            ++inked;
    return all ? double(inked) / all : 0;
}

// The pixel columns at which an axis part is hit, at the plot's middle height.
std::pair<int, int> AxisPartColumns(platform::Chart& chart, QCPAxis::SelectablePart part)
{
    // Asks the QCustomPlot y axis which part lies at each x from -400 to the plot's left edge, at
    // mid height. When nothing is hit the result stays (100000, -100000), so callers check first
    // <= last.
    const int y = chart.PlotRect().center().y();
    int first = 100000, last = -100000;
    for (int x = -400; x <= chart.PlotRect().left(); ++x)
        if (chart.yAxis->getPartAt(QPointF(x, y)) == part) {
            first = std::min(first, x);
            last = std::max(last, x);
        }
    return {first, last};
}

// The segment, event-marker and cursor lines are drawn solid from the
// plot's top to its bottom.
TEST_F(MainWindow, SegmentMarkerAndCursorLinesAreSolid)
{
    // Each button is clicked only when its feature is off, since a click toggles it.
    LoadExample();
    if (!view().ShowSegments())
        QTest::mouseClick(view().sbShowSeg, Qt::LeftButton);
    if (!EventMarkers.EventMarkersShown)
        QTest::mouseClick(view().sbShowMar, Qt::LeftButton);
    ASSERT_TRUE(view().ShowSegments());
    ASSERT_TRUE(EventMarkers.EventMarkersShown);
    platform::Chart& chart = *view().Chart1;
    view().Redraw();
    QApplication::processEvents();
    // Returns the column of the first line of a group that lies more than 3 pixels inside both
    // plot edges, or -1 if there is none.
    auto columnOf = [&](int group) {
        // The first line that stands alone inside the plot.
        for (double t : chart.VerticalLines(group)) {
            const int x = int(std::lround(chart.ValueToPixel(ChartAxisId::Bottom, t)));
            if (x > chart.PlotRect().left() + 3 && x < chart.PlotRect().right() - 3)
                return x;
        }
        return -1;
    };
    for (int group : {TimeDomainView::SegmentLines, TimeDomainView::EventMarkerLines}) {
        SCOPED_TRACE(group);
        const int x = columnOf(group);
        ASSERT_GE(x, 0);
        // At least 95% of the column's plot rows must differ from the back colour, so the line is
        // solid from top to bottom.
        EXPECT_GE(InkedShare(chart, x), 0.95);
    }
    // The cursor line follows the mouse.
    const QPoint at(chart.PlotRect().left() + chart.PlotRect().width() / 3 + 1,
                    chart.PlotRect().center().y());
    // A plain mouse move over the plot must put the cursor overlay at exactly that x, and the line
    // must be solid too.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), chart.mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&chart, &move);
    QApplication::processEvents();
    ASSERT_EQ(chart.OverlayLineX(RangeCommands::CursorLine), at.x());
    EXPECT_GE(InkedShare(chart, at.x()), 0.95);
}

TEST_F(MainWindow, AxisTitlesStayInsideWhateverTheTickLabels)
{
    // Interval values whose tick labels have one to six digits, and some
    // with decimals; the plots of the two charts stay one above the other.
    LoadExample();
    // The spans give tick labels of one to six digits, plus 1000..1000.4 for decimals. 0.5 + 0.5
    // sin keeps each value between span[0] and span[1].
    Resampled.SampleStep = 0.5;
    test::FillSyntheticRecording(600);
    const double spans[][2] = {{2, 8},         {20, 80},         {200, 800},    {2000, 8000},
                               {20000, 80000}, {200000, 800000}, {1000, 1000.4}};
    for (const auto& span : spans) {
        SCOPED_TRACE(span[1]);
        for (int i = 0; i < Resampled.ResCount; ++i)
            Resampled.ResRRI[size_t(i)] =
                float(span[0] + (span[1] - span[0]) * (0.5 + 0.5 * std::sin(i * 0.01)));
        view().LoadResampledSeries();
        form->rangeCommands()->Unzoom1->trigger();
        QApplication::processEvents();
        platform::Chart& chart = *view().Chart1;
        const auto title = AxisPartColumns(chart, QCPAxis::spAxisLabel);
        const auto labels = AxisPartColumns(chart, QCPAxis::spTickLabels);
        ASSERT_LE(title.first, title.second) << "no axis title found";
        ASSERT_LE(labels.first, labels.second) << "no tick labels found";
        // The title must start at column 0 or later and end left of the tick labels. Chart4's plot
        // must start at the same x as Chart1's.
        EXPECT_GE(title.first, 0);
        EXPECT_LT(title.second, labels.first);
        EXPECT_EQ(view().Chart4->PlotRect().left(), chart.PlotRect().left());
        // The pressure chart, lined up, keeps its title inside too.
        EXPECT_GE(AxisPartColumns(*view().Chart4, QCPAxis::spAxisLabel).first, 0);
    }
}

} // namespace
} // namespace qen
