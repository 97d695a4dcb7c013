// ctest-labels: range
#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <memory>
#include <sstream>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <gtest/gtest.h>

#include "mainwindow/MainDialogs.h"
#include "mainwindow/RangeCommands.h"
#include "mainwindow/TimeDomainView.h"
#include "mainwindow/timeview_recording.h"
#include "platform/Chart.h"
#include "platform/TestDoubles.h"
#include "state/RangeSelection.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/Fixtures.h"

namespace qen
{
namespace
{

using platform::Chart;
using platform::ChartAxisId;

// These are the colours given to the plot background, the two marker lines and the cursor line on
// desktops 1 to 3.
constexpr uint32_t White = 0xFFFFFF, Lime = 0x00FF00, Fuchsia = 0xFF00FF, Red = 0x0000FF;

// The fixture owns the test platform double, the view and the range commands built on it.
// segmentsAvail logs every OnSegmentsAvail call, so tests read its last value.
struct RangeUi : test::GlobalsTest {
    platform::TestPlatform tp;
    std::unique_ptr<TimeDomainView> view;
    std::unique_ptr<RangeCommands> cmd;
    std::vector<bool> segmentsAvail;

    void SetUp() override
    {
        GlobalsTest::SetUp();
        // 200 s at a 0.5 s step gives the 400 resampled samples that the tests expect as the
        // whole-record count.
        Load(200);
    }

    // A fresh view over a recording of the length given; without pressures
    // as an RR-only recording has them (all 0).
    void Load(double seconds, bool pressures = true)
    {
        // The commands were built on *view, so they are destroyed before the view they refer to.
        cmd.reset();
        view.reset();
        ResetGlobals();
        // The sample step of 0.5 s underlies every grid calculation in these tests. Segments are
        // 60 s, and both axes scale automatically.
        Resampled.SampleStep = 0.5;
        CurrentDesktop = 1;
        for (int d = 1; d <= 3; ++d) {
            DesktopSettings[size_t(d)][timeview::PlotBack] = White;
            DesktopSettings[size_t(d)][timeview::Marker1Colour] = Lime;
            DesktopSettings[size_t(d)][timeview::Marker2Colour] = Fuchsia;
            DesktopSettings[size_t(d)][timeview::Cursor] = Red;
        }
        CommonSettings[common::SegmentLinesShown] = 1;
        CommonSettings[common::SegmentLength] = 60;
        CommonSettings[common::RRIAxisAutomatic] = 1;
        CommonSettings[common::BPAxisAutomatic] = 1;
        test::FillSyntheticRecording(seconds);
        // For an RR-only recording, the four pressure series are zeroed from index 0 through
        // BeatLast inclusive.
        if (!pressures)
            for (auto* series : {&BeatSeries.BeatSBP, &BeatSeries.BeatMBP, &BeatSeries.BeatDBP,
                                 &BeatSeries.BeatPP})
                std::fill(series->begin(), series->begin() + BeatSeries.BeatLast + 1, 0.0f);

        view = std::make_unique<TimeDomainView>();
        cmd = std::make_unique<RangeCommands>(*view);
        // The hook is set before loading so that the availability published on load is recorded
        // too.
        cmd->OnSegmentsAvail = [this](bool on) { segmentsAvail.push_back(on); };
        view->resize(1024, 720);
        view->show();
        view->LoadResampledSeries();
        view->SetRecordingShown(true);
        view->ApplyProfile();
        // Unzoom brings the commands into the post-load state. The following event loop pass lets
        // show and resize lay the charts out before any pixel is mapped.
        cmd->Unzoom1Click(); // the state after loading
        QApplication::processEvents();
    }

    void TearDown() override
    {
        cmd.reset();
        view.reset();
        GlobalsTest::TearDown();
    }

    QString L(const char* name) const { return view->Label(QString::fromLatin1(name))->text(); }

    // Pixel of time t on a chart's time axis, inside the plot.
    QPoint At(Chart* c, double t) const
    {
        return {int(std::lround(c->ValueToPixel(ChartAxisId::Bottom, t))),
                c->PlotRect().center().y()};
    }
    double TimeAt(Chart* c, QPoint p) const { return c->PixelToValue(ChartAxisId::Bottom, p.x()); }
    // OnGrid snaps to the nearest 0.5 s grid time. For example, 40.3 gives round(80.6) = 81, and
    // 81 * 0.5 = 40.5.
    double OnGrid(double t) const { return std::round(t / 0.5) * 0.5; }

