// ctest-labels: poincare-window view-fixes window-fixes
// The Poincare window used as a user uses it: opened with the main window's
// button and menu item, the worked example through its panels and plots, its
// switches through their buttons, menu items, spin edit and check box, the
// blood-pressure buttons, the cross cursor, the results file (against a
// golden file and an independent long-double computation), recordings with
// missing or no pressures, and the report on A4 and Letter.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <tuple>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPrinter>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/TimeDomainView.h"
#include "platform/Chart.h"
#include "platform/Registry.h"
#include "platform/ReportOutput.h"
#include "platform/TestDoubles.h"
#include "plots/ScatPoints.h"
#include "plots/ScatResults.h"
#include "plots/forms/TScatForm.h"
#include "state/CurrentInput.h"
#include "state/RangeSelection.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/ControlWalker.h"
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
using platform::ChartAxisId;
using platform::ChartSeries;

using test::PrinterToFile;

// One beat as VorText writes it: the RR interval in ms, then systolic, mean and diastolic
// pressure; a beat whose three pressures are 0 is how the missing-pressure test marks a beat
// without readings.
struct Beat {
    double rri, sbp, mbp, dbp;
};

// A VOR text: times in ms from the RR intervals.
std::string VorText(const std::vector<Beat>& beats)
{
    std::string out;
    // The running time includes the current beat's own interval, so beats of 1000 and 800 ms are
    // written at 1000.00 and 1800.00; each line ends in CR LF, pressures with four decimals.
    double t = 0;
    for (const Beat& b : beats) {
        t += b.rri;
        out += FormatFixed(t, 2) + " " + FormatFixed(b.rri, 2) + " " + FormatFixed(b.sbp, 4) + " " +
               FormatFixed(b.mbp, 4) + " " + FormatFixed(b.dbp, 4) + "\r\n";
    }
    return out;
}

class ScatWindow : public test::WindowTest
{
  protected:
    void SetUp() override
    {
        // Set before the base SetUp runs, and the layout checks in the first test measure the
        // plots against the window this size gives.
        formSize = {1100, 800};
        WindowTest::SetUp();
        // The switches as a first start leaves them: all on.
        for (const CommonSlot& s : {poincare::ShowPoints, poincare::ShowSlope, poincare::ShowSD,
                                    poincare::ShowEllipse, poincare::AutoScale})
            CommonSettings[s] = 1;
    }

    // Each test's window lookup and opening go through these wrappers; 5 is the main window button
    // that the first test checks is enabled once a recording is loaded.
    TScatForm* Current() { return WindowTest::Current<TScatForm>(); }
    TScatForm* OpenWithButton() { return WindowTest::OpenWithButton<TScatForm>(5); }
    std::string Save(TScatForm* w, const std::string& name) { return SaveResults(w, name); }
};

// Panel 0 holds the RR-interval results and panel 1 the results of the selected pressure, as the
// tests below read them.
QString Value(TScatForm* w, int panel, ScatRow row)
{
    return w->ValueLabel(panel, row)->text();
}

// Collects the x values in series order so a whole plot can be compared against one vector.
std::vector<double> Xs(const ChartSeries& s)
{
    std::vector<double> v;
    for (int i = 0; i < s.Count(); ++i)
        v.push_back(s.XValue(i));
    return v;
}

// ---- Independent computation ------------------------------------------------

struct Reference {
    // Indexed in ScatRow order, the same order as FileLabels and the columns of rows().
    long double v[ScatRowCount];
};

