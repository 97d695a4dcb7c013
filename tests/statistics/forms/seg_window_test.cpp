// ctest-labels: segmented view-fixes window-fixes shape
// The Segmented statistics window used as a user uses it: opened with the
// main window's button and menu item, its per-segment values against an
// independent long-double computation, the measurement and t-test modes
// through the mouse and the toolbar, the results file against a golden
// file, both reports on A4 and Letter (read back with pdftotext), a
// 100-segment table report over several pages, and recordings with
// missing pressure readings.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrinter>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "base/FileIO.h"
#include "base/NumText.h"
#include "mainwindow/TMainForm.h"
#include "platform/Chart.h"
#include "platform/ChartEditor.h"
#include "platform/Registry.h"
#include "platform/ReportForm.h"
#include "platform/ReportOutput.h"
#include "platform/TestDoubles.h"
#include "recording/ExampleRecording.h"
#include "state/RangeSelection.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "statistics/SegResults.h"
#include "statistics/forms/TSegStatForm.h"
#include "support/ControlWalker.h"
#include "support/GoldenFile.h"
#include "support/PdfTools.h"
#include "support/Recordings.h"
#include "support/TestEnv.h"
#include "support/WindowTestFixture.h"
#include "window/ReportFrame.h"

namespace qen
{
namespace
{

namespace fs = std::filesystem;

// ---- Independent reference ---------------------------------------------------

struct Beat {
    // One reference beat holds its time in seconds from the first beat and five values in series
    // order RRI, SBP, MBP, DBP, PP, the order that k indexes in ReferenceSegments.
    double time, value[5];
};

// The recording text is read without any of the program's code: five numbers per line (time in ms,
// RRI, SBP, MBP, DBP), stopping at the first line that does not parse.
std::vector<Beat> BeatsOf(const fs::path& vor)
{
    std::ifstream in(vor);
    std::vector<Beat> beats;
    double t0 = 0, t, rri, sbp, mbp, dbp;
    // The first beat's time becomes t0, so beat times start at 0 s; for example, times of 1000 and
    // 1800 ms become 0 and 0.8 s.
    while (in >> t >> rri >> sbp >> mbp >> dbp) {
        if (beats.empty())
            t0 = t;
        // As the program keeps them: single precision.
        Beat b{};
        // Each value is computed in double and then narrowed to float, so the reference starts
        // from the same rounded inputs as the window.
        b.time = float((t - t0) / 1000.0);
        b.value[0] = float(rri);
        b.value[1] = float(sbp);
        b.value[2] = float(mbp);
        b.value[3] = float(dbp);
        // PP is the difference of the float-rounded pressures, rounded to float again, so it
        // matches float arithmetic rather than the exact difference of the text values.
        b.value[4] = float(float(sbp) - float(dbp));
        beats.push_back(b);
    }
    return beats;
}

// One segment's mean, SD and SE in long double; n is its beat count, from which the tests take df
// = n - 1 for the critical t.
struct RefSegment {
    long double mean, sd, se;
    size_t n;
};

// Segment j of L s from 0 holds the beats later than j*L up to and
// including the first beat at or after (j+1)*L.
std::vector<RefSegment> ReferenceSegments(const std::vector<Beat>& beats, int k, int L, int count)
{
    // Beats later than j*L are collected, and the walk stops after the first beat at or past
    // (j+1)*L. With L = 25 and beats at 24.6 and 25.3 s, segment 0 ends with 25.3, and segment 1
    // also starts with 25.3 because 25.3 > 25. A beat exactly at 25.0 would close segment 0 and
    // not enter segment 1.
    std::vector<RefSegment> out;
    for (int j = 0; j < count; ++j) {
        std::vector<long double> v;
        for (const Beat& b : beats) {
            if (b.time > double(j) * L)
                v.push_back(b.value[k]);
            if (b.time >= double(j + 1) * L)
                break;
        }
        // Each segment needs at least two beats: with none the mean divides by zero, and with one
        // the SD does.
        long double m = 0, sq = 0;
        for (long double x : v)
            m += x;
        m /= v.size();
        for (long double x : v)
            sq += (x - m) * (x - m);
        // The sample SD divides by n - 1, and the SE is SD / sqrt(n).
        const long double sd = std::sqrt(sq / (v.size() - 1));
        out.push_back({m, sd, sd / std::sqrt((long double)v.size()), v.size()});
    }
    return out;
}

// The sample SD of any list, in long double and divided by n - 1; like the segment reference, it
// needs at least two values.
long double SDOf(const std::vector<long double>& v)
{
    long double m = 0, sq = 0;
    for (long double x : v)
        m += x;
    m /= v.size();
    for (long double x : v)
        sq += (x - m) * (x - m);
    return std::sqrt(sq / (v.size() - 1));
}

// Welch's t from the raw values of two groups.
long double WelchOfSamples(const std::vector<long double>& a, const std::vector<long double>& b)
{
    // Welch's t is the difference of the means over sqrt(sa²/na + sb²/nb); no degrees of freedom
    // are needed, because only t itself is compared.
    auto mean = [](const std::vector<long double>& v) {
        long double s = 0;
        for (long double x : v)
            s += x;
        return s / v.size();
    };
    const long double sa = SDOf(a), sb = SDOf(b);
    return (mean(a) - mean(b)) / std::sqrt(sa * sa / a.size() + sb * sb / b.size());
}

// Two-sided Student t (95 %, 99 %) of the standard tables, df 20..40.
std::pair<double, double> StudentTOf(size_t df)
{
    // The row for df is at index df - 20, so df 20 gives 2.086 and 2.845.
    static const double t95[] = {2.086, 2.080, 2.074, 2.069, 2.064, 2.060, 2.056,
                                 2.052, 2.048, 2.045, 2.042, 2.040, 2.037, 2.035,
                                 2.032, 2.030, 2.028, 2.026, 2.024, 2.023, 2.021};
    static const double t99[] = {2.845, 2.831, 2.819, 2.807, 2.797, 2.787, 2.779,
                                 2.771, 2.763, 2.756, 2.750, 2.744, 2.738, 2.733,
                                 2.728, 2.724, 2.719, 2.715, 2.712, 2.708, 2.704};
    // Outside the table a NaN pair is returned, so any EXPECT_NEAR against it fails instead of
    // quietly using a wrong value.
    if (df < 20 || df > 40)
        return {NAN, NAN};
    return {t95[df - 20], t99[df - 20]};
}

// ---- Fixture -------------------------------------------------------------------

using test::PdfText;
using test::PrinterToFile;

class SegWindow : public test::WindowTest
{
  protected:
    // Every window test starts from the shared statistics fixture recording.
    fs::path Fixture() const { return test::StatFixtureFile(); }
    // The default segment length of 25 s is the length that the reference checks and the
    // hard-coded centre times (12.5 + 25 i) assume.
    void Load(const fs::path& source, int segmentLength = 25)
    {
        WindowTest::Load(source, segmentLength);
    }
    // The fixture with the pressures of some beats (or all) set to 0.
    fs::path WithoutPressures(const char* name, double from, double to)
    {
        // The fixture is copied line by line with CRLF endings. Beats whose time from the first
        // beat lies in [from, to] get all three pressures set to 0, while times and RRI are kept;
        // from -1 and to 1e9 clear every beat.
        std::ifstream in(Fixture());
        std::ostringstream out;
        // With the default 6 significant digits, a time such as 1234567 ms would print as
        // 1.23457e+06 and change the beat times; 10 digits keep them as read.
        out.precision(10);
        double t, rri, sbp, mbp, dbp, t0 = -1;
        while (in >> t >> rri >> sbp >> mbp >> dbp) {
            // The -1 marker for no first beat yet assumes the recording's times are not negative.
            if (t0 < 0)
                t0 = t;
            const double s = (t - t0) / 1000.0;
            if (s >= from && s <= to)
                sbp = mbp = dbp = 0;
            out << t << ' ' << rri << ' ' << sbp << ' ' << mbp << ' ' << dbp << "\r\n";
        }
        const fs::path file = dir.path() / name;
        // The new file goes into the fixture's temporary folder, which Load then reads like any
        // recording.
        EXPECT_TRUE(WriteFileAtomic(file.string(), out.str()).ok);
        return file;
    }