    void Send(Chart* c, QEvent::Type type, QPoint at, Qt::MouseButton button)
    {
        // Press and move events carry the button in their button state. A release carries no
        // buttons, as after a real release.
        QMouseEvent e(type, QPointF(at), c->mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                      Qt::NoModifier);
        QApplication::sendEvent(c, &e);
    }
    void Click(Chart* c, QPoint at, Qt::MouseButton button)
    {
        Send(c, QEvent::MouseButtonPress, at, button);
        Send(c, QEvent::MouseButtonRelease, at, button);
    }
    void Move(Chart* c, QPoint at) { Send(c, QEvent::MouseMove, at, Qt::NoButton); }

    std::vector<QString> Texts(std::initializer_list<const char*> names) const
    {
        std::vector<QString> out;
        for (const char* n : names)
            out.push_back(L(n));
        return out;
    }
};

// These are eighteen labels: six each for marker 1, marker 2 and their difference, read in that
// order.
const std::initializer_list<const char*> MarkerAndDifferenceLabels = {
    "Marker1Time", "Marker1Y", "Label28", "Label30", "Label32", "Label51",
    "Marker2Time", "Marker2Y", "Label34", "Label36", "Label38", "Label53",
    "DTime",       "dY",       "Label40", "Label42", "Label44", "Label55"};

// Independent formatting for the expected texts (no user locale).
std::string Fix(double v, int decimals)
{
    // The classic locale keeps the expected texts free of the user's settings. Fix prints a set
    // number of decimals; Plain below prints the stream's default form, so 40.5 reads "40.5".
    std::ostringstream o;
    o.imbue(std::locale::classic());
    o << std::fixed << std::setprecision(decimals) << v;
    return o.str();
}
std::string Plain(double v)
{
    std::ostringstream o;
    o.imbue(std::locale::classic());
    o << v;
    return o.str();
}
template <class... A> std::string Trace(const A&... a)
{
    std::ostringstream o;
    o.imbue(std::locale::classic());
    ((o << a << ' '), ...);
    return o.str();
}

// Time axis text groups thousands with commas and keeps up to three decimals without trailing
// zeros. So 0.0004 rounds to "0", and 999.9996 rounds up to "1,000".
TEST(TimeAxisText, FormatsAsTheTimeAxis)
{
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {12.5, "12.5"},
        {100, "100"},
        {1234.5, "1,234.5"},
        {1234567.125, "1,234,567.125"},
        {0.0004, "0"},
        {999.9996, "1,000"},
        {-1500.25, "-1,500.25"},
    };
    for (auto [v, text] : cases) {
        SCOPED_TRACE(v);
        EXPECT_EQ(TimeAxisText(v).toStdString(), text);
    }
}

// After loading, the range covers 0 to 200 s over 400 samples. The page reads 1/1, and 200 s hold
// three whole 60 s segments, so segments are available. Paging is off, so its navigation and Off1
// are disabled while Activate1 is enabled.
TEST_F(RangeUi, AfterLoadTheWholeRecordIsPublished)
{
    EXPECT_DOUBLE_EQ(TimeRange.RangeStart, 0);
    EXPECT_DOUBLE_EQ(TimeRange.RangeEnd, 200);
    EXPECT_EQ(TimeRange.SelCount, 400);
    EXPECT_EQ(L("LTmin"), "0.000");
    EXPECT_EQ(L("LTmax"), "200.000");
    EXPECT_EQ(L("PageLabel"), "1/1");
    EXPECT_DOUBLE_EQ(view->Chart1->AxisMinimum(ChartAxisId::Bottom), 0);
    EXPECT_DOUBLE_EQ(view->Chart4->AxisMaximum(ChartAxisId::Bottom), 200);
    // 200 s hold three whole 60-s segments.
    ASSERT_FALSE(segmentsAvail.empty());
    EXPECT_TRUE(segmentsAvail.back());
    EXPECT_FALSE(view->Firstbt->isEnabled());
    EXPECT_FALSE(cmd->Off1->isEnabled());
    EXPECT_TRUE(cmd->Activate1->isEnabled());
    EXPECT_TRUE(view->sbTseg->isEnabled());
}

TEST_F(RangeUi, TwoClicksThenZoomPublishTheMarkerTimesAndUnzoomRestores)
{
    // In the reversed pass the left button marks the later time. Zoom still yields start before
    // end, so the range follows time order, not which button was used.
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        Chart* c1 = view->Chart1;
        Chart* c4 = view->Chart4;
        const QPoint left = At(c1, 40.3), right = At(c4, 121.1);
        const double tLeft = OnGrid(TimeAt(c1, left)), tRight = OnGrid(TimeAt(c4, right));
        // Left button on the RRI chart, right button on the pressure chart
        // (or the other way round in time).
        Click(c1, reversed ? right : left, Qt::LeftButton);
        Click(c4, reversed ? left : right, Qt::RightButton);
        EXPECT_NE(L("DTime"), "0");
        cmd->Zoom1Click();
        EXPECT_TRUE(tp.prompts.shown.empty());
        EXPECT_TRUE(Zoomed);
        EXPECT_DOUBLE_EQ(TimeRange.RangeStart, tLeft);
        EXPECT_DOUBLE_EQ(TimeRange.RangeEnd, tRight);
        // The first selected index is the grid time over the step minus one. For tLeft 40.5 that
        // gives 81 - 1 = 80, so the sample at 0.5 s has index 0.
        EXPECT_EQ(TimeRange.SelFirst, int(std::lround(tLeft / 0.5)) - 1);
        EXPECT_EQ(TimeRange.SelCount, TimeRange.SelLast - TimeRange.SelFirst + 1);
        EXPECT_EQ(L("LTmin").toStdString(), Fix(tLeft, 3));
        EXPECT_EQ(L("LTmax").toStdString(), Fix(tRight, 3));
        for (Chart* c : {c1, c4}) {
            EXPECT_DOUBLE_EQ(c->AxisMinimum(ChartAxisId::Bottom), tLeft);
            EXPECT_DOUBLE_EQ(c->AxisMaximum(ChartAxisId::Bottom), tRight);
            EXPECT_FALSE(c->OverlayLineX(RangeCommands::Marker1Line).has_value());
        }
        // Zooming clears both markers: the index goes to -1, the lines vanish and every read-out
        // returns to "0".
        EXPECT_EQ(MeasureMarker1.Index, -1);
        for (const QString& t : Texts(MarkerAndDifferenceLabels))
            EXPECT_EQ(t, "0");
        // 80 s hold one whole 60-s segment only.
        EXPECT_FALSE(segmentsAvail.back());

        // Unzoom through the menu item.
        cmd->Unzoom1->trigger();
        EXPECT_FALSE(Zoomed);
        EXPECT_DOUBLE_EQ(TimeRange.RangeStart, 0);
        EXPECT_DOUBLE_EQ(TimeRange.RangeEnd, 200);
        EXPECT_EQ(TimeRange.SelCount, 400);
        EXPECT_EQ(L("LTmin"), "0.000");
        EXPECT_EQ(L("LTmax"), "200.000");
        EXPECT_DOUBLE_EQ(c1->AxisMaximum(ChartAxisId::Bottom), 200);
        EXPECT_TRUE(segmentsAvail.back());
    }
}

