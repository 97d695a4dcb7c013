// ctest-labels: trend-window view-fixes window-fixes
// The Trend window used as a user uses it: opened with the main window's
// button and menu item, its panels against an independent long-double fit,
// the Show toggles and the blood-pressure buttons, the measurement mode,
// the results file (golden files, zoomed and not), both reports on A4 and
// Letter (read back with pdftotext), and recordings with missing pressures.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "mainwindow/TMainForm.h"
#include "platform/Chart.h"
#include "platform/Registry.h"
#include "platform/ReportOutput.h"
#include "platform/TestDoubles.h"
#include "state/RangeSelection.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "statistics/TrendResults.h"
#include "statistics/forms/TTrendForm.h"
#include "support/ChartPixels.h"
#include "support/GoldenFile.h"
#include "support/PdfTools.h"
#include "support/Recordings.h"
#include "support/TestEnv.h"
#include "support/WindowTestFixture.h"

namespace qen
{
namespace
{

namespace fs = std::filesystem;

using test::PrinterToFile;

// The default locale for number texts, put back after.
struct DefaultLocale {
    // Sets the process-wide default locale for as long as the object lives; the destructor puts
    // back the system locale, not whatever default was in force before.
    explicit DefaultLocale(const QLocale& l) { QLocale::setDefault(l); }
    ~DefaultLocale() { QLocale::setDefault(QLocale::system()); }
};

// ---- Independent computation -----------------------------------------------------

struct Beat {
    // time is in seconds from the first beat; value holds RRI, SBP, MBP and DBP at indices 0 to 3,
    // and index 4 holds SBP minus DBP, so Fit's k picks one of these five columns.
    float time, value[5];
};

// Reads five whitespace-separated numbers per beat (time in ms, RRI, SBP, MBP, DBP) and stops at
// the first token that does not parse, so trailing text ends the list instead of failing.
std::vector<Beat> BeatsOf(const fs::path& vor)
{
    std::ifstream in(vor);
    std::vector<Beat> beats;
    double t0 = 0;
    double t, rri, sbp, mbp, dbp;
    while (in >> t >> rri >> sbp >> mbp >> dbp) {
        // The first beat's time becomes the origin, so every later time is relative to it.
        if (beats.empty())
            t0 = t;
        Beat b{};
        // Milliseconds to seconds: t = 31500 with t0 = 1500 gives 30 s; the float keeps about
        // seven significant digits, as the window's own beats do.
        b.time = float((t - t0) / 1000.0);
        b.value[0] = float(rri);
        b.value[1] = float(sbp);
        b.value[2] = float(mbp);
        b.value[3] = float(dbp);
        // A recording whose pressures are all zero gets zero here too, so index 4 then has no
        // spread either.
        b.value[4] = b.value[1] - b.value[3];
        beats.push_back(b);
    }
    return beats;
}

// a is the intercept, b the slope, r2 the coefficient of determination and see the standard error
// of estimate, all kept in long double so they can serve as the reference for the window's rounded
// texts.
struct RefFit {
    long double a, b, r2, see;
};

// Least squares straight from the definition over beats[i] for i in idx.
RefFit Fit(const std::vector<Beat>& beats, const std::vector<size_t>& idx, int k)
{
    // n is long double so the means and n - 2 divide without integer truncation; idx needs at
    // least three beats whose times and values vary, or sxx, syy or n - 2 is zero and the results
    // are not finite.
    const long double n = idx.size();
    long double mx = 0, my = 0;
    for (size_t i : idx) {
        mx += beats[i].time;
        my += beats[i].value[k];
    }
    // Means first, then deviations from them in a second pass, so the sums of squares do not lose
    // digits to cancellation as raw sums of t*t would.
    mx /= n;
    my /= n;
    long double sxx = 0, syy = 0, sxy = 0;
    for (size_t i : idx) {
        const long double dx = beats[i].time - mx, dy = beats[i].value[k] - my;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    RefFit f;
    // Slope b = sxy / sxx, and the line passes through the means: for (0,1), (1,3), (2,5) the
    // means are 1 and 3, sxx = 2 and sxy = 4, so b = 2, a = 1, r2 = 16 / (2 * 8) = 1 and sse = 0.
    f.b = sxy / sxx;
    f.a = my - f.b * mx;
    // r2 is the squared correlation; with flat values syy is zero and r2 is not finite, which the
    // window shows as n/a.
    f.r2 = sxy * sxy / (sxx * syy);
    long double sse = 0;
    for (size_t i : idx) {
        const long double e = beats[i].value[k] - f.a - f.b * beats[i].time;
        sse += e * e;
    }
    // Two parameters are fitted, so the residual variance has n - 2 degrees of freedom.
    f.see = std::sqrt(sse / (n - 2));
    return f;
}

// Both ends are included: Span(2, 4) gives {2, 3, 4}.
std::vector<size_t> Span(size_t first, size_t last)
{
    std::vector<size_t> v;
    for (size_t i = first; i <= last; ++i)
        v.push_back(i);
    return v;
}

// The beats of segment k by the walk: every beat later than k*L, up to and
// including the first beat at or after (k+1)*L.
std::vector<size_t> SegmentWalk(const std::vector<Beat>& beats, long k, long L)
{
    // Scans from the first beat every time; beats at or before k*L are passed over, not collected.
    std::vector<size_t> v;
    for (size_t i = 0; i < beats.size(); ++i) {
        // Strictly later than the segment's start: with L = 30 and k = 1, a beat at exactly 30 s
        // belongs to segment 0, not 1.
        if (double(beats[i].time) > double(k * L))
            v.push_back(i);
        // The beat that reaches or passes the segment's end is kept, then the scan stops: for k =
        // 1 the first beat at or after 60 s closes segment 1.
        if (double(beats[i].time) >= double((k + 1) * L))
            break;
    }
    return v;
}

// Splits a results row on whitespace; "n/a" becomes NaN so a not-computable field fails any
// EXPECT_NEAR on it, and "  2  30  60  812.5" gives {2, 30, 60, 812.5}.
std::vector<double> Numbers(const std::string& line)
{
    std::istringstream in(line);
    std::vector<double> v;
    std::string word;
    while (in >> word)
        v.push_back(word == "n/a" ? NAN : ParseFloat(word));
    return v;
}

// Compares the four fit fields a, b, r2, see that start at index at; the tolerance is half a unit
// of the last shown decimal, 0.00005 for four decimals, widened by a part in a billion so a value
// that rounds exactly at the boundary still passes.
void ExpectFit(const std::vector<double>& got, size_t at, const RefFit& want, int decimals)
{
    const double half = 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9);
    // ASSERT_GE returns only from this helper, so a short row records a failure and the caller
    // goes on.
    ASSERT_GE(got.size(), at + 4);
    EXPECT_NEAR(got[at], double(want.a), half);
    EXPECT_NEAR(got[at + 1], double(want.b), half);
    EXPECT_NEAR(got[at + 2], double(want.r2), half);
    EXPECT_NEAR(got[at + 3], double(want.see), half);
}

// Every line must end in CR LF; text after the last CR LF is reported as a failure and dropped,
// and "a\r\n\r\nb\r\n" gives {"a", "", "b"}.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// ---- The window --------------------------------------------------------------

class TrendWindow : public test::WindowTest
{
  protected:
    fs::path Fixture() const { return test::StatFixtureFile(); }
    // The fixture with its pressures replaced: every one zero (a recording
    // without pressures) or every `every`-th one.
    fs::path WithoutPressures(int every)
    {
        // Only the first five fields of each line are copied back, so any further fields are
        // dropped.
        std::ifstream in(Fixture());
        std::ostringstream out;
        std::string line;
        for (int i = 0; std::getline(in, line); ++i) {
            std::istringstream f(line);
            std::string t, rr, s, m, d;
            f >> t >> rr >> s >> m >> d;
            if (every == 1 || i % every == 0)
                s = m = d = "0";
            out << t << ' ' << rr << ' ' << s << ' ' << m << ' ' << d << "\r\n";
        }
        // The name carries every, so the two variants are written to separate files under the
        // test's directory.
        const fs::path p = dir.path() / "src" / ("no_pressure_" + std::to_string(every) + ".VOR");
        fs::create_directories(p.parent_path());
        // Binary mode keeps the CR LF line ends exactly as written on every platform.
        std::ofstream(p, std::ios::binary) << out.str();
        return p;
    }
    TTrendForm* Current() { return WindowTest::Current<TTrendForm>(); }
    TTrendForm* OpenWithButton()
    {
        // Window button 3 opens the Trend window; processing events lets it appear before Current
        // looks for it.
        ClickWindowButton(3);
        QApplication::processEvents();
        return Current();
    }
    static QString Text(TTrendForm* w, const char* name)
    {
        auto* l = w->findChild<QLabel*>(QString::fromLatin1(name));
        EXPECT_NE(l, nullptr) << name;
        return l ? l->text() : QString();
    }
    std::string SaveResults(TTrendForm* w, const std::string& name)
    {
        return WindowTest::SaveResults(w, name);
    }
};

TEST_F(TrendWindow, OpensFromTheMainWindowsButtonAndMenuItem)
{
    // The button stays disabled until a recording is loaded.
    EXPECT_FALSE(form->windowButton(3)->isEnabled()); // nothing loaded
    LoadFixture();
    ASSERT_TRUE(form->windowButton(3)->isEnabled());
    ASSERT_TRUE(form->action("Trend1")->isEnabled());

    // A real mouse click, not a call of the handler, so the button's enabled state and its signal
    // wiring are both used.
    QTest::mouseClick(form->windowButton(3), Qt::LeftButton);
    TTrendForm* w = Current();
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(w->result().segment.empty());
    ASSERT_TRUE(w->result().lastSegmentBeatCount.has_value());
    EXPECT_GT(*w->result().lastSegmentBeatCount, 0);
    EXPECT_EQ(w->windowTitle(), "Trend");
    EXPECT_TRUE(form->mdiArea()->subWindowList()[0]->isMaximized());
    // The Trend window's own copy of window button 3 is checked, marking itself as the open
    // window.
    EXPECT_TRUE(w->windowButton(3)->isChecked());

    // Window button 0 closes the Trend window, after which the menu item must reopen it.
    Click(w->windowButton(0));
    EXPECT_EQ(Current(), nullptr);
    form->action("Trend1")->trigger();
    ASSERT_NE(Current(), nullptr);
    Current()->action("Close1")->trigger();
    EXPECT_EQ(Current(), nullptr);
    // No prompt may appear on opening or closing.
    EXPECT_TRUE(tp.prompts.shown.empty());
}

TEST_F(TrendWindow, PanelsShowTheFitsOfAnIndependentComputation)
{
    LoadFixture();
    // Four decimals on screen, matching the 0.5e-4 tolerance below.
    DecimalsExtended = 4;
    TTrendForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    const std::vector<Beat> beats = BeatsOf(Fixture());
    // The whole-record fits use every beat of the fixture.
    const RefFit rri = Fit(beats, Span(0, beats.size() - 1), 0);
    const RefFit sbp = Fit(beats, Span(0, beats.size() - 1), 1);
    const double half = 0.5e-4 * (1 + 1e-9);
    EXPECT_NEAR(Text(w, "LabelAA").toDouble(), double(rri.a), half);
    EXPECT_NEAR(Text(w, "LabelBB").toDouble(), double(rri.b), half);
    EXPECT_NEAR(Text(w, "LabelRR").toDouble(), double(rri.r2), half);
    EXPECT_NEAR(Text(w, "LabelSS").toDouble(), double(rri.see), half);
    EXPECT_NEAR(Text(w, "LabelAA2").toDouble(), double(sbp.a), half);
    EXPECT_NEAR(Text(w, "LabelSS2").toDouble(), double(sbp.see), half);
    // Besides the numeric closeness, the text must be exactly the fixed-point form with four
    // decimals.
    EXPECT_EQ(Text(w, "LabelAA"), QString::fromStdString(FormatFixed(rri.a, 4)));
    EXPECT_EQ(Text(w, "Label54"), "RRI");
    EXPECT_EQ(Text(w, "Label3"), "SBP");

    // Not zoomed: the range group is off, its button and item too.
    EXPECT_FALSE(w->findChild<QLabel*>("LabelAAZ")->isEnabled());
    // isVisibleTo checks the label against the form, so the test does not depend on the form being
    // shown on screen.
    EXPECT_FALSE(w->findChild<QLabel*>("LabelAZ")->isVisibleTo(w));
    EXPECT_FALSE(w->toolButton("sbZoomed")->isEnabled());
    EXPECT_FALSE(w->action("Trend2")->isEnabled());
    EXPECT_FALSE(w->rriSeries.zoomed->Visible());

    // The lines: whole record from 0 to the record's end; one step per segment.
    const double duration = TimeRange.RecordDuration;
    // The whole-record line has two points, the record's start and its end.
    ASSERT_EQ(w->rriSeries.whole->Count(), 2);
    EXPECT_DOUBLE_EQ(w->rriSeries.whole->XValue(1), duration);
    // Its end point lies on the reference line: a + b * duration.
    EXPECT_NEAR(w->rriSeries.whole->YValue(1), double(rri.a + rri.b * duration), 1e-6);
    const auto& segs = w->result().segment;
    // The segment line is a step, two points per segment at its start and end.
    EXPECT_EQ(w->rriSeries.segments->Count(), int(2 * segs.size()));
    EXPECT_EQ(w->rriSeries.source->Count(), Resampled.ResCount);
    // The points series is filled only in measurement mode.
    EXPECT_EQ(w->rriSeries.points->Count(), 0); // no measurement
}

TEST_F(TrendWindow, ZoomedRangeShowsItsFitAndItsSegments)
{
    LoadFixture();
    DecimalsExtended = 4;
    // Zooms to 20..130 s; PublishRange with default page info publishes the range without paging.
    ApplySetZoom(20, 130);
    PublishRange({});
    TTrendForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    const std::vector<Beat> beats = BeatsOf(Fixture());
    // The window's own first and last beat indices of the zoomed range, so the reference fit uses
    // the same beats.
    const RangeBeats& rb = w->inputs().analysis.rangeBeats;
    const RefFit rri = Fit(beats, Span(size_t(rb.first), size_t(rb.last)), 0);
    const double half = 0.5e-4 * (1 + 1e-9);
    EXPECT_TRUE(w->findChild<QLabel*>("LabelAAZ")->isEnabled());
    EXPECT_TRUE(w->findChild<QLabel*>("LabelAZ")->isVisibleTo(w));
    EXPECT_NEAR(Text(w, "LabelAZ").toDouble(), double(rri.a), half);
    EXPECT_NEAR(Text(w, "LabelSZ").toDouble(), double(rri.see), half);
    EXPECT_TRUE(w->toolButton("sbZoomed")->isEnabled());
    // Segments 1 to 3 (30..120 s) lie whole inside 20..130 s.
    EXPECT_EQ(w->result().segments.k0, 1);
    EXPECT_EQ(w->result().segments.count, 3);
    // The bottom axis follows the zoom, not the record.
    EXPECT_DOUBLE_EQ(w->ChartTrend->AxisMinimum(platform::ChartAxisId::Bottom), 20);
    EXPECT_DOUBLE_EQ(w->ChartTrend->AxisMaximum(platform::ChartAxisId::Bottom), 130);
}

TEST_F(TrendWindow, ShowTogglesThroughButtonsAndMenuCarryOver)
{
    LoadFixture();
    // These settings are read when the window opens, so its buttons and menu items start from
    // them.
    CommonSettings[trend::shown::Whole] = 1;
    CommonSettings[trend::shown::Segmented] = 0;
    CommonSettings[trend::shown::Source] = 1;
    CommonSettings[trend::shown::Marks] = 0;
    CommonSettings[trend::shown::Grid] = 0;
    TTrendForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->toolButton("sbCel")->isChecked());
    EXPECT_TRUE(w->action("Trend1")->isChecked());
    EXPECT_FALSE(w->rriSeries.segments->Visible());