    TSegStatForm* Current() { return WindowTest::Current<TSegStatForm>(); }
    TSegStatForm* Open()
    {
        // The main window's button 2 must already be enabled, which it is only once a recording is
        // loaded, as the first window test shows.
        EXPECT_TRUE(form->windowButton(2)->isEnabled());
        TSegStatForm* w = OpenWithButton<TSegStatForm>(2);
        // Processing pending events lets the new window finish laying out and drawing before the
        // test reads chart pixels.
        if (w)
            QApplication::processEvents();
        return w;
    }
    // The mouse over segment i of a chart, then a click there.
    static QPoint PointOf(TSegStatForm* w, int i)
    {
        // The points series holds one entry per segment only while measurement or t-test mode is
        // on (it is empty after leaving), so PointOf needs a mode active, and at() throws for an
        // index past the last segment.
        const std::vector<QPointF> at = w->ChartEBars->PointPixels(*w->rriSeries.points);
        return at.at(size_t(i)).toPoint();
    }
    static void Pick(TSegStatForm* w, platform::Chart* chart, int i, Qt::MouseButton button)
    {
        // Moving the mouse before clicking lets the window settle the nearest segment from the
        // move, so the click picks that segment.
        const QPoint p = PointOf(w, i);
        QTest::mouseMove(chart, p);
        QTest::mouseClick(chart, button, {}, p);
    }
    // The results are saved through the fixture's save path, and the written text is returned for
    // the checks.
    std::string Save(TSegStatForm* w, const char* name) { return SaveResults(w, name); }
};

} // namespace

// ---- The plain computation ------------------------------------------------------

TEST(SegmentedComputation, WelchTAgainstTheRawSamples)
{
    // Worked example: a has mean 806.25 and SD 12.5, and b has mean 765 and SD 5, so t = 41.25 /
    // sqrt(156.25/4 + 25/3) = 41.25 / 6.8845 ≈ 5.991753.
    const std::vector<long double> a{810, 820, 790, 805}, b{760, 770, 765};
    const long double ref = WelchOfSamples(a, b);
    EXPECT_NEAR(double(ref), 5.991753, 5e-7);
    // WelchT takes means and standard errors, so each group is reduced to SD / sqrt(n): 12.5 / 2 =
    // 6.25 for a and 5 / sqrt(3) ≈ 2.887 for b.
    auto meanSe = [](const std::vector<long double>& v) {
        long double m = 0;
        for (long double x : v)
            m += x;
        m /= v.size();
        return std::pair{double(m), double(SDOf(v) / std::sqrt((long double)v.size()))};
    };
    const auto [ma, sa] = meanSe(a);
    const auto [mb, sb] = meanSe(b);
    EXPECT_NEAR(WelchT(ma, sa, mb, sb), double(ref), 1e-12);
    // Swapping the two groups only flips the sign of t.
    EXPECT_NEAR(WelchT(mb, sb, ma, sa), -double(ref), 1e-12);
    EXPECT_EQ(FormatFixed(WelchT(ma, sa, mb, sb), 6), "5.991753");

    // The same segment twice gives 0; a zero or missing denominator n/a.
    struct Case {
        double ma, sa, mb, sb;
        const char* text;
    };
    // Equal segments give 0; two zero SEs or any NaN give n/a; and 800 against 790 with SEs 3 and
    // 4 gives 10 / sqrt(9 + 16) = 2.
    for (const Case c : {Case{800, 3, 800, 3, "0.000000"}, Case{800, 0, 790, 0, "n/a"},
                         Case{800, NAN, 790, 2, "n/a"}, Case{NAN, 1, 790, 2, "n/a"},
                         Case{800, 3, 790, 4, "2.000000"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatFixed(WelchT(c.ma, c.sa, c.mb, c.sb), 6), c.text);
    }
    SegmentSeries s;
    s.mean = {810, 765};
    s.se = {3, 4};
    // SegmentTValue reads the means and SEs at the two indices: (810 - 765) / sqrt(9 + 16) = 9.
    // Index 2 past the end and index -1 both give NaN rather than reading out of range.
    EXPECT_NEAR(SegmentTValue(s, 0, 1), 45.0 / 5.0, 1e-12);
    EXPECT_TRUE(std::isnan(SegmentTValue(s, 0, 2)));
    EXPECT_TRUE(std::isnan(SegmentTValue(s, -1, 1)));
}

TEST(SegmentedComputation, AxisScalesNeverHaveAZeroStep)
{
    // Flat, reversed, NaN and infinite ranges must each still give max > min and a positive
    // increment equal to the span divided by the divisions.
    struct Case {
        double min, max;
        int divisions;
    };
    for (const Case c : {Case{0, 0, 5}, Case{120, 120, 5}, Case{-3, -3, 10}, Case{10, 5, 5},
                         Case{NAN, 4, 5}, Case{0, INFINITY, 5}, Case{500, 1200, 5}}) {
        SCOPED_TRACE(std::to_string(c.min) + " " + std::to_string(c.max));
        const AxisScale a = FixedAxisScale(c.min, c.max, c.divisions);
        EXPECT_GT(a.max, a.min);
        EXPECT_GT(a.increment, 0);
        EXPECT_NEAR(a.increment, (a.max - a.min) / c.divisions, 1e-12);
    }
    // A valid range such as 500..1200 is kept exactly as given.
    EXPECT_EQ(FixedAxisScale(500, 1200, 5).min, 500);
    EXPECT_EQ(FixedAxisScale(500, 1200, 5).max, 1200);
}

TEST(SegmentedComputation, TableLinesAndRows)
{
    // The second segment is NaN throughout, so its row shows how missing values print.
    SegmentSeries s;
    s.mean = {812.3456, NAN};
    s.sd = {20.5, NAN};
    s.se = {4.1, NAN};
    s.ci95 = {8.2, NAN};
    s.ci99 = {11.0, NAN};
    // With this grid, row 1 is centred at 62.500 and row 2 at 87.500, 25 s apart.
    SegmentGrid grid{2, 2, 25};
    // Row 1 prints its values with 2 decimals (812.3456 becomes 812.35) and its time with 3; row 2
    // prints n/a in each of its five value columns.
    EXPECT_EQ(SegmentRowText(s, grid, 0, 2, 10, 12),
              "  1    62.500      812.35       20.50        4.10        8.20       11.00");
    EXPECT_EQ(SegmentRowText(s, grid, 1, 0, 12, 14),
              "  2      87.500" + std::string(11, ' ') + "n/a" + std::string(11, ' ') + "n/a" +
                  std::string(11, ' ') + "n/a" + std::string(11, ' ') + "n/a" +
                  std::string(11, ' ') + "n/a");
    SegmentedContent c;
    c.grid = grid;
    c.bpName = "MBP";
    c.rri = {&s, {}};
    c.bp = {&s, {}};
    const std::vector<std::string> lines = SegmentTableLines(c);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "RRI");
    EXPECT_EQ(lines[4], " ");
    EXPECT_EQ(lines[6], "MBP");
    EXPECT_EQ(lines[9].substr(0, 3), "  2");
}

// ---- The window -------------------------------------------------------------------

TEST_F(SegWindow, OpensFromTheButtonAndMenuItemWithTheEnginesSegments)
{
    // Before any recording is loaded, the main window's button for this window is disabled.
    EXPECT_FALSE(form->windowButton(2)->isEnabled());
    Load(Fixture());
    ASSERT_TRUE(form->action("StatGraph1")->isEnabled());
    DecimalsExtended = 3;
    CommonSettings[common::DecimalsExtended] = 3;
    TSegStatForm* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Segmented Statistics");
    // The window opens maximised in the MDI area and checks its own button 2.
    EXPECT_TRUE(form->mdiArea()->subWindowList()[0]->isMaximized());
    EXPECT_TRUE(w->windowButton(2)->isChecked());

    const int L = 25;
    // The segment count is the recording duration rounded to whole seconds, divided by 25 with the
    // partial tail dropped; for example, 312 s gives 12 segments.
    const int count = int(std::nearbyint(TimeRange.RecordDuration)) / L;
    ASSERT_EQ(w->SegmentCount(), count);
    const std::vector<Beat> beats = BeatsOf(Fixture());
    for (int k = 0; k < 5; ++k) {
        const auto ref = ReferenceSegments(beats, k, L, count);
        const SegmentSeries& s = w->segments().series[SeriesId(k)];
        std::vector<long double> means, sds;
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(std::to_string(k) + " segment " + std::to_string(i));
            // The critical values come from df = n - 1; a segment with fewer than 21 or more than
            // 41 beats gives NaN and fails the CI checks.
            const auto [t95, t99] = StudentTOf(ref[size_t(i)].n - 1);
            EXPECT_NEAR(s.mean[size_t(i)], double(ref[size_t(i)].mean), 1e-9);
            EXPECT_NEAR(s.sd[size_t(i)], double(ref[size_t(i)].sd), 1e-9);
            EXPECT_NEAR(s.se[size_t(i)], double(ref[size_t(i)].se), 1e-9);
            // The tables' critical values have three decimals.
            EXPECT_NEAR(s.ci95[size_t(i)], t95 * double(ref[size_t(i)].se),
                        1e-3 * t95 * double(ref[size_t(i)].se));
            EXPECT_NEAR(s.ci99[size_t(i)], t99 * double(ref[size_t(i)].se),
                        1e-3 * t99 * double(ref[size_t(i)].se));
            means.push_back(ref[size_t(i)].mean);
            sds.push_back(ref[size_t(i)].sd);
        }
        // SDANN is the SD of the segment means, and the SDNN index is the mean of the segment SDs,
        // computed here for each of the five series.
        long double index = 0;
        for (long double x : sds)
            index += x;
        const SegmentIndices& idx = w->segments().indices[SeriesId(k)];
        EXPECT_NEAR(idx.sdann, double(SDOf(means)), 1e-9) << k;
        EXPECT_NEAR(idx.sdnnIndex, double(index / sds.size()), 1e-9) << k;
    }
    // The side panels show them with the extended decimals.
    const SegmentIndices& rri = w->segments().indices[SeriesId::RRI];
    // The side panel shows the count and the two RRI indices with the 3 extended decimals set
    // above.
    EXPECT_EQ(w->left.count->text(), QString::number(count));
    EXPECT_EQ(w->left.sdann->text(), QString::fromStdString(FormatFixed(rri.sdann, 3)));
    EXPECT_EQ(w->left.sdnnIndex->text(), QString::fromStdString(FormatFixed(rri.sdnnIndex, 3)));
    EXPECT_EQ(w->right.heading->text(), "SBP");
    EXPECT_EQ(w->Chart2->AxisTitle(platform::ChartAxisId::Left), "SBP (mmHg)");
    // The curves: one point per segment at its centre; the source is the
    // whole resampled record.
    EXPECT_EQ(w->rriSeries.mean->Count(), count);
    // Segment i is centred at 12.5 + 25 i, so point 1 lies at 37.5 s.
    EXPECT_DOUBLE_EQ(w->rriSeries.mean->XValue(1), 37.5);
    // The source curve holds every resampled point, not one point per segment.
    EXPECT_EQ(w->rriSeries.source->Count(), Resampled.ResCount);