// Zoom needs two markers placed since the last redraw. With one marker it shows ZoomStepsMessage,
// beeps once and leaves the range alone.
TEST_F(RangeUi, ZoomNeedsTwoMarkerLinesSinceTheLastRedraw)
{
    Chart* c = view->Chart1;
    // One marker only.
    Click(c, At(c, 50), Qt::LeftButton);
    EXPECT_EQ(L("DTime"), "0"); // the difference panel waits for marker 2
    cmd->Zoom1Click();
    ASSERT_EQ(tp.prompts.shown.size(), 1u);
    EXPECT_EQ(tp.prompts.shown[0].request.text, QString::fromLatin1(ZoomStepsMessage));
    EXPECT_EQ(tp.prompts.beeps, 1);
    EXPECT_FALSE(Zoomed);

    // Both markers, then a redraw (a resize): the markers are gone.
    Click(c, At(c, 150), Qt::RightButton);
    EXPECT_NE(L("DTime"), "0");
    // The resize causes a redraw, and that redraw drops both markers, so zoom refuses again
    // afterwards.
    view->resize(1000, 700);
    QApplication::processEvents();
    for (const QString& t : Texts(MarkerAndDifferenceLabels))
        EXPECT_EQ(t, "0");
    EXPECT_FALSE(c->OverlayLineX(RangeCommands::Marker1Line).has_value());
    EXPECT_EQ(MeasureMarker2.Index, -1);
    EXPECT_FALSE(c->OverlayLineX(RangeCommands::Marker2Line).has_value());
    cmd->Zoom1Click();
    ASSERT_EQ(tp.prompts.shown.size(), 2u);
    EXPECT_EQ(tp.prompts.shown[1].request.text, QString::fromLatin1(ZoomStepsMessage));
    EXPECT_DOUBLE_EQ(TimeRange.RangeEnd, 200);

    // Two markers on one sample: refused, nothing changes.
    Click(c, At(c, 100), Qt::LeftButton);
    Click(c, At(c, 100), Qt::RightButton);
    cmd->Zoom1Click();
    ASSERT_EQ(tp.prompts.shown.size(), 3u);
    EXPECT_EQ(tp.prompts.shown[2].request.text, QString::fromLatin1(ZoomOrderMessage));
    EXPECT_FALSE(Zoomed);
    EXPECT_DOUBLE_EQ(TimeRange.RangeStart, 0);
    EXPECT_DOUBLE_EQ(TimeRange.RangeEnd, 200);
}