// The indices of the pairs (x[i], x[i+1]) in long double, by their
// definitions: SD1 and SD2 as the SDs of the rotated coordinates, the
// regression by ordinary least squares.
Reference ReferenceOf(const std::vector<long double>& x)
{
    // n is the number of consecutive pairs, one fewer than the values; the sample SDs divide by n
    // - 1 and SEE by n - 2, so every entry is finite only from four values up.
    const size_t n = x.size() - 1;
    const long double r2 = std::sqrt(2.0L);
    std::vector<long double> x1, x2;
    long double c = 0;
    for (size_t i = 0; i < n; ++i) {
        // x1 is the distance across the line of identity and x2 the distance along it; for 800,
        // 840, 820, 860 the x1 values are 40, -20, 40 over sqrt 2, whose sample SD is sqrt(1200 /
        // 2) = 24.4949.
        x1.push_back((x[i + 1] - x[i]) / r2);
        x2.push_back((x[i] + x[i + 1]) / r2);
        // The centroid averages only the first member of each pair: (800 + 840 + 820) / 3 = 820 in
        // the worked example.
        c += x[i];
    }
    c /= n;
    auto sd = [](const std::vector<long double>& v) {
        long double m = 0, q = 0;
        for (long double a : v)
            m += a;
        m /= v.size();
        for (long double a : v)
            q += (a - m) * (a - m);
        return std::sqrt(q / (v.size() - 1));
    };
    const long double sd1 = sd(x1), sd2 = sd(x2);
    // The means for the regression of x[i+1] on x[i]; in the worked example they are 820 and 840.
    long double mx = 0, my = 0;
    for (size_t i = 0; i < n; ++i) {
        mx += x[i];
        my += x[i + 1];
    }
    mx /= n;
    my /= n;
    // Worked example: x deviations -20, 20, 0 and y deviations 0, -20, 20 give sxx = syy = 800 and
    // sxy = -400.
    long double sxx = 0, syy = 0, sxy = 0;
    for (size_t i = 0; i < n; ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (x[i + 1] - my) * (x[i + 1] - my);
        sxy += (x[i] - mx) * (x[i + 1] - my);
    }
    // Residual sum of squares of that regression: 800 - 160000 / 800 = 600, so SEE = sqrt(600 / 1)
    // = 24.4949.
    const long double sse = syy - sxy * sxy / sxx;
    // Order: SD1, SD2, both as a percentage of the centroid, SD1/SD2, CSI = SD2/SD1, CVI =
    // log10(16 SD1 SD2), centroid, ellipse area, R squared and SEE; R squared in the worked
    // example is 160000 / 640000 = 0.25.
    return {{sd1, sd2, 100 * sd1 / c, 100 * sd2 / c, sd1 / sd2, sd2 / sd1,
             std::log10(16 * sd1 * sd2), c, 3.14159265358979323846L * sd1 * sd2,
             sxy * sxy / (sxx * syy), std::sqrt(sse / (n - 2))}};
}

// Returns the fields of the first line that starts with the label, or an empty vector if none
// does; "n/a" becomes NaN so it still counts as a field, and the trailing CR is dropped as
// whitespace by the stream.
std::vector<double> ValuesOf(const std::string& file, const std::string& label)
{
    std::istringstream lines(file);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(label, 0) == 0) {
            std::istringstream values(line.substr(label.size()));
            std::vector<double> v;
            std::string x;
            while (values >> x)
                v.push_back(x == "n/a" ? NAN : ParseFloat(x));
            return v;
        }
    return {};
}

// Exact prefixes of the result rows, padding and "= " included; they are indexed by ScatRow, so
// their order must stay that of the rows.
constexpr const char* FileLabels[ScatRowCount] = {
    "  SD1 abs. (ms)     = ", "  SD2 abs. (ms)     = ", "  SD1 norm. (n.u.)  = ",
    "  SD2 norm. (n.u.)  = ", "  SD1/SD2           = ", "  CSI               = ",
    "  CVI               = ", "  Centroid (ms)     = ", "  Ell. Area (ms*ms) = ",
    "  sqr.R             = ", "  SEE               = ",
};

} // namespace

TEST_F(ScatWindow, OpensFromTheMainWindowsButtonAndMenuItem)
{
    // With no recording loaded the button is disabled.
    EXPECT_FALSE(form->windowButton(5)->isEnabled()); // nothing loaded
    LoadFixture();
    ASSERT_TRUE(form->windowButton(5)->isEnabled());
    ASSERT_TRUE(form->action("Scatterogram1")->isEnabled());
    CommonSettings[common::SelectedBP] = 0; // read as SBP

    TScatForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Poincare Plot");
    // The Poincare window opens maximized in the MDI area.
    EXPECT_TRUE(form->mdiArea()->subWindowList()[0]->isMaximized());
    EXPECT_TRUE(w->windowButton(5)->isChecked());
    EXPECT_TRUE(w->bpButton(1)->isChecked());
    EXPECT_FALSE(w->bpButton(2)->isChecked());
    EXPECT_EQ(w->Chart3->AxisTitle(ChartAxisId::Left), "RRn+1 (ms)");
    EXPECT_EQ(w->Chart3->AxisTitle(ChartAxisId::Bottom), "RRn (ms)");
    EXPECT_EQ(w->Chart2->AxisTitle(ChartAxisId::Left), "SBPn+1 (mmHg)");
    EXPECT_EQ(w->Chart2->AxisTitle(ChartAxisId::Bottom), "SBPn (mmHg)");
    EXPECT_EQ(w->CaptionLabel(0, ScatRow::SD1)->text(), "SD1 (ms)");
    EXPECT_EQ(w->CaptionLabel(1, ScatRow::SD1)->text(), "SD1 (ms)"); // as on the left
    EXPECT_EQ(w->CaptionLabel(1, ScatRow::R2)->text(), "R^2");
    for (const char* item : {"PrintForm1", "FilePrintItem", "FileSaveAsItem", "SaveAsBMP1",
                             "CopytoClipboard1", "SaveBPasBMP1", "CopyBPtoClipboard1"})
        EXPECT_TRUE(w->action(item)->isEnabled()) << item;

    // Square plots side by side, the result panels under them.
    const int W = w->Panel3->width();
    // With a Panel3 1000 pixels wide, for example, Chart3 is 492 square, Chart2 starts at x 493,
    // and the panels start at 50 and 550.
    EXPECT_EQ(w->Chart3->width(), W / 2 - 8);
    EXPECT_EQ(w->Chart3->height(), w->Chart3->width());
    EXPECT_EQ(w->Chart2->x(), w->Chart3->width() + 1);
    EXPECT_EQ(w->PanelL->x(), W / 4 - 200);
    EXPECT_EQ(w->PanelR->x(), 3 * W / 4 - 200);
    EXPECT_GE(w->Panel22->y(), w->Chart3->height());

    // The window's own button 0 closes it and brings back the time-domain chart.
    Click(w->windowButton(0));
    EXPECT_EQ(OpenWindows(), 0);
    EXPECT_FALSE(form->timeView()->Chart1->isHidden());

    form->action("Scatterogram1")->trigger();
    ASSERT_NE(Current(), nullptr);
    Current()->action("Close1")->trigger();
    EXPECT_EQ(OpenWindows(), 0);
    // No prompt came up anywhere in the test.
    EXPECT_TRUE(tp.prompts.shown.empty());
}