    // Back to the time domain, then through the menu item.
    Click(w->windowButton(0));
    // Button 0 hands back to the time domain and closes this window. The menu item then reopens
    // it, and Close1 closes it again, all without a prompt.
    EXPECT_EQ(OpenWindows(), 0);
    form->action("StatGraph1")->trigger();
    ASSERT_NE(Current(), nullptr);
    Current()->action("Close1")->trigger();
    EXPECT_EQ(OpenWindows(), 0);
    EXPECT_TRUE(tp.prompts.shown.empty());
}

TEST_F(SegWindow, ShowTogglesAxesAndSettings)
{
    Load(Fixture());
    // All six show flags are switched on, with auto scale off, so every curve and the fixed axes
    // are in play.
    for (const CommonSlot* s :
         {&segmented::ShowMeanSD, &segmented::ShowMeanPlusSD, &segmented::ShowMean,
          &segmented::ShowSD, &segmented::ShowSource, &segmented::ShowSegmentMarks})
        CommonSettings[*s] = 1;
    CommonSettings[common::SegmentedAutoScale] = 0;
    // A flat blood-pressure axis: a fixed axis of no span still gets ticks.
    CommonSettings[common::BPAxisAutomatic] = 0;
    // With the minimum equal to the maximum, the fixed BP axis has no span, yet it must still get
    // a maximum above its minimum and a positive step.
    BPScaleMin = BPScaleMax = 100;
    TSegStatForm* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_GT(w->Chart2->AxisMaximum(platform::ChartAxisId::Left),
              w->Chart2->AxisMinimum(platform::ChartAxisId::Left));
    EXPECT_GT(w->Chart2->AxisIncrement(platform::ChartAxisId::Left), 0);

    // A button and its menu item toggle the same flag, which is kept.
    EXPECT_TRUE(w->rriSeries.mean->Visible());
    // The Mean button hides the mean curve on both charts, unchecks its menu item and stores 0;
    // the Line1 item then reverses all three.
    Click(w->showButtons[TSegStatForm::Mean]);
    EXPECT_FALSE(w->rriSeries.mean->Visible());
    EXPECT_FALSE(w->bpSeries.mean->Visible());
    EXPECT_FALSE(w->showItems[TSegStatForm::Mean]->isChecked());
    EXPECT_EQ(CommonSettings[segmented::ShowMean], 0);
    w->action("Line1")->trigger();
    EXPECT_TRUE(w->rriSeries.mean->Visible());
    EXPECT_TRUE(w->showButtons[TSegStatForm::Mean]->isChecked());
    EXPECT_EQ(CommonSettings[segmented::ShowMean], 1);
    // TimeSegments1 toggles the vertical segment lines, so two triggers bring them back.
    w->action("TimeSegments1")->trigger();
    EXPECT_TRUE(w->ChartEBars->VerticalLines(1).empty());
    w->action("TimeSegments1")->trigger();
    EXPECT_FALSE(w->ChartEBars->VerticalLines(1).empty());
    // The Grid1 state is stored in the current desktop's profile rather than in the common
    // settings.
    const bool grid = w->ChartEBars->GridVisible(platform::ChartAxisId::Left);
    w->action("Grid1")->trigger();
    EXPECT_NE(w->ChartEBars->GridVisible(platform::ChartAxisId::Left), grid);
    EXPECT_EQ(DesktopSettings[CurrentDesktop][segmented::GridShown], grid ? 0 : 1);

    // Y auto scale: the axis spans the curves shown.
    Click(w->CheckSGAuto);
    EXPECT_EQ(CommonSettings[common::SegmentedAutoScale], 1);
    const double top = w->ChartEBars->AxisMaximum(platform::ChartAxisId::Left);
    double highest = 0;
    for (int i = 0; i < Resampled.ResCount; ++i)
        highest = std::max(highest, double(Resampled.ResRRI[size_t(i)]));
    EXPECT_GE(top, highest);
    Click(w->showButtons[TSegStatForm::Source]);
    EXPECT_LT(w->ChartEBars->AxisMaximum(platform::ChartAxisId::Left), top);

    // The blood-pressure buttons rebuild the lower chart.
    Click(w->bpButton(4));
    EXPECT_EQ(w->right.heading->text(), "PP");
    EXPECT_EQ(w->Chart2->AxisTitle(platform::ChartAxisId::Left), "PP (mmHg)");
    EXPECT_DOUBLE_EQ(w->bpSeries.mean->YValue(0), w->segments().series[SeriesId::PP].mean[0]);
}