    // button and item are object names, slot is the setting both change, and visible probes the
    // series each one shows or hides.
    struct Case {
        const char* button;
        const char* item;
        CommonSlot slot;
        std::function<bool()> visible;
    };
    const Case cases[] = {
        {"sbCel", "Trend1", trend::shown::Whole, [&] { return w->bpSeries.whole->Visible(); }},
        {"sbSeg", "SegmentedTrend1", trend::shown::Segmented,
         [&] { return w->rriSeries.segments->Visible(); }},
        {"sbTimeD", "TimeDiagram1", trend::shown::Source,
         [&] { return w->rriSeries.source->Visible(); }},
        {"sbShowSeg", "Segments1", trend::shown::Marks,
         [&] { return !w->Chart2->VerticalLines(1).empty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // A clicked button must flip the state, and the menu item must flip it back, so each case
        // ends where it began and the next starts clean.
        const bool before = CommonSettings[c.slot] == 1;
        Click(w->toolButton(c.button));
        EXPECT_EQ(w->toolButton(c.button)->isChecked(), !before);
        EXPECT_EQ(w->action(c.item)->isChecked(), !before);
        EXPECT_EQ(CommonSettings[c.slot], before ? 0 : 1);
        EXPECT_EQ(c.visible(), !before);
        w->action(c.item)->trigger();
        EXPECT_EQ(w->toolButton(c.button)->isChecked(), before);
        EXPECT_EQ(CommonSettings[c.slot], before ? 1 : 0);
        EXPECT_EQ(c.visible(), before);
    }
    // Grid starts at 0, so one trigger turns it on.
    w->action("Grid1")->trigger();
    EXPECT_EQ(CommonSettings[trend::shown::Grid], 1);
    EXPECT_TRUE(w->ChartTrend->GridVisible(platform::ChartAxisId::Left));

    // The next Trend window starts with them.
    Click(w->toolButton("sbSeg"));
    Click(w->windowButton(0));
    TTrendForm* again = OpenWithButton();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->toolButton("sbSeg")->isChecked());
    EXPECT_TRUE(again->action("Grid1")->isChecked());
    EXPECT_TRUE(again->rriSeries.segments->Visible());
}

TEST_F(TrendWindow, BloodPressureButtonsChangeOnlyTheLowerChart)
{
    LoadFixture();
    DecimalsExtended = 3;
    TTrendForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    const QString rriA = Text(w, "LabelAA");
    // A copy of the results before the change, to show that switching the pressure recomputes
    // nothing.
    const TrendResult before = w->result();
    Click(w->toolButton("sbM"));
    // Value 2 selects MBP, both in the live variable and in the saved settings.
    EXPECT_EQ(SelectedBP, 2);
    EXPECT_EQ(CommonSettings[common::SelectedBP], 2);
    EXPECT_EQ(Text(w, "Label3"), "MBP");
    EXPECT_EQ(w->Chart2->AxisTitle(platform::ChartAxisId::Left), "MBP (mmHg)");
    EXPECT_EQ(Text(w, "LabelAA2"),
              QString::fromStdString(FormatFixed(w->result().whole[SeriesId::MBP].intercept, 3)));
    EXPECT_EQ(Text(w, "LabelAA"), rriA);
    // Every series' fit is unchanged; only the lower chart and its panel switch series.
    for (SeriesId id : AllSeries)
        EXPECT_EQ(w->result().whole[id].intercept, before.whole[id].intercept);
    // The lower chart's source trace now holds the resampled MBP samples.
    EXPECT_FLOAT_EQ(float(w->bpSeries.source->YValue(0)), Resampled.ResMBP[0]);
}

TEST_F(TrendWindow, BloodPressureAxisReadsItsOwnAutomaticSlot)
{
    LoadFixture();
    // Each axis has its own automatic slot: RRI automatic, blood pressure fixed at the scale
    // limits set next.
    CommonSettings[common::RRIAxisAutomatic] = 1;
    CommonSettings[common::BPAxisAutomatic] = 0;
    BPScaleMin = 40;
    BPScaleMax = 190;
    TTrendForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    EXPECT_DOUBLE_EQ(w->Chart2->AxisMinimum(platform::ChartAxisId::Left), 40);
    EXPECT_DOUBLE_EQ(w->Chart2->AxisMaximum(platform::ChartAxisId::Left), 190);
    // The automatic RRI axis spans the beats of the range (610 to 1190 ms).
    EXPECT_DOUBLE_EQ(w->ChartTrend->AxisMinimum(platform::ChartAxisId::Left), 610);
    EXPECT_DOUBLE_EQ(w->ChartTrend->AxisMaximum(platform::ChartAxisId::Left), 1190);
}

TEST_F(TrendWindow, MeasurementModeReadsTheSegmentUnderTheMouseAndRestoresTheFlags)
{
    LoadFixture();
    DecimalsExtended = 3;
    CommonSettings[trend::shown::Source] = 1;
    CommonSettings[trend::shown::Segmented] = 0;
    TTrendForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    // No segment is under the mouse yet, so the read-out shows 0 and its value labels are hidden.
    EXPECT_EQ(Text(w, "LabelNear"), "0");
    EXPECT_FALSE(w->findChild<QLabel*>("LabelA")->isVisibleTo(w));

    // In measurement mode every command that could change or leave the view is disabled, except
    // opening a file and the measurement button itself.
    Click(w->measurementButton());
    EXPECT_TRUE(w->Measuring());
    for (const char* name :
         {"SbExit", "sbSaveAs", "sbprint", "sbPreview", "SpeedButton3", "SpeedButton4", "sbCel",
          "sbZoomed", "sbSeg", "sbTimeD", "sbShowSeg", "sbS", "sbM", "sbD", "sbPP"})
        EXPECT_FALSE(w->toolButton(name)->isEnabled()) << name;
    for (int k = 0; k < 8; ++k)
        EXPECT_FALSE(w->windowButton(k)->isEnabled()) << k;
    EXPECT_TRUE(w->toolButton("SbOpen")->isEnabled());
    EXPECT_TRUE(w->measurementButton()->isEnabled());
    // The source trace is hidden and the segments shown for measuring, without writing these
    // temporary flags to the settings.
    EXPECT_FALSE(w->rriSeries.source->Visible());
    EXPECT_TRUE(w->rriSeries.segments->Visible());
    // The temporary flags are not saved, and the buttons keep their states.
    EXPECT_EQ(CommonSettings[trend::shown::Source], 1);
    EXPECT_EQ(CommonSettings[trend::shown::Segmented], 0);
    EXPECT_TRUE(w->toolButton("sbTimeD")->isChecked());
    EXPECT_FALSE(w->toolButton("sbSeg")->isChecked());

    // One point per segment, at its centre; the mouse over the second one.
    const auto& segs = w->result().segment;
    ASSERT_GE(segs.size(), 2u);
    ASSERT_EQ(w->rriSeries.points->Count(), int(segs.size()));
    // Redraw before reading pixel positions, so they match the current layout.
    w->ChartTrend->Redraw();
    const std::vector<QPointF> at = w->ChartTrend->PointPixels(*w->rriSeries.points);
    // A plain move with no button pressed, sent straight to the chart, at the second segment's
    // point.
    QMouseEvent move(QEvent::MouseMove, at[1], w->ChartTrend->mapToGlobal(at[1]), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w->ChartTrend, &move);
    EXPECT_EQ(w->NearestPoint(), 1);
    // Segment numbers on screen are absolute and 1-based: with k0 = 0 the second point reads "2".
    const int64_t k = w->result().segments.k0 + 1;
    EXPECT_EQ(Text(w, "LabelNear"), QString::number(k + 1));
    EXPECT_EQ(Text(w, "LabelNear2"), QString::number(k + 1));
    EXPECT_EQ(Text(w, "LabelA"),
              QString::fromStdString(FormatFixed(segs[1][SeriesId::RRI].intercept, 3)));
    EXPECT_EQ(Text(w, "LabelS2"),
              QString::fromStdString(FormatFixed(segs[1][SeriesId::SBP].see, 3)));
    EXPECT_TRUE(w->findChild<QLabel*>("LabelA")->isVisibleTo(w));

    // Leaving the mode puts back the saved flags and buttons; sbZoomed stays off because nothing
    // is zoomed.
    Click(w->measurementButton());
    EXPECT_FALSE(w->Measuring());
    EXPECT_TRUE(w->rriSeries.source->Visible());
    EXPECT_FALSE(w->rriSeries.segments->Visible());
    EXPECT_EQ(w->rriSeries.points->Count(), 0);
    EXPECT_TRUE(w->toolButton("sbSaveAs")->isEnabled());
    EXPECT_FALSE(w->toolButton("sbZoomed")->isEnabled()); // not zoomed
    EXPECT_TRUE(w->toolButton("sbCel")->isEnabled());
    EXPECT_EQ(CommonSettings[trend::shown::Source], 1);
    EXPECT_EQ(CommonSettings[trend::shown::Segmented], 0);
}

TEST_F(TrendWindow, PagingHidesTheSegmentTrendsAndTheMeasurement)
{
    LoadFixture();
    CommonSettings[trend::shown::Segmented] = 1;
    PageInfo paging;
    paging.on = true;
    // Paging is published as the paging command would, with the points per page the program uses.
    paging.pointsPerPage = PagingPointsPerPage();
    paging.page = 1;
    PagingOn = true; // as the paging command sets it
    PublishRange(paging);
    ASSERT_TRUE(PagingOn);
    TTrendForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    // Segment trends and measurement are off while paging even though the Segmented setting is 1.
    EXPECT_FALSE(w->rriSeries.segments->Visible());
    EXPECT_FALSE(w->toolButton("sbSeg")->isEnabled());
    EXPECT_FALSE(w->measurementButton()->isEnabled());
    EXPECT_TRUE(w->toolButton("sbZoomed")->isEnabled());
    // No range row in the file when paging.
    const std::string text = SaveResults(w, "paging.txt");
    EXPECT_EQ(Lines(text)[12], "  ");
    EXPECT_EQ(Lines(text)[13].substr(0, 3), "  1");
}

TEST_F(TrendWindow, ResultsFileEqualsTheGoldenFilesAndTheReference)
{
    // The C locale gives '.' as the decimal separator, as the golden files use.
    DefaultLocale c(QLocale::c());
    LoadFixture();
    DecimalsExtended = 4;
    CommonSettings[common::DecimalsExtended] = 4;
    const std::vector<Beat> beats = BeatsOf(Fixture());
    for (bool zoomed : {false, true}) {
        SCOPED_TRACE(zoomed);
        if (zoomed) {
            // Zooms to 25..125.5 s for the second pass.
            ApplySetZoom(25, 125.5);
            PublishRange({});
        }
        TTrendForm* w = OpenWithButton();
        ASSERT_NE(w, nullptr);
        // DBP is chosen, so the file's second block is DBP, column 3 of the reference beats.
        Click(w->toolButton("sbD")); // DBP in the file
        const std::string name =
            zoomed ? "trend_fixture_zoomed.expected.txt" : "trend_fixture.expected.txt";
        const std::string text = SaveResults(w, name);
        // The save dialog offered the results filter and started in the results directory.
        ASSERT_EQ(tp.files.asked.back().second.filters,
                  QStringList{"Trend Analysis files (*.txt)"});
        EXPECT_EQ(tp.files.asked.back().second.initialDir.toStdString(), ResultsDir);
        EXPECT_TRUE(test::MatchesGoldenFile(text, test::TestDataDir() / "statistics" / name));

        // The values against the long-double fits.
        const std::vector<std::string> lines = Lines(text);
        const RangeBeats& rb = w->inputs().analysis.rangeBeats;
        // Segment length in seconds; it must match the fixture's setting, since the reference rows
        // are computed from it.
        const int L = 30;
        const SegmentGrid& g = w->result().segments;
        // The first eleven lines are the header; the whole-record row follows.
        size_t at = 11;
        for (int k : {0, 3}) { // RRI, then DBP
            SCOPED_TRACE(k);
            // Span rows start with the range's start and end, so the fit fields begin at column 2.
            ExpectFit(Numbers(lines[at++]), 2, Fit(beats, Span(0, beats.size() - 1), k), 4);
            if (zoomed) {
                EXPECT_EQ(lines[at++], "  ");
                ExpectFit(Numbers(lines[at++]), 2,
                          Fit(beats, Span(size_t(rb.first), size_t(rb.last)), k), 4);
            }
            // A blank line separates the span rows from the segment rows.
            EXPECT_EQ(lines[at++], "  ");
            for (int64_t i = 0; i < g.count; ++i) {
                const std::vector<double> row = Numbers(lines[at++]);
                const long seg = long(g.k0 + i);
                // Segment rows give the 1-based number, start and end, then the fit from column 3:
                // segment 1 reads 2, 30, 60.
                ASSERT_EQ(row[0], double(seg + 1));
                EXPECT_EQ(row[1], double(seg * L));
                EXPECT_EQ(row[2], double((seg + 1) * L));
                // Each segment's beats are taken by the same walk the window uses, up to the first
                // beat at or past its end.
                ExpectFit(row, 3, Fit(beats, SegmentWalk(beats, seg, L), k), 4);
            }
            at += 4; // two blanks, the series' name and a blank
        }
        // The final skip of four passes the end, so this shows the file ends right after the last
        // DBP row.
        EXPECT_EQ(at, lines.size() + 4);
        // The window is closed, so the next pass opens a new one that reads the zoom.
        Click(w->windowButton(0));
    }
}

TEST_F(TrendWindow, ReportsOnA4AndLetter)
{
    LoadFixture();
    DecimalsExtended = 3;
    ApplySetZoom(25, 125.5);
    PublishRange({});
    TTrendForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    const TrendResult& r = w->result();
    // Report format index, paper name and page height in points: 842 for A4, 792 for Letter.
    for (auto [format, paper, height] :
         {std::tuple{0, "A4", 842.0}, std::tuple{1, "Letter", 792.0}}) {
        ReportFormat = format;
        // sbprint prints the graphics and SpeedButton3 the statistics; the file name tells them
        // apart by the first letter.
        for (const char* which : {"sbprint", "SpeedButton3"}) {
            const std::string name = std::string("trend-") +
                                     (which[0] == 's' ? "graphics-" : "statistics-") + paper +
                                     ".pdf";
            SCOPED_TRACE(name);
            const QString pdf = QString::fromStdString((dir.path() / name).string());
            {
                // The inner block ends the printer object's life before the file is read back.
                PrinterToFile printer(pdf);
                Click(w->toolButton(which));
            }
            const test::PdfInfo info = test::ReadPdfInfo(pdf);
            EXPECT_EQ(info.pages, 1);
            EXPECT_NEAR(info.height, height, 1.0);
            const QString text = test::PdfText(pdf);
            for (const char* s :
                 {"Trend", "stat_fixture.VOR", "from", "Coef. A", "Coef. B", "SEE", "RRI", "SBP"})
                EXPECT_TRUE(text.contains(s)) << s;
            // A value counts as printed if its three-decimal text appears anywhere in the page's
            // text.
            auto has = [&](double v) {
                return text.contains(QString::fromStdString(FormatFixed(v, 3)));
            };
            if (which[0] == 's') {
                EXPECT_TRUE(text.contains("RR Interval (ms)"));
                EXPECT_TRUE(text.contains("SBP (mmHg)"));
                for (SeriesId s : {SeriesId::RRI, SeriesId::SBP}) {
                    EXPECT_TRUE(has(r.whole[s].intercept));
                    EXPECT_TRUE(has(r.whole[s].see));
                    EXPECT_TRUE(text.contains(
                        QString::fromStdString(TrendCoefficientTexts(r.range[s], 3)[1])));
                    EXPECT_TRUE(has(r.range[s].r2));
                }
                // The record's duration and the zoom's end of 125.5 s appear as the range limits.
                EXPECT_TRUE(has(TimeRange.RecordDuration));
                EXPECT_TRUE(has(125.5));
            } else {
                for (const auto& seg : r.segment)
                    for (SeriesId s : {SeriesId::RRI, SeriesId::SBP}) {
                        EXPECT_TRUE(has(seg[s].intercept));
                        EXPECT_TRUE(has(seg[s].see));
                    }
            }
            // If the variable is set, the report is also copied there as an example.
            if (const QByteArray keep = qgetenv("QEN_REPORT_EXAMPLE_DIR"); !keep.isEmpty())
                fs::copy_file(pdf.toStdString(), fs::path(keep.toStdString()) / name,
                              fs::copy_options::overwrite_existing);
        }
    }
}

TEST_F(TrendWindow, StatisticsReportContinuesOnFurtherPages)
{
    LoadFixture(2); // about 75 segments: two blocks of rows
    DecimalsExtended = 2;
    TTrendForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    const auto& segs = w->result().segment;
    // Enough segments that the statistics need more than one block of rows.
    ASSERT_GT(segs.size(), 60u);
    ReportFormat = 0;
    const QString pdf = QString::fromStdString((dir.path() / "long.pdf").string());
    {
        PrinterToFile printer(pdf);
        w->action("PrintTrendStatistics1")->trigger();
    }
    EXPECT_GT(test::ReadPdfInfo(pdf).pages, 1);
    const QString text = test::PdfText(pdf);
    // Every segment row of both blocks is printed: the last one of SBP too.
    const int64_t last = w->result().segments.k0 + w->result().segments.count;
    // Its row: number, start and end, with 2-s segments, so for last = 75 the row begins "75 148
    // 150".
    const QRegularExpression row(
        QStringLiteral("^\\s*%1\\s+%2\\s+%3\\s").arg(last).arg((last - 1) * 2).arg(last * 2),
        QRegularExpression::MultilineOption);
    // Once in the RRI block and once in the SBP block.
    EXPECT_EQ(text.count(row), 2);
    EXPECT_TRUE(text.contains(
        QString::fromStdString(FormatFixed(segs.back()[SeriesId::SBP].intercept, 2))));
}

TEST_F(TrendWindow, RecordingsWithMissingOrNoPressuresOpen)
{
    for (int every : {1, 3}) {
        SCOPED_TRACE(every);
        // every = 1 removes all pressures, every = 3 one in three.
        Load(WithoutPressures(every));
        TTrendForm* w = OpenWithButton();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(tp.prompts.shown.empty());
        // RRI is computed whatever the pressures are.
        EXPECT_NE(Text(w, "LabelAA"), "n/a");
        const std::string text = SaveResults(w, "missing.txt");
        const std::vector<std::string> lines = Lines(text);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "TREND ANALYSIS");
        // Complete: the SBP block has every segment row.
        const size_t segments = w->result().segment.size();
        // Header, whole row, blank, the RRI segment rows, two blanks, the name and a blank, the
        // whole row, a blank and the SBP segment rows.
        EXPECT_EQ(lines.size(), 11 + 1 + 1 + segments + 2 + 2 + 1 + 1 + segments);
        if (every == 1) {
            // Flat zero pressures: no R*R.
            EXPECT_EQ(Text(w, "LabelRR2"), "n/a");
            EXPECT_NE(lines.back().find("n/a"), std::string::npos);
        }
        // The reports are made too.
        const QString pdf = QString::fromStdString((dir.path() / "missing.pdf").string());
        {
            PrinterToFile printer(pdf);
            Click(w->toolButton("sbprint"));
        }
        // The graphics report still comes out on one page.
        EXPECT_EQ(test::ReadPdfInfo(pdf).pages, 1);
        Click(w->windowButton(0));
    }
}

// ---- The file's rows -----------------------------------------------------------

TEST(TrendResults, RowsHaveTheirFieldWidths)
{
    LineFit f;
    f.intercept = 812.5;
    f.slope = -0.0124;
    f.r2 = 0.25;
    f.see = 41.2;
    // Time columns take three decimals like the fit; the slope -0.0124 shows as -0.012.
    EXPECT_EQ(TrendSpanRow(0, 600, f, 14, 3),
              "     0.000   600.000       812.500        -0.012         0.250        41.200");
    // Segment index 0 prints as segment 1, with whole-second times 0 and 60.
    EXPECT_EQ(TrendSegmentRow(0, 60, f, 7, 14, 3),
              "  1      0        60       812.500        -0.012         0.250        41.200");
    // A slope too small for the decimals asked for gets those it needs to
    // show two significant digits; R*R keeps them.
    EXPECT_EQ(
        TrendSegmentRow(3, 60, f, 10, 16, 1),
        "  4       180       240           812.5          -0.012             0.2            41.2");
    // A not-computable value prints as n/a; the intercept is made wider than its column.
    f.see = NotComputable();
    f.intercept = 123456789.125;
    // Nothing is cut; n/a stands right-aligned.
    EXPECT_EQ(TrendSpanRow(0, 1, f, 14, 3).substr(20),
              " 123456789.125        -0.012         0.250           n/a");
}

// 22 hours rising by 226 ms: a slope of 0.0029 ms/s, which two decimals
// would show as 0.00, on screen and in the file.
TEST_F(TrendWindow, ASmallSlopeReadsAsWhatItIs)
{
    test::GeneratedRecording g;
    // 22 h is 79,200 s, so the slope is 226 / 79200, about 0.00285 ms/s.
    g.seconds = 22 * 3600;
    g.riseMs = 226;
    LoadText("holter.VOR", test::RecordingText(g));
    DecimalsExtended = 2;
    CommonSettings[common::DecimalsExtended] = 2;
    TTrendForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    const double slope = w->result().whole[SeriesId::RRI].slope;
    ASSERT_NEAR(slope, 226.0 / g.seconds, 0.0003);
    // The RRI panel's whole-record group; value[1] is the slope label.
    const std::string shown = w->labels[0][TTrendForm::WholeGroup].value[1]->text().toStdString();
    EXPECT_EQ(shown, FormatFixed(slope, 4)); // 0.0029
    const std::vector<std::string> lines = Lines(SaveResults(w, "rise.txt"));
    ASSERT_GT(lines.size(), 11u);
    // Columns 20..34 hold the intercept and 34..48 the slope.
    EXPECT_EQ(lines[11].substr(34, 14), PadLeft(FormatFixed(slope, 4), 14)) << lines[11];
    EXPECT_EQ(lines[11].substr(20, 14),
              PadLeft(FormatFixed(w->result().whole[SeriesId::RRI].intercept, 2), 14));
}

TEST(TrendResults, TheRangeLineUsesTheUsersSeparatorAndTheRowsAPoint)
{
    TrendResult r;
    r.whole[SeriesId::RRI].intercept = 12.5;
    TrendFileInfo info;
    info.fileName = "rec.VOR";
    info.rangeStart = 12.5;
    info.rangeEnd = 312.5;
    info.recordDuration = 600;
    info.segmentLength = 60;
    // The range line uses the user's separator; the rows keep a point.
    info.decimalSep = ',';
    info.selectedBP = 3;
    const std::vector<std::string> lines = Lines(TrendResultsText(r, info, 3));
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[1], "of rec.VOR from 12,5 to 312,5 s");
    EXPECT_EQ(lines[11].substr(20, 14), "        12.500");
    // Only the intercept is set, so the slope prints as n/a.
    EXPECT_EQ(lines[11].substr(34, 14), "           n/a");
    // DBP block, without a range row when not zoomed.
    EXPECT_EQ(lines[lines.size() - 4], "DBP");
}