TEST_F(RangeUi, MarkerReadOutsDifferencesAndLines)
{
    Chart* c1 = view->Chart1;
    Chart* c4 = view->Chart4;
    const QPoint p1 = At(c1, 30.2), p2 = At(c4, 77.7);
    Click(c1, p1, Qt::LeftButton);
    const double t1 = TimeAt(c1, p1), t2 = TimeAt(c4, p2);
    // The values are those of the first sample after the time under the mouse.
    auto sample = [](double t) { return (std::floor(t / 0.5) + 1) * 0.5; };
    // The values pass through float as the series hold them. RRI is shown with no decimals and
    // pressures with one.
    const double rri1 = float(test::SyntheticRRI(sample(t1)));
    const double sbp1 = float(test::SyntheticSBP(sample(t1)));
    EXPECT_EQ(L("Marker1Y").toStdString(), Fix(rri1, 0));
    EXPECT_EQ(L("Label28").toStdString(), Fix(sbp1, 1));
    // The marker time is snapped to the nearest grid point while its values come from the next
    // sample. A click at 30.2 therefore reads time 30 (Plain prints "30") with the values of 30.5.
    EXPECT_EQ(L("Marker1Time").toStdString(), Plain(OnGrid(t1)));
    EXPECT_EQ(L("Marker2Y"), "0");
    // The line stands on both charts at the clicked pixel.
    EXPECT_EQ(c1->OverlayLineX(RangeCommands::Marker1Line), p1.x());
    EXPECT_EQ(c4->OverlayLineX(RangeCommands::Marker1Line), p1.x());

    Click(c4, p2, Qt::RightButton);
    const double rri2 = float(test::SyntheticRRI(sample(t2)));
    const double dbp1 = float(test::SyntheticDBP(sample(t1)));
    const double dbp2 = float(test::SyntheticDBP(sample(t2)));
    EXPECT_EQ(L("dY").toStdString(), Fix(rri2 - rri1, 0));
    EXPECT_EQ(L("Label44").toStdString(), Fix(dbp2 - dbp1, 1));
    EXPECT_EQ(L("DTime").toStdString(), Plain(OnGrid(t2) - OnGrid(t1)));
    EXPECT_EQ(c1->OverlayLineX(RangeCommands::Marker2Line), p2.x());
    EXPECT_EQ(c4->OverlayLineX(RangeCommands::Marker2Line), p2.x());

    // The same button again moves that marker and its line.
    const QPoint p3 = At(c1, 20);
    // The left button again moves marker 1. The difference is then recomputed against the marker 2
    // that is still in place.
    Click(c1, p3, Qt::LeftButton);
    EXPECT_EQ(c4->OverlayLineX(RangeCommands::Marker1Line), p3.x());
    EXPECT_EQ(L("DTime").toStdString(), Plain(OnGrid(t2) - OnGrid(TimeAt(c1, p3))));

    // The middle button and clicks outside the plot place nothing.
    Click(c1, At(c1, 150), Qt::MiddleButton);
    Click(c1, QPoint(2, 2), Qt::RightButton);
    EXPECT_EQ(c1->OverlayLineX(RangeCommands::Marker2Line), p2.x());

    // At or after the record's end all five values read 0.
    view->Chart1->SetAxisLimits(ChartAxisId::Bottom, 150, 250);
    view->Chart4->SetAxisLimits(ChartAxisId::Bottom, 150, 250);
    view->Redraw();
    Click(c1, At(c1, 230), Qt::RightButton);
    EXPECT_EQ(Texts({"Marker2Y", "Label34", "Label36", "Label38", "Label53"}),
              (std::vector<QString>{"0", "0.0", "0.0", "0.0", "0.0"}));
}

// A recording without pressures has none to read: its marker panel says
// n/a for them before a marker is placed as after, and 0 for what a marker
// will measure.
TEST_F(RangeUi, RROnlyRecordingReadsNAForItsPressures)
{
    // This recording is reloaded without pressures. Before any marker, the time and RRI cells read
    // "0" and the four pressure cells read "n/a".
    Load(200, false);
    const std::vector<QString> unplaced = {"0", "0", "n/a", "n/a", "n/a", "n/a"};
    EXPECT_EQ(Texts({"Marker1Time", "Marker1Y", "Label28", "Label30", "Label32", "Label51"}),
              unplaced);
    EXPECT_EQ(Texts({"DTime", "dY", "Label40", "Label42", "Label44", "Label55"}), unplaced);

    Chart* c = view->Chart1;
    Click(c, At(c, 40), Qt::LeftButton);
    // Once both markers are placed, RRI values and their difference appear, while all twelve
    // pressure cells stay "n/a".
    Click(c, At(c, 90), Qt::RightButton);
    for (const char* n : {"Marker1Y", "Marker2Y", "dY"})
        EXPECT_NE(L(n), "0") << n;
    for (const char* n : {"Label28", "Label30", "Label32", "Label51", "Label34", "Label36",
                          "Label38", "Label53", "Label40", "Label42", "Label44", "Label55"})
        EXPECT_EQ(L(n), "n/a") << n;
}