TEST_F(SegWindow, MeasurementModeReadsOutTheNearestSegment)
{
    Load(Fixture());
    CommonSettings[segmented::ShowSource] = 1;
    DecimalsExtended = 2;
    CommonSettings[common::DecimalsExtended] = 2;
    TSegStatForm* w = Open();
    ASSERT_NE(w, nullptr);
    // Before measurement mode, the read-out values are hidden and their captions disabled.
    EXPECT_FALSE(w->left.readValues[0]->isVisible());
    EXPECT_FALSE(w->left.readCaptions[0]->isEnabled());
    // Measurement mode hides the source curve without changing the stored flag. It disables the
    // t-test, the show buttons and SpeedButton3, keeps the auto-scale box usable, shows the
    // read-outs and fills the points series with one entry per segment.
    Click(w->measurementButton());
    ASSERT_TRUE(w->Measuring());
    EXPECT_FALSE(w->ShowFlagOn(TSegStatForm::Source)); // hidden while measuring
    EXPECT_FALSE(w->rriSeries.source->Visible());
    EXPECT_FALSE(w->sbtTest->isEnabled());
    EXPECT_FALSE(w->showButtons[0]->isEnabled());
    EXPECT_FALSE(w->toolButton("SpeedButton3")->isEnabled());
    EXPECT_TRUE(w->CheckSGAuto->isEnabled());
    EXPECT_TRUE(w->left.readValues[0]->isVisible());
    EXPECT_EQ(w->rriSeries.points->Count(), w->SegmentCount());

    // Over the BP chart the RRI chart's nearest segment is read out.
    QTest::mouseMove(w->Chart2, PointOf(w, 2) + QPoint(0, 3));
    EXPECT_EQ(w->NearestPoint(), 2);
    const SegmentSeries& rri = w->segments().series[SeriesId::RRI];
    const SegmentSeries& sbp = w->segments().series[SeriesId::SBP];
    // The read-outs number segments from 1 and give the centre time with 3 decimals: index 2 shows
    // "3" and 12.5 + 25·2 = 62.500.
    EXPECT_EQ(w->left.readValues[0]->text(), "3");
    EXPECT_EQ(w->left.readValues[1]->text(), "62.500");
    // The mean, SE and 99 % interval are shown with the 2 extended decimals set above.
    EXPECT_EQ(w->left.readValues[2]->text(), QString::fromStdString(FormatFixed(rri.mean[2], 2)));
    EXPECT_EQ(w->left.readValues[4]->text(), QString::fromStdString(FormatFixed(rri.se[2], 2)));
    EXPECT_EQ(w->right.readValues[6]->text(), QString::fromStdString(FormatFixed(sbp.ci99[2], 2)));
    // Toggling the auto scale keeps the mode working.
    Click(w->CheckSGAuto);
    // After the auto-scale redraw, moving over segment 0 still updates the read-outs, and the
    // right panel shows "1".
    QTest::mouseMove(w->ChartEBars, PointOf(w, 0));
    EXPECT_EQ(w->NearestPoint(), 0);
    EXPECT_EQ(w->right.readValues[0]->text(), "1");

    // Leaving the window during the mode keeps the user's source flag.
    EXPECT_EQ(CommonSettings[segmented::ShowSource], 1);
    // Leaving the mode shows the source again from the stored flag, empties the points series,
    // resets the nearest segment to -1 and enables the t-test again.
    Click(w->measurementButton());
    EXPECT_TRUE(w->ShowFlagOn(TSegStatForm::Source));
    EXPECT_TRUE(w->rriSeries.source->Visible());
    EXPECT_EQ(w->rriSeries.points->Count(), 0);
    EXPECT_EQ(w->NearestPoint(), -1);
    EXPECT_TRUE(w->sbtTest->isEnabled());
}