TEST_F(ScatWindow, WorkedExampleThroughPanelsAndPlots)
{
    // Beats 800, 840, 820, 860 ms in a range of their own, amid 1000-ms beats.
    std::vector<Beat> beats(40, Beat{1000, 120, 90, 80});
    // Beats 20 to 23 are replaced; the zoom below selects a range whose RR values the assertion
    // pins to exactly these four, so every result comes from them alone.
    const double example[4] = {800, 840, 820, 860};
    for (int i = 0; i < 4; ++i)
        beats[size_t(20 + i)].rri = example[i];
    LoadText("example.VOR", VorText(beats));
    ApplySetZoom(19.5, 22.5);
    PublishRange({});
    const std::span<const float> range = CurrentAnalysisInput().RangeValues(SeriesId::RRI);
    ASSERT_EQ(std::vector<float>(range.begin(), range.end()),
              (std::vector<float>{800, 840, 820, 860}));

    // Five decimals, as every expected text below has.
    DecimalsExtended = 5;
    TScatForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    // Traced through ReferenceOf: SD1 = sqrt 600, SD2 = sqrt 200, centroid 820, so SD1 norm. =
    // 2449.49 / 820 = 2.98718 and the area = pi times 24.4949 times 14.1421 = 1088.28.
    const struct {
        ScatRow row;
        const char* text;
    } expected[] = {
        {ScatRow::SD1, "= 24.49490"},
        {ScatRow::SD2, "= 14.14214"},
        {ScatRow::SD1Nu, "= 2.98718"},
        {ScatRow::SD2Nu, "= 1.72465"},
        {ScatRow::Ratio, "= 1.73205"},
        {ScatRow::CSI, "= 0.57735"},
        {ScatRow::CVI, "= 3.74371"},
        {ScatRow::Centroid, "= 820.00000"},
        {ScatRow::EllipseArea, "= 1088.27962"},
        {ScatRow::R2, "= 0.25000"},
        {ScatRow::SEE, "= 24.49490"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(Value(w, 0, e.row), e.text) << int(e.row);
    // The pressures are constant: the ratio and CSI cannot be computed.
    EXPECT_EQ(Value(w, 1, ScatRow::Centroid), "= 120.00000");
    // Constant pressures give SD1 = 0, so CSI = SD2/SD1 and CVI = log10 of a zero product cannot
    // be computed.
    EXPECT_EQ(Value(w, 1, ScatRow::SD1), "= 0.00000");
    EXPECT_EQ(Value(w, 1, ScatRow::CSI), "= n/a");
    EXPECT_EQ(Value(w, 1, ScatRow::CVI), "= n/a");

    // The plots: three points, SD segments from the centroid, the cross line
    // 3 SD1 to each side, and an ellipse through its ends on the identity.
    const TScatForm::PlotSeries& s = w->rriSeries();
    EXPECT_EQ(Xs(*s.points), (std::vector<double>{800, 840, 820}));
    // The SD segments run at 45 degrees, so each end lies SD divided by sqrt 2 from the centroid
    // in x and in y: s1 = 17.3205 and s2 = 10, putting the SD2 end at (830, 830) and the cross
    // line end at (871.96, 768.04).
    const double C = 820, s1 = std::sqrt(600.0) / std::sqrt(2.0),
                 s2 = std::sqrt(200.0) / std::sqrt(2.0);
    ASSERT_EQ(s.sd1->Count(), 2);
    EXPECT_NEAR(s.sd1->XValue(0), C - s1, 1e-9);
    EXPECT_NEAR(s.sd1->YValue(0), C + s1, 1e-9);
    ASSERT_EQ(s.sd2->Count(), 2);
    EXPECT_NEAR(s.sd2->XValue(1), C + s2, 1e-9);
    EXPECT_NEAR(s.sd2->YValue(1), C + s2, 1e-9);
    ASSERT_EQ(s.cross->Count(), 2);
    EXPECT_NEAR(s.cross->XValue(1), C + 3 * s1, 1e-9);
    EXPECT_NEAR(s.cross->YValue(1), C - 3 * s1, 1e-9);
    // The line of identity ends at 3000 on the RRI plot and at 500 on the pressure plot.
    EXPECT_EQ(s.identity->XValue(1), 3000);
    EXPECT_EQ(w->bpSeries().identity->XValue(1), 500);
    // The two upper pieces of the ellipse hold together more than 998 points, and the rising one
    // ends on the identity at the SD2 end.
    EXPECT_GT(s.upperRising->Count() + s.upperFalling->Count(), 998);
    EXPECT_NEAR(s.upperRising->XValue(s.upperRising->Count() - 1), C + s2, 1e-9);
    // A constant pressure draws no ellipse.
    EXPECT_EQ(w->bpSeries().upperRising->Count(), 0);
    // Auto scale: the second members span 820..860.
    EXPECT_NEAR(w->Chart3->AxisMinimum(ChartAxisId::Left), 818, 1e-9);
    EXPECT_NEAR(w->Chart3->AxisMaximum(ChartAxisId::Bottom), 862.1, 1e-9);
    // The expected increment is a fifth of the expected span: (862.1 - 818) / 5 = 8.82.
    EXPECT_NEAR(w->Chart3->AxisIncrement(ChartAxisId::Left), 8.82, 1e-9);
}

TEST_F(ScatWindow, SwitchesThroughButtonsAndMenuItems)
{
    LoadFixture();
    TScatForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    // Maps a case to the series its switch shows or hides: 0 the points, 1 the identity and cross
    // lines, 2 the SD segments, 3 the four quarters of the ellipse.
    auto series = [](const TScatForm::PlotSeries& s, int which) {
        switch (which) {
        case 0:
            return std::vector<ChartSeries*>{s.points};
        case 1:
            return std::vector<ChartSeries*>{s.identity, s.cross};
        case 2:
            return std::vector<ChartSeries*>{s.sd1, s.sd2};
        default:
            return std::vector<ChartSeries*>{s.upperRising, s.upperFalling, s.lowerRising,
                                             s.lowerFalling};
        }
    };
    struct Case {
        const char* name;
        // Pointers to members let one loop drive each switch through its own button and menu item.
        QToolButton* TScatForm::*button;
        QAction* TScatForm::*item;
        CommonSlot slot;
        int which;
    };
    const Case cases[] = {
        {"points", &TScatForm::sbPointsPlot, &TScatForm::PointsPlot, poincare::ShowPoints, 0},
        {"slope", &TScatForm::sbLinePlot, &TScatForm::LinePlot, poincare::ShowSlope, 1},
        {"SD", &TScatForm::sbSDA, &TScatForm::SDA, poincare::ShowSD, 2},
        {"ellipse", &TScatForm::sbEll, &TScatForm::Ellipse, poincare::ShowEllipse, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Button, menu item, stored setting and the series' visibility in both plots must agree
        // after every change.
        auto shown = [&](bool on) {
            EXPECT_EQ((w->*c.button)->isChecked(), on);
            EXPECT_EQ((w->*c.item)->isChecked(), on);
            EXPECT_EQ(CommonSettings[c.slot], on ? 1 : 0);
            for (const TScatForm::PlotSeries* s : {&w->rriSeries(), &w->bpSeries()})
                for (ChartSeries* x : series(*s, c.which))
                    EXPECT_EQ(x->Visible(), on);
        };
        shown(true);
        // Off by the button, on and off again by the menu item.
        Click(w->*c.button);
        shown(false);
        (w->*c.item)->trigger();
        shown(true);
        (w->*c.item)->trigger();
        shown(false);
        // The next window opens as this one was left.
        Click(w->windowButton(0));
        // The reopened window reads the switch from CommonSettings, so it must come up off; the
        // click then turns it on again as the next case expects.
        w = OpenWithButton();
        ASSERT_NE(w, nullptr);
        shown(false);
        Click(w->*c.button);
        shown(true);
    }

    // Grid and point size, from what the settings hold.
    const bool grid = CommonSettings[poincare::ShowGrid] == 1;
    // The grid setting is not fixed by the test, so the checks are relative to what it holds; one
    // menu trigger flips the grid on both charts and the stored value.
    EXPECT_EQ(w->Chart3->GridVisible(ChartAxisId::Left), grid);
    w->Grid1->trigger();
    EXPECT_EQ(w->Chart3->GridVisible(ChartAxisId::Left), !grid);
    EXPECT_EQ(w->Chart2->GridVisible(ChartAxisId::Bottom), !grid);
    EXPECT_EQ(CommonSettings[poincare::ShowGrid], grid ? 0 : 1);
    EXPECT_EQ(w->Grid1->isChecked(), !grid);

    const int size = w->SpinEdit1->value();
    EXPECT_EQ(size, CheckedSlotValue(CommonSettings, poincare::PointSize));
    // One key press raises the spin edit by one, and both the setting and the pressure graph's
    // marker size follow.
    QTest::keyClick(w->SpinEdit1, Qt::Key_Up);
    EXPECT_EQ(CommonSettings[poincare::PointSize], size + 1);
    auto* g = qobject_cast<QCPGraph*>(w->bpSeries().points->Plottable());
    EXPECT_EQ(g->scatterStyle().size(), size + 1);

    // Fixed limits to fall back on once auto scale is turned off.
    RRIScaleMin = 500;
    RRIScaleMax = 1500;
    BPScaleMin = 40;
    BPScaleMax = 240;
    ASSERT_TRUE(w->CheckSGAuto->isChecked());
    Click(w->CheckSGAuto);
    EXPECT_EQ(CommonSettings[poincare::AutoScale], 0);
    EXPECT_EQ(w->Chart3->AxisMinimum(ChartAxisId::Bottom), 500);
    EXPECT_EQ(w->Chart3->AxisMaximum(ChartAxisId::Left), 1500);
    EXPECT_EQ(w->Chart2->AxisMinimum(ChartAxisId::Left), 40);
    // As with auto scale, the increment is a fifth of the span: (240 - 40) / 5 = 40.
    EXPECT_EQ(w->Chart2->AxisIncrement(ChartAxisId::Bottom), 40);
    EXPECT_TRUE(tp.prompts.shown.empty());
}

TEST_F(ScatWindow, BloodPressureButtonsChooseTheRightPlot)
{
    LoadFixture();
    DecimalsExtended = 3;
    TScatForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    const QString rriSD1 = Value(w, 0, ScatRow::SD1);
    // Indexed by the pressure button number 1 to 4; index 0 is unused.
    const char* titles[5] = {"", "SBP", "MBP", "DBP", "PP"};
    // Not in ascending order, and ending on button 1, so each click changes the selection.
    for (int bp : {2, 4, 3, 1}) {
        SCOPED_TRACE(bp);
        Click(w->bpButton(bp));
        EXPECT_EQ(CommonSettings[common::SelectedBP], bp);
        EXPECT_EQ(w->Chart2->AxisTitle(ChartAxisId::Left), QString(titles[bp]) + "n+1 (mmHg)");
        EXPECT_EQ(w->Chart2->AxisTitle(ChartAxisId::Bottom), QString(titles[bp]) + "n (mmHg)");
        // Every pressure result equals column bp of rows() formatted to three decimals; column 0
        // holds the RRI results.
        for (int r = 0; r < ScatRowCount; ++r)
            EXPECT_EQ(Value(w, 1, ScatRow(r)),
                      "= " + QString::fromStdString(FormatFixed(w->rows()[r][bp], 3)));
        // Switching pressures leaves the RRI panel as it was.
        EXPECT_EQ(Value(w, 0, ScatRow::SD1), rriSD1);
        // The plot holds that series' pairs.
        const std::span<const float> X = CurrentAnalysisInput().RangeValues(SeriesOfNumber(bp + 1));
        // One point for every consecutive pair of the series' values, so this recording has no
        // pair left out.
        ASSERT_EQ(w->bpSeries().points->Count(), int(X.size()) - 1);
        for (int b = 1; b <= 4; ++b)
            EXPECT_EQ(w->bpButton(b)->isChecked(), b == bp);
    }
}

TEST_F(ScatWindow, CrossCursorFollowsThePointerInBothPlots)
{
    LoadFixture();
    TScatForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    // Sends a synthetic mouse move to the chart at a widget position, with its global position
    // mapped from it.
    auto move = [](QWidget* chart, QPoint at) {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(chart->mapToGlobal(at)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(chart, &e);
    };
    // Centre of Chart2's plotting rectangle; the same point moved by 5 pixels is used inside
    // Chart3.
    const QPoint inside = w->Chart2->PlotRect().center();
    move(w->Chart2, inside);
    ASSERT_TRUE(w->CrossAt().has_value());
    EXPECT_EQ(*w->CrossAt(), inside);
    move(w->Chart3, inside + QPoint(5, 5));
    ASSERT_TRUE(w->CrossAt().has_value());
    EXPECT_EQ(*w->CrossAt(), inside + QPoint(5, 5));
    // Outside the plotting rectangle, or leaving the chart, removes it.
    move(w->Chart3, QPoint(2, 2));
    // (2, 2) lies in the chart margin, outside the plotting rectangle.
    EXPECT_FALSE(w->CrossAt().has_value());
    move(w->Chart3, inside);
    EXPECT_TRUE(w->CrossAt().has_value());
    // A Leave event alone clears the cross.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w->Chart3, &leave);
    EXPECT_FALSE(w->CrossAt().has_value());
}

TEST_F(ScatWindow, ResultsFileMatchesGoldenFileAndIndependentValues)
{
    LoadFixture();
    DecimalsExtended = 3;
    TScatForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    // Writes the results file under that name and returns its text.
    const std::string text = Save(w, "poincare.txt");
    EXPECT_TRUE(
        test::MatchesGoldenFile(text, test::TestDataDir() / "plots" / "scat_fixture.expected.txt"));

    // The fixture's beats, read on their own.
    std::ifstream in(test::TestDataDir() / "statistics" / "stat_fixture.VOR");
    // Columns 0 to 4: RRI, SBP, MBP, DBP and pulse pressure; values are rounded to float first,
    // and PP is taken as the float difference of SBP and DBP, as the reference should see the
    // float values the window works from.
    std::vector<long double> x[5];
    double t, rri, sbp, mbp, dbp;
    while (in >> t >> rri >> sbp >> mbp >> dbp) {
        const float v[5] = {float(rri), float(sbp), float(mbp), float(dbp),
                            float(sbp) - float(dbp)};
        for (int k = 0; k < 5; ++k)
            x[k].push_back(v[k]);
    }
    // The window's range must cover the whole file, or the reference would be computed from other
    // beats.
    ASSERT_EQ(x[0].size(), CurrentAnalysisInput().RangeValues(SeriesId::RRI).size());
    for (int k = 0; k < 5; ++k) {
        const Reference ref = ReferenceOf(x[k]);
        for (int r = 0; r < ScatRowCount; ++r) {
            SCOPED_TRACE(std::string(FileLabels[r]) + std::to_string(k));
            const std::vector<double> v = ValuesOf(text, FileLabels[r]);
            // One field per column: RRI and the four pressures.
            ASSERT_EQ(v.size(), 5u);
            // Half a unit of the third decimal, plus a relative part for large values such as the
            // ellipse area.
            EXPECT_NEAR(v[k], double(ref.v[r]), 0.0005 + 1e-6 * std::fabs(double(ref.v[r])));
        }
    }
}

TEST_F(ScatWindow, MissingAndAbsentPressuresOpenWithNotAvailable)
{
    std::vector<Beat> beats;
    for (int i = 0; i < 120; ++i) {
        // Deterministic beats that vary: a sine plus a jitter of 0 to 10 from i * 37 % 11, so no
        // index is constant.
        const double rri = 800 + 40 * std::sin(i * 0.7) + (i * 37 % 11);
        const double sbp = 120 + 8 * std::sin(i * 0.3) + (i * 13 % 5);
        beats.push_back({rri, sbp, sbp - 30, sbp - 45});
    }
    struct Case {
        const char* name;
        int every; // every n-th beat without pressures; 1: none at all
    };
    for (const Case c : {Case{"missing readings", 10}, Case{"no pressures", 1}}) {
        SCOPED_TRACE(c.name);
        std::vector<Beat> b = beats;
        // With every = 10 the beats 0, 10, ..., 110 lose their pressures; with every = 1 all 120
        // do.
        for (size_t i = 0; i < b.size(); i += size_t(c.every))
            b[i].sbp = b[i].mbp = b[i].dbp = 0;
        LoadText(std::string(c.every == 1 ? "nobp" : "gaps") + ".VOR", VorText(b));
        DecimalsExtended = 2;
        TScatForm* w = OpenWithButton();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(tp.prompts.shown.empty());

        // RRI has all its results.
        for (int r = 0; r < ScatRowCount; ++r)
            EXPECT_FALSE(Value(w, 0, ScatRow(r)).contains("n/a")) << r;
        // The plot leaves out every pair with a missing reading.
        const std::span<const float> sbp = CurrentAnalysisInput().RangeValues(SeriesId::SBP);
        // A pair is complete only when both its readings are positive, the rule PoincarePoints
        // applies.
        int complete = 0;
        for (size_t i = 0; i + 1 < sbp.size(); ++i)
            complete += sbp[i] > 0 && sbp[i + 1] > 0;
        EXPECT_EQ(w->bpSeries().points->Count(), complete);
        if (c.every == 1) {
            EXPECT_EQ(complete, 0);
            // With no pressure at all these rows show n/a in the pressure panel, and no ellipse is
            // drawn.
            for (ScatRow r : {ScatRow::SD1Nu, ScatRow::SD2Nu, ScatRow::Ratio, ScatRow::CSI,
                              ScatRow::CVI, ScatRow::R2})
                EXPECT_EQ(Value(w, 1, r), "= n/a") << int(r);
            EXPECT_EQ(w->bpSeries().upperRising->Count(), 0);
        }

        // The file is complete: 17 lines, five fields in every result row.
        const std::string text = Save(w, std::string(c.every == 1 ? "nobp" : "gaps") + ".txt");
        // Header, blank and column lines plus the 11 result rows make 17 lines, with every field
        // present even when n/a.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 17);
        for (const char* label : FileLabels)
            EXPECT_EQ(ValuesOf(text, label).size(), 5u) << label;
        if (c.every == 1) {
            // RRI stays finite while each pressure column reads n/a, parsed to NaN.
            const std::vector<double> cvi = ValuesOf(text, FileLabels[int(ScatRow::CVI)]);
            ASSERT_EQ(cvi.size(), 5u);
            EXPECT_TRUE(std::isfinite(cvi[0]));
            for (int k = 1; k < 5; ++k)
                EXPECT_TRUE(std::isnan(cvi[k])) << k;
        }

        // The report fills.
        ReportFormat = 0;
        // Building the report form must still succeed and place its elements when results are n/a.
        const platform::ReportForm report = w->report().Form();
        EXPECT_GT(report.elements.size(), 20u);
        // Closed so the next case opens a fresh window on its own recording.
        Click(w->windowButton(0));
    }
}

TEST_F(ScatWindow, ReportOnA4AndLetter)
{
    LoadFixture();
    DecimalsExtended = 3;
    CommonSettings[common::SelectedBP] = 4; // PP in the second table
    TScatForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    // The values the window computed, used to find both tables' numbers in the PDF text.
    const ScatRows& rows = w->rows();
    // Report format 0 is A4 and 1 Letter.
    for (auto [format, name] :
         {std::pair{0, "poincare-A4.pdf"}, std::pair{1, "poincare-Letter.pdf"}}) {
        SCOPED_TRACE(name);
        const QString pdf = PrintReport(w, format, name);
        const QString text = test::PdfText(pdf);
        const QString title =
            QString::fromStdString("Poincare Plot of stat_fixture.VOR from 0 to " +
                                   FormatGeneral(TimeRange.RangeEndClipped) + " s");
        for (const QString& s :
             {QString("Poincare Analysis"), title, QString("SD1 abs."), QString("SD2 norm."),
              QString("Ellipse Area"), QString("CSI"), QString("CVI"), QString("SEE"),
              QString("mmHg"), QString("n.u"), QString("RRn+1 (ms)"), QString("PPn+1 (mmHg)")})
            EXPECT_TRUE(text.contains(s)) << s.toStdString();
        // Column 0 (RRI) and column 4, PP as selected above.
        for (int r = 0; r < ScatRowCount; ++r)
            for (int k : {0, 4})
                EXPECT_TRUE(
                    text.contains(QString::fromStdString(FormatFixed(rows[r][size_t(k)], 3))))
                    << r << " " << k;
        // Every text of the two tables (form pixels 506..728 wide, from 248
        // down) stands clear of their frame's right side: "mmHg²" too.
        constexpr double Pt = 0.75; // points per form pixel
        // Counts the words beginning with "mmHg" inside the table area.
        int units = 0;
        for (const test::PdfWord& word : test::PdfWords(pdf).words) {
            // Only words right of 506 and below 248 form pixels, that is 379.5 and 186 points,
            // belong to the tables.
            if (word.box.left() < 506 * Pt || word.box.top() < 248 * Pt)
                continue;
            units += word.text.startsWith(QStringLiteral("mmHg")) ? 1 : 0;
            // Right edges must stay within 728 * 0.75 - 2 = 544 points.
            EXPECT_LE(word.box.right(), 728 * Pt - 2) << word.text.toStdString();
        }
        EXPECT_GE(units, 4) << "the pressure table's units";
    }
}

// A 7.5-s pause takes the RRI axis far beyond 3000 ms: the line of identity
// runs on to its end.
TEST_F(ScatWindow, TheLineOfIdentityReachesTheEndOfTheAxis)
{
    // A 1500-s generated recording holding a 7.5-s pause.
    test::GeneratedRecording g;
    g.seconds = 1500;
    g.pauseMs = 7500;
    LoadText("pause.VOR", test::RecordingText(g));
    TScatForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    // The slope switch carries the line of identity, so it is turned on if it was off.
    if (!w->sbLinePlot->isChecked())
        Click(w->sbLinePlot);
    const platform::ChartSeries& line = *w->rriSeries().identity;
    ASSERT_TRUE(line.Visible());
    ASSERT_GE(line.Count(), 2);
    const double top = w->Chart3->AxisMaximum(platform::ChartAxisId::Bottom);
    ASSERT_GT(top, 7500);
    // The last identity point lies at or past the bottom axis maximum in both coordinates.
    EXPECT_GE(line.XValue(line.Count() - 1), top);
    EXPECT_GE(line.YValue(line.Count() - 1), top);
}

using ScatWindowSmallScreen = test::SmallScreenWindowTest;

// Large indices with three decimals: every value of both panels whole,
// every caption clear of its value; both panels' captions read "(ms)".
TEST_F(ScatWindowSmallScreen, PoincarePanelsShowEveryValueWhole)
{
    test::GeneratedRecording g;
    g.seconds = 1500;
    g.pauseMs = 7500;
    LoadText("pause.VOR", test::RecordingText(g), 300);
    DecimalsExtended = 3;
    // Both the global and the stored decimals are set, so whichever the window reads gives three.
    CommonSettings[common::DecimalsExtended] = 3;
    auto* w = OpenWithButton<TScatForm>(5);
    ASSERT_NE(w, nullptr);
    const QString area = w->ValueLabel(0, ScatRow::EllipseArea)->text();
    // The ellipse area shown has at least 11 characters, wide enough to test the layout.
    ASSERT_GE(area.size(), 11) << area.toStdString(); // "= 12345.678" and more
    // Any fault the control walker reports in the result panels fails the test with its
    // description.
    const auto faults = test::FindControlFaults(w->Panel22);
    EXPECT_TRUE(faults.empty()) << test::Describe(faults);
    for (int panel : {0, 1})
        EXPECT_EQ(w->CaptionLabel(panel, ScatRow::SD2)->text(), "SD2 (ms)");
}

TEST(ScatResults, FieldsLinesAndValuesThatCannotBeComputed)
{
    // Every value NaN except two, so most fields print n/a.
    ScatRows rows;
    for (auto& row : rows)
        row.fill(NAN);
    rows[size_t(ScatRow::SD1)][0] = 25.5;
    rows[size_t(ScatRow::Centroid)][0] = 1234567.25;
    const std::string text = PoincareResultsText(rows, {"x.VOR", 0, 300}, 3);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        ASSERT_FALSE(l.empty());
        // Every line ends in CR before the LF; the CR is stripped before comparing.
        ASSERT_EQ(l.back(), '\r');
        lines.push_back(l.substr(0, l.size() - 1));
    }
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "POINCARE ANALYSIS");
    EXPECT_EQ(lines[1], "of x.VOR from 0 to 300 s");
    EXPECT_EQ(lines[2], "  ");
    // The column line is as wide as a result row: 22 + 5 * 14 = 92.
    EXPECT_EQ(lines[4].size(), 92u);
    // A 22-character label, then five fields of 14 characters: "25.500" right-aligned after 8
    // spaces, and each n/a after 11.
    EXPECT_EQ(lines[6], "  SD1 abs. (ms)     =         25.500" + std::string(11, ' ') + "n/a" +
                            std::string(11, ' ') + "n/a" + std::string(11, ' ') + "n/a" +
                            std::string(11, ' ') + "n/a");
    // The first 36 characters are the label and the first field; 1234567.250 still fits in 14 with
    // 3 spaces before it.
    EXPECT_EQ(lines[13].substr(0, 36), "  Centroid (ms)     =    1234567.250");
    for (size_t i = 6; i < 17; ++i)
        EXPECT_EQ(lines[i].size(), 22u + 5 * 14) << i;
}

TEST(ScatPoints, PairsWithAMissingReadingAreLeftOut)
{
    // Pairs (120, 0), (0, 125), (130, -1) and (-1, 128) hold a 0 or -1 reading; only (125, 130)
    // and (128, 127) remain when dropping is on.
    const std::vector<float> X = {120, 0, 125, 130, -1, 128, 127};
    const ScatPoints bp = PoincarePoints(X, true);
    EXPECT_EQ(bp.x, (std::vector<double>{125, 128}));
    EXPECT_EQ(bp.y, (std::vector<double>{130, 127}));
    // With dropping off every one of the 6 pairs is kept, and a single value yields no pair at
    // all.
    EXPECT_EQ(PoincarePoints(X, false).x.size(), 6u);
    EXPECT_TRUE(PoincarePoints(std::vector<float>{900}, false).x.empty());
}

} // namespace qen

namespace qen
{

TEST(ScatGeometry, AFlatEllipseDrawsNothing)
{
    // An SD of zero on either axis leaves the ellipse flat.
    for (auto [sd1, sd2] : {std::pair{0.0, 20.0}, std::pair{10.0, 0.0}, std::pair{0.0, 0.0}}) {
        SCOPED_TRACE(std::to_string(sd1) + " " + std::to_string(sd2));
        const ScatGeometry g = PoincareGeometry(800, sd1, sd2, 3000);
        EXPECT_TRUE(g.ellipseUpperRising.empty());
        EXPECT_TRUE(g.ellipseUpperFalling.empty());
        EXPECT_TRUE(g.ellipseLowerRising.empty());
        EXPECT_TRUE(g.ellipseLowerFalling.empty());
        // The segments and the lines still stand.
        EXPECT_EQ(g.sd1Segment.size(), 2u);
        EXPECT_EQ(g.sd2Segment.size(), 2u);
        EXPECT_EQ(g.crossLine.size(), 2u);
    }
    // Two nonzero SDs do draw the ellipse.
    EXPECT_FALSE(PoincareGeometry(800, 10, 20, 3000).ellipseUpperRising.empty());
}

} // namespace qen