// The marker times and their difference read in one format, that of the
// time axis: thousands grouped, up to three decimals.
TEST_F(RangeUi, MarkerTimesAndTheirDifferenceShareOneFormat)
{
    // A 30000 s record puts marker times above 1000, so they are grouped with commas; 22853.5
    // reads "22,853.5". The regular expression allows an optional minus, groups of three digits
    // and one to three decimals.
    Load(30000);
    Chart* c = view->Chart1;
    const QPoint p1 = At(c, 13087), p2 = At(c, 22853.5);
    Click(c, p1, Qt::LeftButton);
    Click(c, p2, Qt::RightButton);
    static const QRegularExpression axisFormat(
        QStringLiteral("^-?[0-9]{1,3}(,[0-9]{3})*([.][0-9]{1,3})?$"));
    auto value = [](QString text) { return text.remove(QLatin1Char(',')).toDouble(); };
    const QString t1 = L("Marker1Time"), t2 = L("Marker2Time"), d = L("DTime");
    for (const QString& t : {t1, t2, d})
        EXPECT_TRUE(axisFormat.match(t).hasMatch()) << t.toStdString();
    EXPECT_TRUE(t2.contains(QLatin1Char(','))) << t2.toStdString();
    EXPECT_TRUE(d.contains(QLatin1Char(','))) << d.toStdString();
    EXPECT_DOUBLE_EQ(value(t1), OnGrid(TimeAt(c, p1)));
    EXPECT_DOUBLE_EQ(value(t2), OnGrid(TimeAt(c, p2)));
    EXPECT_DOUBLE_EQ(value(d), value(t2) - value(t1));
}

TEST_F(RangeUi, CursorMovesUpdateTheReadOutWithoutARedraw)
{
    Chart* c1 = view->Chart1;
    Chart* c4 = view->Chart4;
    // Counters are taken before the moves. Cursor moves may repaint only the overlay, so redraw
    // and full-redraw counts must stay the same.
    const int redraws = view->RedrawCount();
    const int full1 = c1->FullRedrawCount(), full4 = c4->FullRedrawCount();
    const int overlay = c1->OverlayRepaintCount();

    for (double target : {12.3, 99.9, 187.2}) {
        SCOPED_TRACE(target);
        // Targets below 100 s go to chart 4 and the rest to chart 1. The cursor line must still
        // appear on both charts.
        Chart* c = target < 100 ? c4 : c1;
        const QPoint p = At(c, target);
        Move(c, p);
        const double t = TimeAt(c, p);
        const double sample = (std::floor(t / 0.5) + 1) * 0.5;
        const double sbp = float(test::SyntheticSBP(sample)),
                     dbp = float(test::SyntheticDBP(sample));
        EXPECT_EQ(L("TempY").toStdString(), Fix(float(test::SyntheticRRI(sample)), 0));
        EXPECT_EQ(L("tempSP").toStdString(), Fix(sbp, 1));
        EXPECT_EQ(L("tempDP").toStdString(), Fix(dbp, 1));
        // Pulse pressure is the float difference of the two float pressures, printed with one
        // decimal.
        EXPECT_EQ(L("TempPP").toStdString(), Fix(float(sbp) - float(dbp), 1));
        EXPECT_EQ(L("tempT").toStdString(), Plain(OnGrid(t)));
        EXPECT_EQ(c1->OverlayLineX(RangeCommands::CursorLine), p.x());
        EXPECT_EQ(c4->OverlayLineX(RangeCommands::CursorLine), p.x());
    }
    EXPECT_EQ(view->RedrawCount(), redraws);
    QApplication::processEvents();
    EXPECT_EQ(c1->FullRedrawCount(), full1);
    EXPECT_EQ(c4->FullRedrawCount(), full4);
    // Each of the three moves repaints chart 1's overlay at least once.
    EXPECT_GE(c1->OverlayRepaintCount(), overlay + 3);

    // Out of both plots: the line goes and the labels read "cursor".
    Move(c1, QPoint(1, 1));
    EXPECT_FALSE(c1->OverlayLineX(RangeCommands::CursorLine).has_value());
    EXPECT_FALSE(c4->OverlayLineX(RangeCommands::CursorLine).has_value());
    for (const QString& t : Texts({"tempT", "TempY", "tempSP", "tempMP", "tempDP", "TempPP"}))
        EXPECT_EQ(t, "cursor");
    EXPECT_EQ(view->RedrawCount(), redraws);

    // A redraw forgets the cursor line.
    Move(c1, At(c1, 50));
    // A full redraw drops the cursor line until the mouse moves again.
    view->Redraw();
    EXPECT_FALSE(c1->OverlayLineX(RangeCommands::CursorLine).has_value());
}