TEST_F(SegWindow, TTestOfTwoPickedSegments)
{
    Load(Fixture());
    TSegStatForm* w = Open();
    ASSERT_NE(w, nullptr);
    // t-test mode shows Panel13 and disables the measurement button and window button 0; sbtTest
    // stays enabled as the way out.
    Click(w->sbtTest);
    ASSERT_TRUE(w->TTestMode());
    EXPECT_TRUE(w->Panel13->isVisible());
    EXPECT_FALSE(w->measurementButton()->isEnabled());
    EXPECT_FALSE(w->windowButton(0)->isEnabled());
    EXPECT_TRUE(w->sbtTest->isEnabled());

    // Group 2 first, then group 1: the test is made on the completing click.
    Pick(w, w->ChartEBars, 3, Qt::RightButton);
    EXPECT_FALSE(TwoSegmentTest.TestDone);
    EXPECT_EQ(w->Labelnearest2->text(), "4");
    EXPECT_EQ(w->Labeltime2->text(), "87.500");
    // A redraw while picking keeps the group picked.
    Click(w->CheckSGAuto);
    // The auto-scale redraw kept segment 3 as group 2.
    EXPECT_EQ(TwoSegmentTest.TestIndex2, 3);
    // A left click on the BP chart picks group 1 at segment 0, and that completing click runs the
    // test.
    Pick(w, w->Chart2, 0, Qt::LeftButton);
    ASSERT_TRUE(TwoSegmentTest.TestDone);

    const std::vector<Beat> beats = BeatsOf(Fixture());
    const int count = w->SegmentCount();
    const auto rri = ReferenceSegments(beats, 0, 25, count);
    const auto sbp = ReferenceSegments(beats, 1, 25, count);
    // t is group 1 minus group 2 over sqrt(se1² + se2²), the WelchT formula applied to segments 0
    // and 3.
    auto welch = [](const RefSegment& a, const RefSegment& b) {
        return double((a.mean - b.mean) / std::sqrt(a.se * a.se + b.se * b.se));
    };
    EXPECT_NEAR(TwoSegmentTest.TestTValueRRI, welch(rri[0], rri[3]), 1e-9);
    EXPECT_NEAR(TwoSegmentTest.TestTValueBP, welch(sbp[0], sbp[3]), 1e-9);
    // The RRI t is shown with 6 decimals, and only the RRI chart shows the groups while picking is
    // in progress.
    EXPECT_EQ(w->LabelTTest->text(),
              QString::fromStdString(FormatFixed(TwoSegmentTest.TestTValueRRI, 6)));
    EXPECT_TRUE(w->LabelTTest->isEnabled());
    EXPECT_TRUE(w->rriSeries.groups[0]->visible());
    EXPECT_FALSE(w->bpSeries.groups[0]->visible()); // only the RRI chart while picking

    // Leaving shows the test on both charts and in the side panels.
    Click(w->sbtTest);
    // Leaving the mode keeps the test, marks group 2 on the BP chart at its centre of 87.5 s, and
    // shows t in both side panels.
    EXPECT_FALSE(w->TTestMode());
    EXPECT_TRUE(TwoSegmentTest.TestDone);
    EXPECT_TRUE(w->bpSeries.groups[1]->visible());
    EXPECT_DOUBLE_EQ(w->bpSeries.groups[1]->position->coords().x(), 87.5);
    EXPECT_TRUE(w->left.t->isVisible());
    EXPECT_EQ(w->right.t->text(),
              QString::fromStdString(FormatFixed(TwoSegmentTest.TestTValueBP, 6)));
    // The results file gives the RRI t with 6 decimals and the groups numbered from 1, with each
    // line ending in CRLF.
    const std::string text = Save(w, "ttest.txt");
    EXPECT_NE(text.find("  T value  RRI    = " + FormatFixed(TwoSegmentTest.TestTValueRRI, 6) +
                        "\r\n  Group 1         = 1\r\n  Group 2         = 4\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("  T value  SBP    = "), std::string::npos);

    // Entering and leaving again without a new test brings it back.
    Click(w->sbtTest);
    // Entering the mode again clears TestDone, and leaving without a new pick restores it;
    // choosing another BP series clears it for good, even after switching back to SBP.
    EXPECT_FALSE(TwoSegmentTest.TestDone);
    Click(w->sbtTest);
    EXPECT_TRUE(TwoSegmentTest.TestDone);
    // Another blood-pressure series discards it for good.
    Click(w->bpButton(3));
    EXPECT_FALSE(TwoSegmentTest.TestDone);
    EXPECT_FALSE(w->rriSeries.groups[0]->visible());
    Click(w->bpButton(1));
    EXPECT_FALSE(TwoSegmentTest.TestDone);
    EXPECT_NE(Save(w, "discarded.txt").find("t-test was not performed"), std::string::npos);
}

TEST_F(SegWindow, AKeptTestReturnsOnlyForTheSameRecordingAndRange)
{
    Load(Fixture());
    TSegStatForm* w = Open();
    ASSERT_NE(w, nullptr);
    Click(w->sbtTest);
    Pick(w, w->ChartEBars, 1, Qt::LeftButton);
    Pick(w, w->ChartEBars, 2, Qt::RightButton);
    Click(w->sbtTest);
    ASSERT_TRUE(TwoSegmentTest.TestDone);
    // The window's own close keeps the test, which shows again.
    form->mdiArea()->subWindowList()[0]->close();
    EXPECT_EQ(OpenWindows(), 0);
    form->action("StatGraph1")->trigger();
    w = Current();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(TwoSegmentTest.TestDone);
    EXPECT_TRUE(w->rriSeries.groups[0]->visible());

    // Closed again, and opened on another range: the test is not shown.
    form->mdiArea()->subWindowList()[0]->close();
    EXPECT_EQ(OpenWindows(), 0);
    // Zooming to 25..150 s and publishing that range makes the reopened window drop the kept test,
    // and its results say no test was done.
    ApplySetZoom(25.0, 150.0);
    PublishRange({});
    form->action("StatGraph1")->trigger();
    w = Current();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(TwoSegmentTest.TestDone);
    EXPECT_FALSE(w->rriSeries.groups[0]->visible());
    EXPECT_NE(Save(w, "other.txt").find("t-test was not performed"), std::string::npos);

    // A hand-over always ends the test.
    TwoSegmentTest.TestDone = true;
    Click(w->windowButton(1));
    EXPECT_FALSE(TwoSegmentTest.TestDone);
}

TEST_F(SegWindow, ResultsFileEqualsTheGoldenFileAndTheReference)
{
    Load(Fixture());
    DecimalsExtended = 4;
    CommonSettings[common::DecimalsExtended] = 4;
    // With 4 decimals and SelectedBP 4, the file's blood-pressure block is PP.
    CommonSettings[common::SelectedBP] = 4;
    TSegStatForm* w = Open();
    ASSERT_NE(w, nullptr);
    const std::string text = Save(w, "results.txt");
    // Exactly one save dialog is asked for, with this window's filter and ResultsDir as the start
    // folder.
    ASSERT_EQ(tp.files.asked.size(), 1u);
    EXPECT_EQ(tp.files.asked[0].second.filters, QStringList{"Segmented Statistics files (*.txt)"});
    EXPECT_EQ(tp.files.asked[0].second.initialDir.toStdString(), ResultsDir);

    EXPECT_TRUE(test::MatchesGoldenFile(text, test::TestDataDir() / "statistics" /
                                                  "seg_fixture.expected.txt"));

    // Every segment row against the reference.
    const std::vector<Beat> beats = BeatsOf(Fixture());
    const int count = w->SegmentCount();
    std::istringstream lines(text);
    std::string line;
    std::vector<std::vector<double>> rows;
    // Only segment rows have exactly seven numbers: number, centre, mean, SD, SE, 95 % and 99 %
    // interval. Headings and index lines have fewer, so they are skipped.
    while (std::getline(lines, line)) {
        std::istringstream values(line);
        std::vector<double> v;
        double x;
        while (values >> x)
            v.push_back(x);
        if (v.size() == 7)
            rows.push_back(v);
    }
    // The RRI rows come first and the PP rows after them, count of each.
    ASSERT_EQ(rows.size(), size_t(2 * count));
    // At 4 decimals a printed value is within 0.00005 of the true one; the relative 1e-9 widens
    // this so a value exactly on a rounding boundary still passes.
    const double half = 0.5e-4 * (1 + 1e-9);
    // k 0 (RRI) starts at row 0, and k 4 (PP) starts at row count.
    for (auto [k, first] : {std::pair{0, 0}, std::pair{4, count}}) {
        const auto ref = ReferenceSegments(beats, k, 25, count);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(std::to_string(k) + " " + std::to_string(i));
            const std::vector<double>& r = rows[size_t(first + i)];
            const auto [t95, t99] = StudentTOf(ref[size_t(i)].n - 1);
            EXPECT_EQ(r[0], i + 1);
            // The second column is the segment centre, 12.5 + 25 i.
            EXPECT_DOUBLE_EQ(r[1], 12.5 + 25 * i);
            EXPECT_NEAR(r[2], double(ref[size_t(i)].mean), half);
            EXPECT_NEAR(r[3], double(ref[size_t(i)].sd), half);
            EXPECT_NEAR(r[4], double(ref[size_t(i)].se), half);
            // The intervals also allow 1e-3 relative error, because the table's critical t values
            // have three decimals.
            EXPECT_NEAR(r[5], t95 * double(ref[size_t(i)].se), half + 1e-3 * r[5]);
            EXPECT_NEAR(r[6], t99 * double(ref[size_t(i)].se), half + 1e-3 * r[6]);
        }
    }
    // The PP block starts with its name, a line of two spaces and then the SDANN line.
    EXPECT_NE(text.find("\r\nPP\r\n  \r\n  SDANN           = "), std::string::npos);
    // Without a test: once in the RRI block and once in the PP block.
    size_t notPerformed = 0;
    // The phrase cannot overlap itself, so searching again from at + 1 counts each occurrence
    // once.
    for (size_t at = text.find("t-test was not performed"); at != std::string::npos;
         at = text.find("t-test was not performed", at + 1))
        ++notPerformed;
    EXPECT_EQ(notPerformed, 2u);
}

TEST_F(SegWindow, BothReportsOnA4AndLetter)
{
    Load(Fixture());
    DecimalsExtended = 3;
    CommonSettings[common::DecimalsExtended] = 3;
    TSegStatForm* w = Open();
    ASSERT_NE(w, nullptr);
    const SegmentSeries& rri = w->segments().series[SeriesId::RRI];
    const SegmentIndices& idx = w->segments().indices[SeriesId::SBP];
    for (auto [format, suffix, height] :
         {std::tuple{0, "A4", 842.0}, std::tuple{1, "Letter", 792.0}}) {
        SCOPED_TRACE(suffix);
        ReportFormat = format;
        const QString graphics = QString::fromStdString(
            (dir.path() / (std::string("segmented-") + suffix + ".pdf")).string());
        const QString table = QString::fromStdString(
            (dir.path() / (std::string("segmented-table-") + suffix + ".pdf")).string());
        {
            PrinterToFile printer(graphics);
            // sbprint prints the graphics report and SpeedButton3 the table report.
            Click(w->toolButton("sbprint"));
        }
        {
            PrinterToFile printer(table);
            Click(w->toolButton("SpeedButton3"));
        }
        for (const QString& pdf : {graphics, table}) {
            const test::PdfInfo info = test::ReadPdfInfo(pdf);
            EXPECT_EQ(info.pages, 1);
            EXPECT_NEAR(info.height, height, 1.0);
        }
        // The graphics report's text must hold the headings, the recording name, the note that no
        // test was done, both axis titles and the SBP indices with 3 decimals.
        const QString g = PdfText(graphics);
        for (const char* s : {"Segmented Statistics", "stat_fixture.VOR", "Seg. Length",
                              "No. of Seg.", "SDNN Index", "T Value", "Group 1",
                              "t-test was not performed", "RR Interval (ms)", "SBP (mmHg)"})
            EXPECT_TRUE(g.contains(s)) << s;
        EXPECT_TRUE(g.contains(QString::fromStdString(FormatFixed(idx.sdann, 3))));
        EXPECT_TRUE(g.contains(QString::fromStdString(FormatFixed(idx.sdnnIndex, 3))));
        const QString t = PdfText(table);
        for (const char* s : {"No.", "Std. Err.", "99 % Conf. I.", "RRI", "SBP"})
            EXPECT_TRUE(t.contains(s)) << s;
        // Every RRI segment's 95 % interval, with 3 decimals, appears in the table text.
        for (size_t i = 0; i < rri.mean.size(); ++i)
            EXPECT_TRUE(t.contains(QString::fromStdString(FormatFixed(rri.ci95[i], 3)))) << i;
        // The series' names head their rows at the left, under "No.", not
        // under the last column.
        auto column = [&](const QString& word) {
            // The column is the character offset of a line that holds the word and nothing else,
            // or -1 if there is no such line.
            for (const QString& line : t.split('\n'))
                if (const auto at = line.indexOf(word); at >= 0 && line.trimmed() == word)
                    return int(at);
            return -1;
        };
        // The offset of "No." is taken from the header line that also holds "Std. Err.".
        int no = -1;
        for (const QString& line : t.split('\n'))
            if (line.contains("No.") && line.contains("Std. Err."))
                no = int(line.indexOf("No."));
        ASSERT_GE(no, 0);
        for (const char* name : {"RRI", "SBP"}) {
            EXPECT_GE(column(name), 0) << name;
            // Two characters of slack allow for pdftotext's spacing.
            EXPECT_LE(column(name), no + 2) << name;
        }
        // When QEN_REPORT_EXAMPLE_DIR is set, both PDFs are copied there by file name, replacing
        // earlier copies.
        if (const QByteArray keep = qgetenv("QEN_REPORT_EXAMPLE_DIR"); !keep.isEmpty())
            for (const QString& pdf : {graphics, table})
                fs::copy_file(pdf.toStdString(),
                              fs::path(keep.toStdString()) / fs::path(pdf.toStdString()).filename(),
                              fs::copy_options::overwrite_existing);
    }
}

TEST_F(SegWindow, AHundredSegmentTableSpansPagesWithEveryRow)
{
    ExampleRecordingParams p;
    // The generated recording has seed 7 and lasts 1005 s, with 10 s segments, which gives exactly
    // 100 segments once the 5 s tail is dropped.
    p.seed = 7;
    p.durationSeconds = 1005;
    const fs::path vor = dir.path() / "hundred.VOR";
    ASSERT_TRUE(WriteFileAtomic(vor.string(), FormatVorText(GenerateExampleRecording(p))).ok);
    Load(vor, 10);
    TSegStatForm* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->SegmentCount(), 100);
    const QString pdf = QString::fromStdString((dir.path() / "hundred.pdf").string());
    {
        PrinterToFile printer(pdf);
        // The segment statistics print of 100 rows must run past one page.
        w->action("PrintSegmStatistics1")->trigger();
    }
    EXPECT_GT(test::ReadPdfInfo(pdf).pages, 1);
    const QString text = PdfText(pdf);
    const SegmentedContent c = w->content();
    // Each row of both series, rebuilt with the window's content and decimals, must appear in the
    // PDF text once whitespace is collapsed, because pdftotext's spacing differs from the row's
    // padding.
    for (int i = 0; i < 100; ++i)
        for (const SegmentedSeries* s : {&c.rri, &c.bp}) {
            const QString row =
                QString::fromStdString(SegmentRowText(*s->segments, c.grid, i, c.decimals, 12, 14));
            EXPECT_TRUE(text.simplified().contains(row.simplified())) << i;
        }
    // No message may be shown during loading, opening or printing.
    EXPECT_TRUE(tp.prompts.shown.empty());
}