using TrendWindowSmallScreen = test::SmallScreenWindowTest;

// 22 hours of RR intervals only, in 60-s segments: 1,320 segment marks.
TEST_F(TrendWindowSmallScreen, DenseSegmentMarksLeaveTheTraceInSight)
{
    test::GeneratedRecording g;
    g.seconds = 22 * 3600;
    g.pressures = false;
    // 60-s segments over 22 hours give 1,320 marks.
    LoadText("holter.VOR", test::RecordingText(g), 60);
    CommonSettings[trend::shown::Marks] = 1;
    CommonSettings[trend::shown::Source] = 1;
    auto* w = OpenWithButton<TTrendForm>(3);
    ASSERT_NE(w, nullptr);
    platform::Chart* c = w->ChartTrend;
    ASSERT_GT(c->VerticalLines(1).size(), 1300u);
    const QImage image = c->ToImage();
    const QRect plot = c->PlotRect();
    // Few enough lines to stand apart, lighter than a single one.
    EXPECT_LE(c->DrawnVerticalLines(1), plot.width() / 5);
    EXPECT_LT(c->VerticalLinesAlpha(1), 255);
    // The trace shows in most columns of the plot.
    EXPECT_GT(test::ColumnsShowing(image, plot, w->rriSeries.source->Color()),
              plot.width() * 3 / 4);
}

TEST_F(TrendWindowSmallScreen, TrendFileMenuNamesItsFourPrintCommands)
{
    LoadFixture();
    auto* w = OpenWithButton<TTrendForm>(3);
    ASSERT_NE(w, nullptr);
    QStringList items;
    // Only the items whose text contains "Print", in menu order.
    for (QAction* a : w->fileMenu()->actions())
        if (a->text().contains(QStringLiteral("Print")))
            items << a->text();
    EXPECT_EQ(items, (QStringList{"&Print Graphics", "Print Pre&view Graphics",
                                  "Print Trend Statistics", "Print Preview Trend Statistics"}));
}

} // namespace
} // namespace qen