TEST_F(RangeUi, SetZoomRefusesBadSpansAndKeepsTheRange)
{
    // The enter lambda queues one dialog answer that fills in both bounds and presses OK. A single
    // sbEdZoomClick below consumes all three queued answers: the dialog comes back after each
    // refused span, and the third answer cancels it.
    auto enter = [&](const char* from, const char* to) {
        tp.dialogs.Then([&, from, to](QDialog& dlg) {
            cmd->EdZoomDlgForm->MinEditS->setText(from);
            cmd->EdZoomDlgForm->MaxEditS->setText(to);
            dlg.findChild<QPushButton*>("OKBtn")->click();
            return dlg.result();
        });
    };
    // An equal span and a reversed span each give ZoomOrderMessage and a beep.
    enter("100", "100");
    enter("80", "50");
    tp.dialogs.Then([](QDialog&) { return int(QDialog::Rejected); });
    cmd->sbEdZoomClick();
    ASSERT_EQ(tp.prompts.shown.size(), 2u);
    EXPECT_EQ(tp.prompts.shown[0].request.text, QString::fromLatin1(ZoomOrderMessage));
    EXPECT_EQ(tp.prompts.shown[1].request.text, QString::fromLatin1(ZoomOrderMessage));
    EXPECT_EQ(tp.prompts.beeps, 2);
    EXPECT_FALSE(Zoomed);
    EXPECT_DOUBLE_EQ(TimeRange.RangeStart, 0);
    EXPECT_DOUBLE_EQ(TimeRange.RangeEnd, 200);
    EXPECT_EQ(L("LTmax"), "200.000");

    // An accepted span through the menu item.
    enter("20", "150");
    cmd->SetZoom1->trigger();
    EXPECT_TRUE(Zoomed);
    EXPECT_DOUBLE_EQ(TimeRange.RangeStart, 20);
    EXPECT_DOUBLE_EQ(TimeRange.RangeEnd, 150);
    // The span 20 to 150 s selects indices 20/0.5 - 1 = 39 through 150/0.5 - 1 = 299.
    EXPECT_EQ(TimeRange.SelFirst, 39);
    EXPECT_EQ(TimeRange.SelLast, 299);
    EXPECT_EQ(L("LTmin"), "20.000");
    EXPECT_DOUBLE_EQ(view->Chart4->AxisMinimum(ChartAxisId::Bottom), 20);
    EXPECT_DOUBLE_EQ(view->Chart4->AxisMaximum(ChartAxisId::Bottom), 150);
    // The dialog opens on the current selection.
    tp.dialogs.Then([&](QDialog&) {
        EXPECT_EQ(cmd->EdZoomDlgForm->MinEditS->text(), "20");
        EXPECT_EQ(cmd->EdZoomDlgForm->MaxEditS->text(), "150");
        return int(QDialog::Rejected);
    });
    cmd->sbEdZoomClick();
    EXPECT_DOUBLE_EQ(TimeRange.RangeEnd, 150);
}