TEST_F(SegWindow, MissingPressuresShowNotAvailable)
{
    struct Case {
        const char* name;
        double from, to;
    };
    // A segment without pressure readings; a recording without any.
    for (const Case c : {Case{"gap.VOR", 24.0, 52.0}, Case{"nopressure.VOR", -1, 1e9}}) {
        SCOPED_TRACE(c.name);
        Load(WithoutPressures(c.name, c.from, c.to));
        TSegStatForm* w = Open();
        ASSERT_NE(w, nullptr);
        // Measurement mode over three segments, then a t-test of segments 0 and 1, a save and a
        // print must all run on the missing values without a prompt.
        Click(w->measurementButton());
        for (int i : {0, 1, 2})
            QTest::mouseMove(w->ChartEBars, PointOf(w, i));
        Click(w->measurementButton());
        Click(w->sbtTest);
        Pick(w, w->ChartEBars, 0, Qt::LeftButton);
        Pick(w, w->ChartEBars, 1, Qt::RightButton);
        Click(w->sbtTest);
        const std::string text = Save(w, (std::string(c.name) + ".txt").c_str());
        EXPECT_TRUE(text.ends_with("\r\n"));
        // The results file has 36 fixed lines plus one row per segment for each of the two series,
        // whether the values are numbers or n/a.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 36 + 2 * w->SegmentCount());
        if (c.from < 0) { // no pressure at all: no spread, no t
            // With no pressure anywhere, the BP standard errors are n/a, and so is the BP t.
            EXPECT_NE(text.find("  T value  SBP    = n/a\r\n"), std::string::npos);
        }
        ReportFormat = 0;
        const QString pdf =
            QString::fromStdString((dir.path() / (std::string(c.name) + ".pdf")).string());
        {
            PrinterToFile printer(pdf);
            Click(w->toolButton("sbprint"));
        }
        // The graphics report still fits on one page.
        EXPECT_EQ(test::ReadPdfInfo(pdf).pages, 1);
        Click(w->windowButton(0));
        EXPECT_EQ(OpenWindows(), 0);
        EXPECT_TRUE(tp.prompts.shown.empty());
        // The prompt list is emptied so the next case starts clean.
        tp.prompts.shown.clear();
    }
}