TEST_F(RangeUi, PagingByTimeSegments)
{
    // 200 s of 60-s pages: 4 pages of 120 samples, the last one partly empty.
    cmd->Activate1->trigger();
    EXPECT_TRUE(PagingOn);
    EXPECT_TRUE(view->sbPaging->isChecked());
    EXPECT_FALSE(view->ShowSegments());
    EXPECT_EQ(L("PageLabel"), "1/4");
    EXPECT_TRUE(view->Firstbt->isEnabled());
    EXPECT_TRUE(cmd->Off1->isEnabled());
    EXPECT_FALSE(cmd->Activate1->isEnabled());
    EXPECT_FALSE(view->sbTseg->isEnabled());
    EXPECT_TRUE(cmd->TimeSegments1->isEnabled());
    EXPECT_FALSE(segmentsAvail.back()); // a page is one segment

    // The item named Previous1 reads "Next".
    EXPECT_EQ(cmd->Previous1->text(), "Next");
    EXPECT_EQ(cmd->Next1->text(), "Previous");
    // Previous1, which reads "Next", then Nextbt move from page 1 to page 3.
    cmd->Previous1->trigger();
    view->Nextbt->click();
    EXPECT_EQ(L("PageLabel"), "3/4");
    // Page 3 starts at 120 s, which is index 240. The chart begins at 120.5 s, the time of that
    // first sample.
    EXPECT_DOUBLE_EQ(TimeRange.SelStart, 120);
    EXPECT_DOUBLE_EQ(TimeRange.SelEnd, 180);
    EXPECT_EQ(TimeRange.SelFirst, 240);
    EXPECT_EQ(L("LTmin"), "120.000");
    EXPECT_DOUBLE_EQ(view->Chart1->AxisMinimum(ChartAxisId::Bottom), 120.5);
    // Paging without zoom keeps the whole record as the analysed range; the
    // published count runs to the record's end.
    EXPECT_DOUBLE_EQ(TimeRange.RangeStart, 0);
    EXPECT_DOUBLE_EQ(TimeRange.RangeEnd, 200);
    // The count runs from index 240 to the record's end, giving 400 - 240 = 160, not one page's
    // 120.
    EXPECT_EQ(TimeRange.SelCount, 400 - 240);

    cmd->Next1->trigger(); // "Previous"
    EXPECT_EQ(L("PageLabel"), "2/4");
    view->Firstbt->click();
    // Prevbt on page 1 and Nextbt on the last page stay where they are.
    view->Prevbt->click(); // nothing before page 1
    EXPECT_EQ(L("PageLabel"), "1/4");
    cmd->Last1->trigger();
    view->Nextbt->click(); // nothing after the last page
    EXPECT_EQ(L("PageLabel"), "4/4");
    // The last page starts at 360 but is clipped at index 399, the record's end. Its count of 40
    // samples fails the spectral check.
    EXPECT_EQ(TimeRange.SelFirst, 360);
    EXPECT_EQ(TimeRange.SelLastClipped, 399);
    EXPECT_EQ(TimeRange.SelCount, 40);
    EXPECT_FALSE(SpectralSelectionOk());

    // Off returns to the whole record.
    cmd->Off1->trigger();
    EXPECT_FALSE(PagingOn);
    EXPECT_FALSE(view->sbPaging->isChecked());
    EXPECT_TRUE(view->ShowSegments());
    EXPECT_EQ(L("PageLabel"), "1/1");
    EXPECT_EQ(TimeRange.SelCount, 400);
    EXPECT_DOUBLE_EQ(view->Chart1->AxisMaximum(ChartAxisId::Bottom), 200);
}

TEST_F(RangeUi, LastPageSpectralCheckCountsSamplesInsideTheRecord)
{
    // A last page of 64 and of 65 real samples, also while zoomed.
    for (bool zoomed : {false, true}) {
        for (int lastPage : {64, 65}) {
            SCOPED_TRACE(Trace("zoomed", zoomed, "last page", lastPage));
            // The record lengths are 212 and 212.5 s, giving 424 or 425 samples. That leaves 64 or
            // 65 real samples on page 4, which starts at index 360.
            Load((360 + lastPage) * 0.5);
            if (zoomed) {
                tp.dialogs.Then([&](QDialog& dlg) {
                    cmd->EdZoomDlgForm->MinEditS->setText("0");
                    cmd->EdZoomDlgForm->MaxEditS->setText("150");
                    dlg.findChild<QPushButton*>("OKBtn")->click();
                    return dlg.result();
                });
                cmd->sbEdZoomClick();
                ASSERT_TRUE(Zoomed);
            }
            view->sbPaging->click();
            view->Lastbt->click();
            EXPECT_EQ(L("PageLabel"), "4/4");
            EXPECT_EQ(TimeRange.SelFirst, 360);
            // SelLast keeps the full 120-sample page, while SelLastClipped stops at the last real
            // sample.
            EXPECT_EQ(TimeRange.SelLast - TimeRange.SelFirst, 119); // a full page
            EXPECT_EQ(TimeRange.SelLastClipped, Resampled.ResCount - 1);
            EXPECT_EQ(TimeRange.SelCount, lastPage);
            // The spectral check passes from 65 samples on, whether or not the view is zoomed.
            EXPECT_EQ(SpectralSelectionOk(), lastPage >= 65);
            if (zoomed) {
                // While zoomed, the range follows the page: page 4 starts at 3 * 60 = 180 s and
                // ends, clipped, at the record's duration.
                EXPECT_DOUBLE_EQ(TimeRange.RangeStart, 180);
                EXPECT_DOUBLE_EQ(TimeRange.RangeEndClipped, TimeRange.RecordDuration);
            }
        }
    }
}

// A double click on the paging button turns paging off and returns the view to the whole record.
TEST_F(RangeUi, DoubleClickOnThePagingButtonUnzooms)
{
    view->sbPaging->click();
    view->Nextbt->click();
    ASSERT_EQ(L("PageLabel"), "2/4");
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(3, 3),
                    view->sbPaging->mapToGlobal(QPointF(3, 3)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(view->sbPaging, &dbl);
    EXPECT_FALSE(PagingOn);
    EXPECT_EQ(L("PageLabel"), "1/1");
    EXPECT_DOUBLE_EQ(TimeRange.SelEnd, 200);
}

TEST_F(RangeUi, TimeSegmentDialogSetsTheLength)
{
    tp.dialogs.Then([&](QDialog& dlg) {
        // The segment dialog opens on the current 60 s length.
        EXPECT_EQ(cmd->tSegDlgForm->tsegEdit->text(), "60");
        cmd->tSegDlgForm->tsegEdit->setText("30");
        dlg.findChild<QPushButton*>("OKBtn")->click();
        return dlg.result();
    });
    const int redraws = view->RedrawCount();
    view->sbTseg->click();
    // Accepting 30 sets both the global and its settings slot, updates the label and redraws the
    // view.
    EXPECT_EQ(SegmentLength, 30);
    EXPECT_EQ(CommonSettings[common::SegmentLength], 30);
    EXPECT_EQ(L("TsegLabel"), "30");
    EXPECT_GT(view->RedrawCount(), redraws);
    // Now paging makes pages of 30 s.
    view->sbPaging->click();
    // With 30 s segments, 200 s make 7 pages: 6.67 is rounded up.
    EXPECT_EQ(L("PageLabel"), "1/7");

    // Cancel changes nothing.
    tp.dialogs.Then([](QDialog&) { return int(QDialog::Rejected); });
    cmd->TimeSegments1->trigger();
    EXPECT_EQ(SegmentLength, 30);
}

TEST_F(RangeUi, NearestEventMarkerReadOut)
{
    struct Case {
        const char* firstText;
        double t;
        const char* number;
        const char* time;
        const char* text;
    };
    // Markers at 20, 60 and 140 s; zones halfway between (or from each
    // marker to the next when the first text begins with "AFT").
    const Case cases[] = {
        {"start", 5, "1/3", "20.0", "start"},     {"start", 35, "1/3", "20.0", "start"},
        {"start", 45, "2/3", "60.0", "middle"},   {"start", 95, "2/3", "60.0", "middle"},
        {"start", 105, "3/3", "140.0", "end"},    {"start", 190, "3/3", "140.0", "end"},
        {"AFT on", 5, "1/3", "20.0", "AFT on"},   {"AFT on", 55, "1/3", "20.0", "AFT on"},
        {"AFT on", 135, "2/3", "60.0", "middle"}, {"AFT on", 145, "3/3", "140.0", "end"},
    };
    // The marker globals are set directly, with the arrays used from index 1.
    EventMarkers.EventMarkersShown = true;
    EventMarkers.EventMarkerFileExists = true;
    EventMarkers.EventMarkerCount = 3;
    EventMarkers.EventMarkerTime[1] = 20;
    EventMarkers.EventMarkerTime[2] = 60;
    EventMarkers.EventMarkerTime[3] = 140;
    EventMarkers.EventMarkerText[2] = "middle";
    EventMarkers.EventMarkerText[3] = "end";
    Chart* c = view->Chart1;
    for (const Case& k : cases) {
        SCOPED_TRACE(Trace(k.firstText, "at", k.t));
        EventMarkers.EventMarkerText[1] = k.firstText;
        // Past the midpoint at 40 s the nearest marker is number 2. For example, 45 s reads "2/3"
        // at "20.0"'s neighbour "60.0", with the time shown to one decimal.
        Move(c, At(c, k.t));
        EXPECT_EQ(Texts({"Label24", "Label45", "Label47"}),
                  (std::vector<QString>{k.number, k.time, k.text}));
    }
    // Out of the plots the marker bar is emptied.
    Move(c, QPoint(1, 1));
    EXPECT_EQ(Texts({"Label24", "Label45", "Label47"}), (std::vector<QString>{"", "", ""}));

    // An empty marker list shows nothing.
    EventMarkers.EventMarkerCount = 0;
    Move(c, At(c, 30));
    EXPECT_EQ(Texts({"Label24", "Label45", "Label47"}), (std::vector<QString>{"", "", ""}));
    EXPECT_NE(L("TempY"), "cursor");
}

} // namespace
} // namespace qen