namespace
{
using platform::ChartAxisId;
using SegWindowSmallScreen = test::SmallScreenWindowTest;
} // namespace

TEST_F(SegWindowSmallScreen, TheSegmentedPPButtonIsReachedWhereItIsSeen)
{
    LoadFixture();
    auto* w = OpenWithButton<TSegStatForm>(2);
    ASSERT_NE(w, nullptr);
    const bool autoScale = w->CheckSGAuto->isChecked();
    // Clicks at the buttons' on-screen spots select PP, SBP and PP again, and each time the
    // clicked button is checked and SelectedBP follows.
    for (int bp : {4, 1, 4}) {
        SCOPED_TRACE(bp);
        Click(w->bpButton(bp));
        EXPECT_EQ(SelectedBP, bp);
        EXPECT_TRUE(w->bpButton(bp)->isChecked());
    }
    EXPECT_EQ(w->Chart2->AxisTitle(ChartAxisId::Left), "PP (mmHg)");
    EXPECT_EQ(w->CheckSGAuto->isChecked(), autoScale); // no click went to the box
    // The box itself takes its own clicks.
    ASSERT_TRUE(w->CheckSGAuto->isEnabled());
    // A click at the box's own on-screen spot toggles it.
    test::ClickOnScreen(w->CheckSGAuto);
    EXPECT_NE(w->CheckSGAuto->isChecked(), autoScale);
}

// Without pressures the blood-pressure means are n/a: no point, no circle;
// and no read-out shows a number before the mouse has reached a segment.
TEST_F(SegWindowSmallScreen, SegmentedModesDrawNothingForNotAvailableAndStartEmpty)
{
    test::GeneratedRecording g;
    g.seconds = 300;
    // The recording has RR intervals only, with 30 s segments.
    g.pressures = false;
    LoadText("rr-only.VOR", test::RecordingText(g), 30);
    auto* w = OpenWithButton<TSegStatForm>(2);
    ASSERT_NE(w, nullptr);
    for (int mode = 0; mode < 2; ++mode) {
        SCOPED_TRACE(mode == 0 ? "measurement" : "t-test");
        // Entering either mode fills the BP points series with one entry per segment, all of them
        // non-finite, so nothing is drawn.
        Click(mode == 0 ? w->measurementButton() : w->sbtTest);
        const platform::ChartSeries& bp = *w->bpSeries.points;
        ASSERT_EQ(bp.Count(), w->SegmentCount());
        for (int i = 0; i < bp.Count(); ++i)
            EXPECT_FALSE(std::isfinite(bp.YValue(i))) << i;
        // Measurement mode is checked on the right-hand read-outs and t-test mode on the left-hand
        // ones; both must be empty before the mouse arrives.
        const std::array<QLabel*, 7>& shown = mode == 0 ? w->right.readValues : w->left.readValues;
        for (QLabel* v : shown)
            EXPECT_TRUE(v->text().isEmpty()) << v->objectName().toStdString();
        if (mode == 1) {
            for (QLabel* v : {w->Labelnearest1, w->Labeltime1, w->LabelNearest})
                EXPECT_TRUE(v->text().isEmpty()) << v->objectName().toStdString();
        }
        // The mouse over segment 2 of the RRI chart: the values arrive.
        // Qt drops a move to where the mouse already is, so it comes from
        // the chart's corner.
        const QPoint at = w->ChartEBars->PointPixels(*w->rriSeries.points).at(2).toPoint();
        QTest::mouseMove(w->ChartEBars, QPoint(1, 1));
        QTest::mouseMove(w->ChartEBars, at);
        QApplication::processEvents();
        // LabelNearest numbers segments from 1, so index 2 shows "3".
        EXPECT_EQ(w->LabelNearest->text(), "3");
        if (mode == 0) {
            EXPECT_EQ(w->left.readValues[0]->text(), "3");
            // In measurement mode the right panel's mean read-out for a segment without pressures
            // is "n/a".
            EXPECT_EQ(w->right.readValues[2]->text(), "n/a");
        }
        // Each mode is left before the next starts.
        Click(mode == 0 ? w->measurementButton() : w->sbtTest);
    }
}

// The editor shows the limits as the axis labels them, and whatever it
// changes, the two plots keep one left and right edge.
TEST_F(SegWindowSmallScreen, TheRRIChartEditorKeepsThePlotsInLine)
{
    LoadFixture();
    auto* w = OpenWithButton<TSegStatForm>(2);
    ASSERT_NE(w, nullptr);
    // Both charts are replotted before their plot rectangles are read, so the edges reflect the
    // current axes.
    auto edges = [w] {
        w->ChartEBars->replot();
        w->Chart2->replot();
        return std::pair{w->ChartEBars->PlotRect(), w->Chart2->PlotRect()};
    };
    const auto before = edges();
    // Before editing, the two plots start at the same left edge.
    ASSERT_EQ(before.first.left(), before.second.left());
    // The dialog handler checks that the limits are shown without decimals, switches the left axis
    // to manual 0..250000 in steps of 50000, and accepts.
    tp.dialogs.Then([](QDialog& d) {
        auto& editor = static_cast<platform::ChartEditor&>(d);
        auto* left = editor.Axis(ChartAxisId::Left);
        EXPECT_NE(left, nullptr);
        // Without a left-axis page, the editor is rejected so the handler does not use a null
        // pointer.
        if (!left)
            return int(QDialog::Rejected);
        for (QLineEdit* e : {left->minimum, left->maximum})
            EXPECT_FALSE(e->text().contains('.')) << e->text().toStdString(); // "###0"
        left->automatic->setChecked(false);
        left->minimum->setText(QStringLiteral("0"));
        left->maximum->setText(QStringLiteral("250000"));
        left->increment->setText(QStringLiteral("50000"));
        return int(QDialog::Accepted);
    });
    w->action(QStringLiteral("RRIChartEditor1"))->trigger();
    // Exactly one dialog, the chart editor, is shown by the menu item.
    ASSERT_EQ(tp.dialogs.shownClasses.size(), 1u);
    EXPECT_DOUBLE_EQ(w->ChartEBars->AxisMaximum(ChartAxisId::Left), 250000);
    const auto after = edges();
    EXPECT_EQ(after.first.left(), after.second.left());
    EXPECT_EQ(after.first.right(), after.second.right());
    // Six-digit labels need more room on the left, and both plots move in together.
    EXPECT_GT(after.first.left(), before.first.left()); // the wider labels took room
}

// The graphics report: the column captions clear the rule under them (no
// cut descenders), and the chart's legend fits the width it is printed at.
TEST_F(SegWindowSmallScreen, SegmentedReportCaptionsClearTheRuleAndItsLegendFits)
{
    LoadFixture();
    // Every show flag is switched on, so the legend carries all its entries; f indexes the six
    // slots in show-flag order.
    for (int f = 0; f < TSegStatForm::ShowFlagCount; ++f)
        CommonSettings[*std::array{&segmented::ShowMeanSD, &segmented::ShowMeanPlusSD,
                                   &segmented::ShowMean, &segmented::ShowSD, &segmented::ShowSource,
                                   &segmented::ShowSegmentMarks}[size_t(f)]] = 1;
    auto* w = OpenWithButton<TSegStatForm>(2);
    ASSERT_NE(w, nullptr);
    for (int format : {0, 1}) {
        SCOPED_TRACE(format == 0 ? "A4" : "Letter");
        ReportFormat = format;
        // The report form is built again for each paper, and the renderer gives each element's
        // rectangle on it.
        const platform::ReportForm form = w->report().Form();
        const platform::ReportRenderer renderer(form);
        std::vector<QRectF> captions, rules;
        for (size_t i = 0; i < form.elements.size(); ++i) {
            const auto& item = form.elements[i].item;
            if (const auto* l = std::get_if<platform::ReportLabel>(&item)) {
                if (l->text == "Seg. Length" || l->text == "No. of Seg." || l->text == "Group 1")
                    captions.push_back(renderer.ElementRect(i));
            } else if (const auto* s = std::get_if<platform::ReportShape>(&item)) {
                // The rule is the one horizontal line with pen width 3, and the three captions
                // must end at or above its top.
                if (s->kind == platform::ReportShapeKind::HorizontalLine && s->penWidth == 3)
                    rules.push_back(renderer.ElementRect(i));
            }
        }
        ASSERT_EQ(captions.size(), 3u);
        ASSERT_EQ(rules.size(), 1u);
        for (const QRectF& c : captions)
            EXPECT_LE(c.bottom(), rules[0].top());
    }
    // The blood-pressure chart as the A4 report draws it.
    const QRectF box(0, 0, MmToFormPixels(168.5), MmToFormPixels(93.5));
    QImage paper(box.size().toSize(), QImage::Format_ARGB32);
    QPainter p(&paper);
    w->Chart2->Render(p, box);
    p.end();
    // The legend's needed width must fit its drawn rectangle, and that rectangle must lie inside
    // the box.
    const platform::Chart::DrawnLegend legend = w->Chart2->LegendDrawn();
    ASSERT_FALSE(legend.rect.isEmpty());
    EXPECT_LE(legend.needed.width(), legend.rect.width()); // no entry cut off
    EXPECT_GE(legend.rect.left(), 0);
    EXPECT_LE(legend.rect.right(), int(box.width()));
    EXPECT_LE(legend.rect.bottom(), int(box.height()));
}

} // namespace qen

namespace qen
{

// Both charts draw their series' segments the same way, also where a
// segment has no mean (no pressure reading) or no SD: the bars and error
// bars only where there is a mean, the SD points only where there is an SD.
TEST_F(SegWindow, BothChartsDrawTheirSegmentsAlike)
{
    // In the gap recording some BP segments have no mean, while every RRI segment has one.
    Load(WithoutPressures("gap.VOR", 24.0, 52.0));
    TSegStatForm* w = Open();
    ASSERT_NE(w, nullptr);
    using Points = std::vector<std::pair<double, double>>;
    auto pointsOf = [](const platform::ChartSeries* series) {
        Points p;
        for (int i = 0; i < series->Count(); ++i)
            p.emplace_back(series->XValue(i), series->YValue(i));
        return p;
    };
    // Checks the series of a chart; returns the number of bars.
    auto expectDrawn = [&](const TSegStatForm::ChartSeriesSet& set, SeriesId id) {
        const SegmentSeries& s = w->segments().series[id];
        const SegmentGrid& grid = w->segments().grid;
        Points means, whiskers, sds;
        for (int i = 0; i < w->SegmentCount(); ++i) {
            const double m = s.mean[size_t(i)], sd = s.sd[size_t(i)];
            if (std::isfinite(sd))
                sds.emplace_back(grid.Centre(i), sd);
            if (std::isfinite(m)) {
                means.emplace_back(grid.Centre(i), m);
                whiskers.emplace_back(grid.Centre(i), m + (std::isfinite(sd) ? sd : 0.0) / 2);
            }
        }
        // The three mean-based series all share the mean points, and the source still holds every
        // resampled point.
        for (const platform::ChartSeries* series : {set.meanPlusSD, set.meanSD, set.mean})
            EXPECT_EQ(pointsOf(series), means);
        EXPECT_EQ(pointsOf(set.whisker), whiskers);
        EXPECT_EQ(pointsOf(set.sd), sds);
        EXPECT_EQ(set.source->Count(), Resampled.ResCount);
        return means.size();
    };
    const auto all = size_t(w->SegmentCount());
    EXPECT_EQ(expectDrawn(w->rriSeries, SeriesId::RRI), all);
    // The BP chart has fewer bars than segments because of the gap, for SBP and then for DBP after
    // bpButton(3), while RRI keeps all of them.
    EXPECT_LT(expectDrawn(w->bpSeries, SeriesId::SBP), all);
    Click(w->bpButton(3));
    EXPECT_EQ(expectDrawn(w->rriSeries, SeriesId::RRI), all);
    EXPECT_LT(expectDrawn(w->bpSeries, SeriesId::DBP), all);
}

} // namespace qen
