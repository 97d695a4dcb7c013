// ctest-labels: histogram-window data-fixes view-fixes window-fixes shape
// The Histogram window used as a user uses it: opened with the main
// window's button and menu item on a loaded recording, its toggles, the
// blood-pressure selection, the bar width, the Set Class Interval dialog,
// the class examples, the results file (against a golden file and an
// independent computation), the report on A4 and Letter, recordings without
// usable pressures, paging, and the modal preview.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "mainwindow/TMainForm.h"
#include "platform/AlignedGrid.h"
#include "platform/Chart.h"
#include "platform/NumericEdit.h"
#include "platform/Registry.h"
#include "platform/ReportOutput.h"
#include "platform/TestDoubles.h"
#include "plots/HistResults.h"
#include "plots/forms/TBarDlgForm.h"
#include "plots/forms/THistForm.h"
#include "state/CurrentInput.h"
#include "state/RangeSelection.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/GoldenFile.h"
#include "support/PdfTools.h"
#include "support/Recordings.h"
#include "support/TestEnv.h"
#include "support/Typing.h"
#include "support/WindowTestFixture.h"

namespace qen
{
namespace
{

namespace fs = std::filesystem;
using platform::ChartAxisId;
using platform::MsgKind;

using test::PrinterToFile;

// Gives the fixture recording's path, which both the window tests (through Load) and FixtureBeats
// read.
fs::path FixtureFile()
{
    return test::StatFixtureFile();
}

// Runs each test on a main window from test::WindowTest. Before every test it resets the two class
// widths, so that each test starts at 20 ms and 2 mmHg, whatever an earlier test stored.
class HistWindow : public test::WindowTest
{
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The settings hold a width as the value times 10000 (see the llround check in the dialog
        // test), so 200000 shows as "20.0000" and 20000 as "2.00".
        CommonSettings[histogram::RRIClassWidth] = 200000; // 20 ms
        CommonSettings[histogram::BPClassWidth] = 20000;   // 2 mmHg
    }

    THistForm* Current() { return WindowTest::Current<THistForm>(); }
    // Button 4 of the main window is the Histogram button, the one the first test finds disabled
    // before a load.
    THistForm* OpenWithButton() { return WindowTest::OpenWithButton<THistForm>(4); }
    std::string Save(THistForm* w, const std::string& name) { return SaveResults(w, name); }
};

// Reads the fixture's rows of time, RRI, SBP, MBP and DBP until the first row that does not parse.
// It returns each beat as RRI, SBP, MBP, DBP and PP, the order that the series index k uses in the
// reference computation. Every value passes through float, so it equals its single-precision
// rounding, and PP is the difference of the two float pressures.
std::vector<std::array<double, 5>> FixtureBeats()
{
    std::ifstream in(FixtureFile());
    std::vector<std::array<double, 5>> beats;
    double t, rri, sbp, mbp, dbp;
    while (in >> t >> rri >> sbp >> mbp >> dbp)
        beats.push_back({double(float(rri)), double(float(sbp)), double(float(mbp)),
                         double(float(dbp)), double(float(sbp) - float(dbp))});
    return beats;
}

// The numbers of a results-file row after its 22-character caption.
std::vector<double> RowValues(const std::string& text, const std::string& caption)
{
    // Takes the first occurrence of the caption and reads its words up to the next '\r'. If there
    // is none, find gives npos and substr takes the rest of the text. An absent caption gives an
    // empty vector, which the size check in the results test then reports. "n/a" becomes
    // NotComputable(), and every other word goes through ParseFloat.
    const auto at = text.find(caption);
    if (at == std::string::npos)
        return {};
    const auto from = at + caption.size();
    std::istringstream row(text.substr(from, text.find('\r', from) - from));
    std::vector<double> v;
    std::string word;
    while (row >> word)
        v.push_back(word == "n/a" ? NotComputable() : ParseFloat(word));
    return v;
}

TEST_F(HistWindow, OpensFromTheMainWindowsButtonAndMenuItem)
{
    // Before any recording is loaded, the Histogram button is disabled.
    EXPECT_FALSE(form->windowButton(4)->isEnabled()); // nothing loaded
    Load(FixtureFile());
    ASSERT_TRUE(form->windowButton(4)->isEnabled());
    ASSERT_TRUE(form->action("Histogram1")->isEnabled());

    THistForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Histogram");
    EXPECT_TRUE(form->action("Histogram1")->isChecked());
    EXPECT_TRUE(w->windowButton(4)->isChecked());
    // The title ends with the clipped end of the time range, formatted by FormatGeneral in
    // seconds.
    EXPECT_EQ(w->ChartHist->Title(),
              "Histogram of stat_fixture.VOR from 0 to " +
                  QString::fromStdString(FormatGeneral(TimeRange.RangeEndClipped)) + " s");
    // Button 0 of the histogram window closes it. The count of open windows then drops back to
    // zero, before the menu item opens a second one.
    Click(w->windowButton(0));
    EXPECT_EQ(OpenWindows(), 0);

    form->action("Histogram1")->trigger();
    ASSERT_NE(Current(), nullptr);
    Current()->action("Close1")->trigger();
    EXPECT_EQ(OpenWindows(), 0);
    // Neither opening nor closing may raise a prompt.
    EXPECT_TRUE(tp.prompts.shown.empty());
}

// The bars are a choice of the display profile: a profile command shows
// the new profile's, and a click writes the profile in use.
TEST_F(HistWindow, TheBarSwitchFollowsTheProfile)
{
    Load(FixtureFile());
    // Profile 1 shows bars and profile 2 hides them, so that switching profiles visibly changes
    // the bars.
    CurrentDesktop = 1;
    DesktopSettings[1][histogram::ShowBars] = 1;
    DesktopSettings[2][histogram::ShowBars] = 0;
    THistForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->bars[0]->Visible());
    EXPECT_TRUE(w->toolButton("sbBarPlot")->isChecked());

    // Presentation2 switches to profile 2, whose ShowBars is 0: the bars, the tool button and the
    // menu item all follow it.
    w->action("Presentation2")->trigger();
    EXPECT_FALSE(w->bars[0]->Visible());
    EXPECT_FALSE(w->toolButton("sbBarPlot")->isChecked());
    EXPECT_FALSE(w->action("BarPlot1")->isChecked());
    // The click writes 1 into profile 2, the profile now in use, and not into profile 1.
    Click(w->toolButton("sbBarPlot"));
    EXPECT_EQ(DesktopSettings[2][histogram::ShowBars], 1);

    // Profile 1 is changed behind the window, then Standard1 switches back to it. The window takes
    // the new 0, and profile 2 keeps the 1 that the click stored.
    DesktopSettings[1][histogram::ShowBars] = 0;
    w->action("Standard1")->trigger();
    EXPECT_FALSE(w->bars[0]->Visible());
    EXPECT_FALSE(w->toolButton("sbBarPlot")->isChecked());
    EXPECT_EQ(DesktopSettings[2][histogram::ShowBars], 1);
}

TEST_F(HistWindow, TogglesSelectionAndBarWidthThroughTheirControls)
{
    Load(FixtureFile());
    DesktopSettings[1][histogram::ShowBars] = 1;
    CommonSettings[histogram::ShowGauss] = 1;
    CommonSettings[histogram::ShowStatistics] = 1;
    CommonSettings[histogram::ShowResults] = 1;
    CommonSettings[histogram::BarWidthPercent] = 100;
    // SelectedBP 2 selects MBP, the series whose bars, curve and marks the checks below expect.
    CommonSettings[common::SelectedBP] = 2;
    CommonSettings[histogram::ShowGrid] = 0;
    THistForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    const HistResult& r = w->result();

    // The results grid: the computation's texts, "n/a" style included.
    EXPECT_TRUE(w->RGrid2->isVisible());
    EXPECT_EQ(w->RGrid2->Cell(0, 5), "PP");
    EXPECT_EQ(w->RGrid2->Cell(11, 0), "Class Interval");
    // Row by row, the eleven measure rows must equal HistGridText for series number k + 1, with
    // grid column k + 1 holding that series.
    for (int row = 1; row <= 11; ++row)
        for (int k = 0; k < SeriesCount; ++k)
            EXPECT_EQ(w->RGrid2->Cell(row, k + 1).toStdString(),
                      HistGridText(r.series[SeriesOfNumber(k + 1)], row, DecimalsExtended))
                << row << " " << k;
    // RRI's class interval, from the 200000 that SetUp stored, is shown with four decimals.
    EXPECT_EQ(w->RGrid2->Cell(11, 1), "20.0000");

    // MBP selected: its bars, curve and marks; the RRI ones always.
    EXPECT_TRUE(w->bars[0]->Visible());
    EXPECT_TRUE(w->bars[2]->Visible());
    EXPECT_FALSE(w->bars[1]->Visible());
    EXPECT_TRUE(w->curves[2]->Visible());
    EXPECT_TRUE(w->MarksShown(0));
    EXPECT_TRUE(w->MarksShown(2));
    // Mark set 5 is the set of medians, one label per pressure (see its labels below). It stays
    // hidden while a single pressure is selected.
    EXPECT_FALSE(w->MarksShown(5));
    EXPECT_EQ(w->MarkLabels(0),
              (std::vector<QString>{"Mean", "-STd. Dev.", "+STd. Dev.", "Mode", "Median"}));
    EXPECT_EQ(w->MarkLabels(5), (std::vector<QString>{"SBP", "MBP", "DBP", "PP"}));

    // All four: every BP histogram, the medians' marks instead of one set.
    Click(w->toolButton("sbAll"));
    EXPECT_TRUE(w->ShowAllBP());
    EXPECT_EQ(CommonSettings[histogram::AllBP], 1);
    for (int k = 1; k < SeriesCount; ++k)
        EXPECT_TRUE(w->bars[size_t(k)]->Visible()) << k;
    EXPECT_FALSE(w->MarksShown(2));
    EXPECT_TRUE(w->MarksShown(5));
    EXPECT_FALSE(w->bpButton(2)->isChecked());
    // SP: the SBP histogram, its curve and marks only.
    Click(w->bpButton(1));
    EXPECT_FALSE(w->ShowAllBP());
    EXPECT_EQ(CommonSettings[histogram::AllBP], 0);
    EXPECT_EQ(CommonSettings[common::SelectedBP], 1);
    EXPECT_TRUE(w->bars[1]->Visible());
    EXPECT_FALSE(w->bars[2]->Visible());
    EXPECT_TRUE(w->MarksShown(1));
    EXPECT_FALSE(w->MarksShown(5));
    EXPECT_FALSE(w->toolButton("sbAll")->isChecked());

    // Button and menu item of each toggle, each written back.
    Click(w->toolButton("sbBarPlot"));
    EXPECT_FALSE(w->bars[0]->Visible());
    EXPECT_EQ(DesktopSettings[1][histogram::ShowBars], 0);
    EXPECT_FALSE(w->action("BarPlot1")->isChecked());
    w->action("BarPlot1")->trigger();
    EXPECT_TRUE(w->bars[0]->Visible());
    EXPECT_TRUE(w->toolButton("sbBarPlot")->isChecked());
    w->action("GaussFit1")->trigger();
    EXPECT_FALSE(w->curves[0]->Visible());
    EXPECT_EQ(CommonSettings[histogram::ShowGauss], 0);
    EXPECT_FALSE(w->toolButton("sbGaussPlot")->isChecked());
    Click(w->toolButton("sbStatPlot"));
    EXPECT_FALSE(w->MarksShown(0));
    EXPECT_EQ(CommonSettings[histogram::ShowStatistics], 0);
    Click(w->toolButton("sbRes"));
    EXPECT_FALSE(w->RGrid2->isVisible());
    EXPECT_EQ(CommonSettings[histogram::ShowResults], 0);
    EXPECT_FALSE(w->action("Results1")->isChecked());
    w->action("Grid1")->trigger();
    EXPECT_TRUE(w->ChartHist->GridVisible(platform::ChartAxisId::Bottom));
    EXPECT_EQ(CommonSettings[histogram::ShowGrid], 1);

    // Class tables: the blood-pressure one has its PP column.
    EXPECT_FALSE(w->SGrid1->isVisible());
    // The class tables appear only after sbTable is clicked.
    Click(w->toolButton("sbTable"));
    EXPECT_TRUE(w->SGrid1->isVisible());
    EXPECT_TRUE(w->SGrid2->isVisible());
    EXPECT_TRUE(w->ShowTable());
    // In the blood-pressure table, row 0 is the header, rows 1 to n are the classes and row n + 1
    // is the bar-count row. Its last column repeats n.
    const int n = r.series[SeriesId::SBP].barCount;
    EXPECT_EQ(w->SGrid2->columnCount(), 5);
    EXPECT_EQ(w->SGrid2->Cell(0, 4), "PP Quant.");
    EXPECT_EQ(w->SGrid2->Cell(n + 1, 0), "No. of Bars=");
    EXPECT_EQ(w->SGrid2->Cell(n + 1, 4).toInt(), n);
    EXPECT_EQ(w->SGrid1->Cell(0, 0), "   RR");
    // Every caption fits its column; the counts of every row, those of the
    // rows added for the classes too, stand right-aligned.
    const auto fits = [](platform::TStringAlignGrid* g, int row, int column) {
        return g->fontMetrics().horizontalAdvance(g->Cell(row, column)) < g->columnWidth(column);
    };
    for (platform::TStringAlignGrid* g : {w->SGrid1, w->SGrid2})
        for (int c = 0; c < g->columnCount(); ++c) {
            EXPECT_TRUE(fits(g, 0, c)) << g->Cell(0, c).toStdString();
            // The last row is the bar-count row. Its caption column is left-aligned and every
            // count column right-aligned.
            EXPECT_EQ(g->CellAlignment(g->rowCount() - 1, c) & Qt::AlignHorizontal_Mask,
                      c == 0 ? Qt::AlignLeft : Qt::AlignRight)
                << g->objectName().toStdString() << " " << c;
            // The row before it is the last class row. The alignment actually set on its item must
            // match what CellAlignment reports, so the classes added after the header are aligned
            // too.
            EXPECT_EQ(g->item(g->rowCount() - 2, c)->textAlignment(),
                      int(g->CellAlignment(g->rowCount() - 2, c)))
                << g->objectName().toStdString() << " " << c;
        }
    for (int row = 1; row <= 11; ++row)
        EXPECT_TRUE(fits(w->RGrid2, row, 0)) << w->RGrid2->Cell(row, 0).toStdString();
    // Column 0 and five further columns of 80 pixels must fit in the grid's width.
    EXPECT_LE(w->RGrid2->columnWidth(0) + 5 * 80, w->RGrid2->width());

    // Bar width: the arrows only, in steps of 25.
    QSpinBox* spin = w->SpinEdit1;
    EXPECT_EQ(spin->value(), 100);
    // The line edit is read-only, so only the arrows change the value.
    EXPECT_TRUE(spin->findChild<QLineEdit*>()->isReadOnly());
    spin->setFocus();
    // Two Down presses take 100 to 50, one step of 25 each. Each change is stored at once.
    QTest::keyClick(spin, Qt::Key_Down);
    QTest::keyClick(spin, Qt::Key_Down);
    EXPECT_EQ(spin->value(), 50);
    EXPECT_EQ(CommonSettings[histogram::BarWidthPercent], 50);
    EXPECT_TRUE(tp.prompts.shown.empty());
}

TEST_F(HistWindow, SetClassIntervalThroughTheDialog)
{
    Load(FixtureFile());
    THistForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    auto type = &qen::test::TypeInto;
    // messages is the number of "Invalid entry!" prompts the case must raise. accepted says
    // whether both widths are stored.
    struct Case {
        const char* name;
        QString rr, bp;
        std::function<void(TBarDlgForm&)> finish;
        int messages;
        bool accepted;
    };
    auto ok = [](TBarDlgForm& d) { QTest::mouseClick(d.OKBtn, Qt::LeftButton); };
    auto enter = [](TBarDlgForm& d) { QTest::keyClick(d.BloodEdit, Qt::Key_Return); };
    auto cancel = [](TBarDlgForm& d) { QTest::mouseClick(d.CancelBtn, Qt::LeftButton); };
    // The entry in BloodEdit was left for BarEdit when the case typed there.
    auto checkFocusThenCancel = [](TBarDlgForm& d) {
        EXPECT_TRUE(d.BarEdit->hasFocus()); // the focus goes to the RR field
        QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
    };
    // In the below-zero case, typing into BarEdit leaves BloodEdit holding -1, which raises one
    // message. Enter then checks again and raises the second.
    const Case cases[] = {
        {"OK stores both", "12.5", "0.5", ok, 0, true},
        {"the limits themselves", "10000", "0.1", enter, 0, true},
        {"zero on OK", "0", "2", ok, 1, false},
        {"below zero, left and then Enter: one message each", "20", "-1", enter, 2, false},
        {"empty on OK", "", "2", ok, 1, false},
        {"out of range on leaving", "20", "150", checkFocusThenCancel, 1, false},
        {"Cancel never checks", "0", "2", cancel, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are reset and Custom2 reloads the profile, so that every case opens the
        // dialog at 20 and 2, even after an accepted case stored other widths.
        CommonSettings[histogram::RRIClassWidth] = 200000;
        CommonSettings[histogram::BPClassWidth] = 20000;
        w->action("Custom2")->trigger(); // the profile gives 20 and 2 again
        ASSERT_DOUBLE_EQ(w->RRIClassWidth(), 20);
        // Cleared so that the count below holds only this case's prompts.
        tp.prompts.shown.clear();
        // The dialog test double calls this in place of running the dialog, and returns its int as
        // the dialog's result.
        tp.dialogs.Then([&](QDialog& dlg) {
            auto& d = static_cast<TBarDlgForm&>(dlg);
            d.show();
            QApplication::setActiveWindow(&d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            EXPECT_EQ(dlg.windowTitle(), "Set Class Interval");
            EXPECT_EQ(d.BarEdit->text(), "20.0000"); // the widths in use
            EXPECT_EQ(d.BloodEdit->text(), "2.00");
            type(d.BloodEdit, c.bp);
            type(d.BarEdit, c.rr);
            c.finish(d);
            // A dialog still on screen after the finish step refused to close, so it counts as
            // rejected. Otherwise its own result decides.
            const int result = d.isVisible() ? QDialog::Rejected : d.result();
            d.hide();
            return result;
        });
        // sbTseg is the button that opens Set Class Interval.
        Click(w->toolButton("sbTseg"));
        EXPECT_EQ(int(tp.prompts.shown.size()), c.messages);
        for (const auto& m : tp.prompts.shown) {
            EXPECT_EQ(m.request.kind, MsgKind::Error);
            EXPECT_EQ(m.request.text, "Invalid entry!");
        }
        const HistResult& r = w->result();
        if (c.accepted) {
            const double rr = c.rr.toDouble(), bp = c.bp.toDouble();
            // Stored widths are the typed value times 10000, rounded: "12.5" becomes 125000 and
            // "0.5" becomes 5000.
            EXPECT_EQ(CommonSettings[histogram::RRIClassWidth], std::llround(rr * 10000));
            EXPECT_EQ(CommonSettings[histogram::BPClassWidth], std::llround(bp * 10000));
            EXPECT_DOUBLE_EQ(w->RRIClassWidth(), rr);
            EXPECT_DOUBLE_EQ(r.series[SeriesId::RRI].classWidth, rr);
            for (SeriesId k : {SeriesId::SBP, SeriesId::MBP, SeriesId::DBP, SeriesId::PP})
                EXPECT_DOUBLE_EQ(r.series[k].classWidth, bp);
            // The grid shows the new RRI width with four decimals: "12.5000" for the first case.
            EXPECT_EQ(w->RGrid2->Cell(11, 1).toStdString(), FormatFixed(rr, 4));
        } else {
            EXPECT_EQ(CommonSettings[histogram::RRIClassWidth], 200000);
            EXPECT_EQ(CommonSettings[histogram::BPClassWidth], 20000);
            EXPECT_DOUBLE_EQ(r.series[SeriesId::RRI].classWidth, 20);
        }
    }
    // The menu item runs the same command.
    tp.dialogs.Then([](QDialog&) { return int(QDialog::Rejected); });
    w->action("SetBarWidth1")->trigger();
    // One dialog for each of the seven cases, plus the one opened from the menu.
    EXPECT_EQ(tp.dialogs.shownClasses.size(), std::size(cases) + 1);
}

TEST_F(HistWindow, ClassExamplesThroughTheWindow)
{
    Load(FixtureFile());
    struct Case {
        const char* name;
        bool automatic;
        double mn, mx;
        double L;
        int n;
        // axisMin and axisMax are the bottom axis's limits after a redraw. In every case they lie
        // half a class outside the bars: L − 10 and L + 20·n − 10, so 590 and 1190 for 30 bars and
        // 1210 for 31.
        double axisMin, axisMax;
    };
    // The fixture's beats lie between 610 and 1190 ms: an automatic range
    // spans them whatever the resampled data's limits, and is widened only
    // for the 1190-ms beat, which lies on the top edge.
    const Case cases[] = {
        {"manual 612.4 .. 1187.6", false, 612.4, 1187.6, 600, 30, 590, 1190},
        {"automatic 612.4 .. 1187.6", true, 612.4, 1187.6, 600, 31, 590, 1210},
        {"automatic, the data from 630", true, 630, 1187.6, 600, 31, 590, 1210},
        {"automatic, the data up to an overshoot", true, 612.4, 18892, 600, 31, 590, 1210},
        {"manual maximum on a multiple", false, 600, 1200, 600, 31, 590, 1210},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An automatic axis takes the resampled data's limits, and a manual one takes the scale
        // limits. Each case writes only the pair that its mode reads.
        CommonSettings[common::RRIAxisAutomatic] = c.automatic ? 1 : 0;
        (c.automatic ? RRIDataMin : RRIScaleMin) = c.mn;
        (c.automatic ? RRIDataMax : RRIScaleMax) = c.mx;
        THistForm* w = OpenWithButton();
        ASSERT_NE(w, nullptr);
        const HistSeries& s = w->result().series[SeriesId::RRI];
        EXPECT_DOUBLE_EQ(s.lowerBound, c.L);
        EXPECT_EQ(s.barCount, c.n);
        if (c.automatic) {
            // With automatic limits, every analysed beat must fall in some class.
            EXPECT_EQ(s.counted, s.n);
        }
        EXPECT_DOUBLE_EQ(s.binCenter[1], c.L + 20);
        EXPECT_EQ(w->RGrid2->Cell(11, 1), "20.0000");
        // The RR class table's bar-count row, row n + 1, repeats n.
        EXPECT_EQ(w->SGrid1->Cell(c.n + 1, 1).toInt(), c.n);
        w->ChartHist->Redraw();
        EXPECT_DOUBLE_EQ(w->ChartHist->AxisMinimum(platform::ChartAxisId::Bottom), c.axisMin);
        EXPECT_DOUBLE_EQ(w->ChartHist->AxisMaximum(platform::ChartAxisId::Bottom), c.axisMax);
        const std::string text = Save(w, "classes.txt");
        // The bar-count line must be followed directly by the blood-pressure section.
        EXPECT_NE(text.find("\r\nNo. of Bars = " + std::to_string(c.n) + "\r\n  \r\n  BP\r\n"),
                  std::string::npos);
        // The window is closed so that the next case opens a new one with its own settings.
        Click(w->windowButton(0));
    }
}

TEST_F(HistWindow, ResultsFileEqualsTheGoldenFileAndAnIndependentComputation)
{
    Load(FixtureFile());
    // Four decimals, as in the golden file.
    DecimalsExtended = 4;
    // Both axes are set by hand, so the classes written to the file do not depend on the data's
    // limits.
    CommonSettings[common::RRIAxisAutomatic] = 0;
    RRIScaleMin = 612.4;
    RRIScaleMax = 1187.6;
    CommonSettings[common::BPAxisAutomatic] = 0;
    BPScaleMin = 20;
    BPScaleMax = 160;
    THistForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    const std::string text = Save(w, "results.txt");
    // Saving asks for a file exactly once, with the histogram filter and the txt suffix.
    ASSERT_EQ(tp.files.asked.size(), 1u);
    EXPECT_EQ(tp.files.asked[0].second.filters, QStringList{"Histogram Analysis files (*.txt)"});
    EXPECT_EQ(tp.files.asked[0].second.defaultSuffix, "txt");

    EXPECT_TRUE(
        test::MatchesGoldenFile(text, test::TestDataDir() / "plots" / "hist_fixture.expected.txt"));

    // Moments in long double over the analysed beats, bars by brute force.
    const auto beats = FixtureBeats();
    const HistResult& r = w->result();
    // n is the number of analysed beats. The reference sums divide by it, so the range below must
    // hold exactly n beats of the fixture.
    const int32_t n = r.series[SeriesId::RRI].n;
    ASSERT_GE(n, 100);
    ASSERT_LE(size_t(n), beats.size());
    // first and last are both inclusive, and they index the fixture's rows as FixtureBeats returns
    // them.
    const RangeBeats range = CurrentAnalysisInput().rangeBeats;
    const char* const captions[] = {
        "  Mean              = ", "  Std. Deviation    = ", "  Std. Error        = ",
        "  Skeweness         = ", "  Kurtosis          = ", "  Dispersion        = "};
    std::vector<std::vector<double>> rows;
    for (const char* caption : captions)
        rows.push_back(RowValues(text, caption));
    // S is the number of selected samples. Bar quantities are scaled to it.
    const double S = TimeRange.SelCount;
    // k indexes the beat's column, and the value at position k of each parsed row belongs to
    // series number k + 1.
    for (int k = 0; k < SeriesCount; ++k) {
        SCOPED_TRACE(k);
        long double sum = 0;
        for (int32_t i = range.first; i <= range.last; ++i)
            sum += beats[size_t(i)][size_t(k)];
        const long double mean = sum / n;
        long double m2 = 0, m3 = 0, m4 = 0;
        for (int32_t i = range.first; i <= range.last; ++i) {
            const long double d = beats[size_t(i)][size_t(k)] - mean;
            m2 += d * d;
            m3 += d * d * d;
            m4 += d * d * d * d;
        }
        // The standard deviation uses n − 1. Skewness and kurtosis use the moments over n, with 3
        // taken off the kurtosis, and the dispersion is sd over the mean.
        const long double sd = std::sqrt(m2 / (n - 1));
        const long double ref[6] = {mean,
                                    sd,
                                    sd / std::sqrt((long double)n),
                                    (m3 / n) / std::pow(m2 / n, 1.5L),
                                    (m4 / n) / ((m2 / n) * (m2 / n)) - 3,
                                    sd / mean};
        for (int row = 0; row < 6; ++row) {
            ASSERT_EQ(rows[size_t(row)].size(), 5u) << captions[row];
            // Half a unit of the fourth decimal, widened a little so that a value rounded exactly
            // at the half still passes.
            EXPECT_NEAR(rows[size_t(row)][size_t(k)], double(ref[row]), 0.5e-4 * 1.000001)
                << captions[row];
        }

        // Every bar's quantity: its beats counted one by one, scaled to S.
        const HistSeries& s = r.series[SeriesOfNumber(k + 1)];
        const double w2 = s.classWidth;
        int64_t counted = 0;
        std::vector<int64_t> count(size_t(s.barCount), 0);
        for (int32_t i = range.first; i <= range.last; ++i)
            for (size_t j = 0; j < count.size(); ++j) {
                // Class j is half-open: [lo, lo + w). lo lies half a width below the centre of
                // class 0, plus j widths. A beat on the upper edge goes to the next class.
                const double lo = s.binCenter[0] + double(j) * w2 - w2 / 2;
                if (beats[size_t(i)][size_t(k)] >= lo && beats[size_t(i)][size_t(k)] < lo + w2) {
                    ++count[j];
                    ++counted;
                }
            }
        ASSERT_GT(counted, 0);
        int64_t drawn = 0;
        for (size_t j = 0; j < count.size(); ++j) {
            // Each bar is rounded to the nearest whole share of S. For example, S = 300 with 7 of
            // 140 counted beats gives floor(15 + 0.5) = 15.
            const int64_t q = int64_t(std::floor(S * double(count[j]) / double(counted) + 0.5));
            EXPECT_EQ(HistBarQuantity(s, j, int32_t(S)), q) << j;
            drawn += q;
        }
        // Each rounding moves a bar by at most one half, so the total stays within one per bar of
        // S.
        EXPECT_NEAR(double(drawn), S, double(count.size()));
    }
}

TEST_F(HistWindow, ReportOnA4AndLetter)
{
    Load(FixtureFile());
    // Three decimals, the precision at which the measures are looked for in the PDF text.
    DecimalsExtended = 3;
    CommonSettings[histogram::ShowStatistics] = 1;
    THistForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    const HistResult& r = w->result();
    // Paper format 0 gives the A4 file and 1 the Letter file.
    for (auto [format, name] :
         {std::pair{0, "histogram-A4.pdf"}, std::pair{1, "histogram-Letter.pdf"}}) {
        SCOPED_TRACE(name);
        const QString pdf = PrintReport(w, format, name);
        const QString text = test::PdfText(pdf);
        for (const char* s : {"Histogram of stat_fixture.VOR from 0 to", "Class Interval",
                              "Variability Index", "Skeweness", "RRI (ms)", "PP (mmHg)",
                              "RR Interval (ms)", "Blood Pressure (mmHg)", "Median"})
            EXPECT_TRUE(text.contains(s)) << s;
        // The title once: above the charts, not again in the RRI chart.
        EXPECT_EQ(text.count("Histogram of stat_fixture.VOR"), 1);
        // Every measure of every series must appear as printed, formatted with three decimals.
        for (int row = 0; row < HistMeasureCount; ++row)
            for (int k = 0; k < SeriesCount; ++k)
                EXPECT_TRUE(text.contains(QString::fromStdString(
                    FormatFixed(HistMeasure(r.series[SeriesOfNumber(k + 1)], row), 3))))
                    << row << " " << k;
    }
}

TEST_F(HistWindow, PreviewIsModalAndGuarded)
{
    Load(FixtureFile());
    THistForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    // Runs while the preview dialog is up. Triggering print from inside it must not show another
    // dialog.
    tp.dialogs.Then([&](QDialog& dlg) {
        EXPECT_TRUE(dlg.isModal() || dlg.windowModality() != Qt::NonModal);
        EXPECT_TRUE(w->report().PreviewBusy());
        w->action("FilePrintItem")->trigger(); // no second preview
        return int(QDialog::Rejected);
    });
    Click(w->toolButton("sbPreview"));
    // Only the first preview was shown, and the histogram window is still the current one.
    EXPECT_EQ(tp.dialogs.shownClasses.size(), 1u);
    EXPECT_EQ(Current(), w);
}

TEST_F(HistWindow, RecordingsWithoutUsablePressuresOpen)
{
    struct Case {
        const char* name;
        std::string text;
    };
    std::string zeros, someMissing;
    for (int i = 0; i < 120; ++i) {
        // 120 beats whose times grow by 800 ms plus (i % 7)·13 ms, with RR intervals from 780 to
        // 869 ms.
        const double t = 800.0 * (i + 1) + (i % 7) * 13;
        const int rri = 780 + (i * 37) % 90;
        zeros += FormatFixed(t, 3) + " " + std::to_string(rri) + " 0 0 0\n";
        // Every tenth beat, starting with beat 3, has zero pressures in the gaps recording. The
        // zeros recording has zero pressures throughout.
        const bool gap = i % 10 == 3;
        someMissing += FormatFixed(t, 3) + " " + std::to_string(rri) + " " +
                       (gap ? "0 0 0"
                            : std::to_string(110 + i % 9) + " " + std::to_string(90 + i % 5) + " " +
                                  std::to_string(70 + i % 4)) +
                       "\n";
    }
    const Case cases[] = {{"zeros.VOR", zeros}, {"gaps.VOR", someMissing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadText(c.name, c.text);
        THistForm* w = OpenWithButton();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(tp.prompts.shown.empty());
        // Every cell is a number or n/a.
        for (int row = 1; row <= 11; ++row)
            for (int k = 1; k <= SeriesCount; ++k) {
                const std::string cell = w->RGrid2->Cell(row, k).toStdString();
                // Every grid cell either parses as a number or reads "n/a".
                EXPECT_TRUE(cell == "n/a" || TryParseFloat(cell)) << row << " " << k << cell;
            }
        // RRI's mean is computed, pressures or not.
        EXPECT_NE(w->RGrid2->Cell(1, 1), "n/a");
        const std::string text = Save(w, std::string(c.name) + ".txt");
        // Even with empty series the file keeps its closing line.
        EXPECT_TRUE(text.ends_with("  \r\n")) << text;
        for (const char* name : {"SBP from", "MBP from", "DBP from", "PP from"})
            EXPECT_NE(text.find(name), std::string::npos);
        EXPECT_EQ(text.find("nan"), std::string::npos);
        EXPECT_NE(text.find("  Skeweness         = "), std::string::npos);
        if (c.text == zeros) {
            // A series without readings lists no classes and says n/a, as
            // its statistics do: on screen and in the file.
            for (const char* name : {"SBP", "MBP", "DBP", "PP"})
                EXPECT_NE(text.find(std::string(name) +
                                    " from  <=> to            Quantity\r\nNo. of Bars = n/a\r\n"),
                          std::string::npos)
                    << name;
            // Only the header and one row of "n/a" remain in the blood-pressure table.
            EXPECT_EQ(w->SGrid2->rowCount(), 2);
            for (int k = 1; k <= 4; ++k)
                EXPECT_EQ(w->SGrid2->Cell(1, k), "n/a") << k;
            // The RR table's bar-count row still holds a number.
            EXPECT_NE(w->SGrid1->Cell(w->SGrid1->rowCount() - 1, 1), "n/a");
        } else {
            // In the gaps recording, every series has readings, so no section says n/a.
            EXPECT_EQ(text.find("No. of Bars = n/a"), std::string::npos);
        }
        Click(w->windowButton(0));
    }
}

TEST_F(HistWindow, BarsScaleToTheAnalysedBeatsWhilePaging)
{
    Load(FixtureFile());
    // Paging on page 2 narrows the published selection below the whole record. The precondition
    // below checks this.
    PagingOn = true;
    PageInfo page;
    page.on = true;
    page.pointsPerPage = PagingPointsPerPage();
    page.page = 2;
    PublishRange(page);
    ASSERT_LT(TimeRange.SelCount, Resampled.ResCount);
    THistForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    // The whole record is analysed: the drawn bars add up to its samples.
    const HistSeries& s = w->result().series[SeriesId::RRI];
    // Although the selection is one page, every resampled sample is counted.
    EXPECT_EQ(s.counted, s.n);
    double drawn = 0;
    for (const PlotPoint& p : s.bars)
        drawn += p.y;
    // The bar heights must add up to the whole record's samples, to within a relative 1e-6.
    EXPECT_NEAR(drawn, Resampled.ResCount, 1e-6 * Resampled.ResCount);
}

// The results table opens where it covers the fewest bars, inside a plot
// and so off every axis label: on a 22-hour RR-only recording, and on a
// minute of the fixture, whose bars fill their plots.
TEST_F(HistWindow, ResultsTableOpensOffTheBarsAndTheAxisLabels)
{
    CommonSettings[histogram::ShowResults] = 1;
    // A fixed size for the main window, so that the charts and the table get the same room on
    // every run.
    form->resize(1024, 720);
    // Renders each chart and counts the pixels that have a visible bar's exact colour. It also
    // counts how many of them fall under the table, and how many plots wholly contain the table.
    auto check = [&] {
        THistForm* w = OpenWithButton();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->RGrid2->isVisible());
        const QRect table = w->RGrid2->geometry();
        int inside = 0, covered = 0, bars = 0;
        for (platform::Chart* c : {w->ChartHist, w->Chart2}) {
            const QRect plot = c->PlotRect().translated(c->pos());
            inside += plot.contains(table);
            const QImage image = c->ToImage();
            const QRect under = table.translated(-c->pos());
            for (int k = 0; k < SeriesCount; ++k) {
                const platform::ChartSeries& b = *w->bars[size_t(k)];
                // Only visible bars of this chart are counted. The bar series of both charts are
                // kept in one list.
                if (!b.Visible() || b.Plottable()->parentPlot() != c)
                    continue;
                const QRgb colour = b.Color().rgb();
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (image.pixel(x, y) == colour) {
                            ++bars;
                            covered += under.contains(x, y);
                        }
            }
        }
        // The table must lie wholly inside exactly one plot.
        EXPECT_EQ(inside, 1) << "table at " << table.x() << "," << table.y();
        ASSERT_GT(bars, 0);
        // Fewer than a tenth of the bar pixels may lie under the table.
        EXPECT_LT(covered, bars / 10);
    };
    {
        SCOPED_TRACE("22 h without pressures");
        test::GeneratedRecording g;
        g.seconds = 22 * 3600;
        g.pauseMs = 7500;
        g.pressures = false;
        LoadText("holter.VOR", test::RecordingText(g));
        check();
    }
    {
        SCOPED_TRACE("a minute");
        Load(FixtureFile());
        // Zooms in and then publishes a default page, which leaves paging off.
        ApplySetZoom(100, 160);
        PublishRange({});
        check();
    }
}

// The window on the smallest screen, the class intervals as a first start
// leaves them.
class HistWindowSmallScreen : public test::SmallScreenWindowTest
{
  protected:
    // Button 4 opens the histogram, as in HistWindow.
    THistForm* OpenHistogram() { return OpenWithButton<THistForm>(4); }
};

// Each label must lie inside the plot, and no two may intersect. Every pair is checked once.
void ExpectApart(const std::vector<QRectF>& labels, const QRectF& plot)
{
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_TRUE(plot.contains(labels[i])) << i;
        for (size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(labels[i].intersects(labels[j])) << i << " and " << j;
    }
}

// The corner the results table takes, by the scores alone.
TEST(HistResultsCorner, TheTableTakesTheCornerThatCoversLeast)
{
    const QSize table(100, 50);
    const QRect plot(0, 0, 400, 300);
    const QPoint fallback(-1, -1);
    // Corners sit 4 pixels inside the plot. The upper-right x is 400 − 1 − 4 − 100 = 295.
    const QPoint upperLeft(4, 4), upperRight(400 - 1 - 4 - 100, 4);
    const QRectF leftBar(10, 10, 40, 290), rightBar(350, 10, 40, 290);
    const struct {
        const char* what;
        std::vector<PlotBars> plots;
        QPoint expected;
    } cases[] = {
        {"no bars: the first corner", {{plot, {}, {}}}, upperLeft},
        {"a bar on the left", {{plot, {leftBar}, {}}}, upperRight},
        {"a bar on the right", {{plot, {rightBar}, {}}}, upperLeft},
        {"a smaller bar on the left", {{plot, {QRectF(10, 40, 20, 10), rightBar}, {}}}, upperLeft},
        {"a note outweighs a bar", {{plot, {rightBar}, QRectF(40, 30, 60, 20)}}, upperRight},
        {"a plot too small for the table loses to one with room",
         {{QRect(0, 0, 60, 300), {}, {}},
          {QRect(0, 400, 400, 300), {leftBar.translated(0, 400)}, {}}},
         QPoint(400 - 1 - 4 - 100, 404)},
        {"no plot with room", {{QRect(0, 0, 0, 0), {}, {}}}, fallback},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeastCoveringCorner(table, c.plots, fallback), c.expected) << c.what;
}

TEST_F(HistWindowSmallScreen, TheHistogramOpensWithItsBarsInEveryShippedProfile)
{
    LoadFixture();
    // Every profile must show the RRI bars and those of SBP.
    for (uint8_t profile : {1, 2, 3}) {
        SCOPED_TRACE(int(profile));
        CurrentDesktop = profile;
        THistForm* w = OpenHistogram();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->ShowBars());
        EXPECT_TRUE(w->toolButton(QStringLiteral("sbBarPlot"))->isChecked());
        EXPECT_TRUE(w->bars[0]->Visible());
        EXPECT_TRUE(w->bars[1]->Visible()); // SBP, the series selected
    }
}

// One 7.5-s interval among intervals near 800 ms: the classes reach the
// pause, not the resampling's overshoot after it.
TEST_F(HistWindowSmallScreen, ALongPauseDoesNotStretchTheClasses)
{
    test::GeneratedRecording g;
    g.seconds = 1500;
    g.pauseMs = 7500;
    LoadText("pause.VOR", test::RecordingText(g), 300);
    const double resampledMax =
        *std::max_element(Resampled.ResRRI.begin(), Resampled.ResRRI.begin() + Resampled.ResCount);
    // A precondition: the resampled maximum exceeds 11250 ms. Without that overshoot, the test
    // would not tell the pause from it.
    ASSERT_GT(resampledMax, 1.5 * 7500) << "the spline should overshoot here";
    CommonSettings[common::RRIAxisAutomatic] = 1;
    THistForm* w = OpenHistogram();
    ASSERT_NE(w, nullptr);
    const HistSeries& rri = w->result().series[SeriesId::RRI];
    EXPECT_EQ(rri.counted, rri.n); // every beat in a class, the pause too
    // The axis may reach at most two classes beyond the 7.5-s pause.
    EXPECT_LE(rri.axisMax, 7500 + 2 * rri.classWidth);
    EXPECT_LE(w->ChartHist->AxisMaximum(ChartAxisId::Bottom), 7500 + 2 * rri.classWidth);
}

// Mean, median and mode lie close together on a long recording: their
// labels move apart, on screen and at the sizes of the A4 and Letter
// reports' charts.
TEST_F(HistWindowSmallScreen, StatisticsLabelsNeverOverlap)
{
    test::GeneratedRecording g;
    g.seconds = 6 * 3600;
    LoadText("long.VOR", test::RecordingText(g), 60);
    CommonSettings[histogram::ShowStatistics] = 1;
    THistForm* w = OpenHistogram();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->MarksShown(0));
    const HistSeries& rri = w->result().series[SeriesId::RRI];
    // A precondition: mean and mode lie within three classes of each other, close enough that
    // their labels would collide if placed where they stand.
    ASSERT_LT(std::fabs(rri.mean - rri.mode), 3 * rri.classWidth); // close together
    for (platform::Chart* c : {w->ChartHist, w->Chart2}) {
        // Replotted first, so the label rectangles describe the current layout.
        c->replot();
        ASSERT_GE(c->MarkLabelRects().size(), 5u);
        ExpectApart(c->MarkLabelRects(), c->PlotRect());
    }
    // The report copies' sizes (form pixels): A4 and Letter.
    for (QSizeF size : {QSizeF(640, 244), QSizeF(634, 214)}) {
        SCOPED_TRACE(size.height());
        QImage paper(size.toSize(), QImage::Format_ARGB32);
        QPainter p(&paper);
        // Rendering at the report's size lays the labels out again. The rectangles read next
        // belong to that size.
        w->ChartHist->Render(p, QRectF(QPointF(0, 0), size));
        p.end();
        const std::vector<QRectF> labels = w->ChartHist->MarkLabelRects();
        // Exactly five labels: mean, the two deviations, mode and median.
        ASSERT_EQ(labels.size(), 5u);
        ExpectApart(labels, QRectF(QPointF(0, 0), size));
    }
}

// OK and Enter check both fields, whichever the focus left last.
TEST_F(HistWindowSmallScreen, SetClassIntervalRefusesAnOutOfRangeWidthOnEveryWayOut)
{
    LoadFixture();
    THistForm* w = OpenHistogram();
    ASSERT_NE(w, nullptr);
    // The wrong width is typed last, so that no leaving of a field reports it.
    struct Case {
        const char* name;
        QString rr, bp;
        bool bpLast;
        std::function<void(TBarDlgForm&)> finish;
    };
    const Case cases[] = {
        {"150 mmHg, Tab and OK", "20", "150", true,
         [](TBarDlgForm& d) {
             // From BloodEdit, Tab must reach OK directly, so the value is checked only by OK.
             QTest::keyClick(d.BloodEdit, Qt::Key_Tab);
             EXPECT_TRUE(d.OKBtn->hasFocus());
             QTest::mouseClick(d.OKBtn, Qt::LeftButton);
         }},
        {"0.5 ms and Enter", "0.5", "2", false,
         [](TBarDlgForm& d) { QTest::keyClick(d.BarEdit, Qt::Key_Return); }},
        {"20000 ms and OK", "20000", "2", false,
         [](TBarDlgForm& d) { QTest::mouseClick(d.OKBtn, Qt::LeftButton); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tp.prompts.shown.clear();
        // Set if the dialog was still on screen after the finish step, which means it refused the
        // entry.
        bool stayed = false;
        tp.dialogs.Then([&](QDialog& dlg) {
            auto& d = static_cast<TBarDlgForm&>(dlg);
            d.show();
            QApplication::setActiveWindow(&d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            if (c.bpLast) {
                test::TypeInto(d.BarEdit, c.rr);
                test::TypeInto(d.BloodEdit, c.bp);
            } else {
                test::TypeInto(d.BloodEdit, c.bp);
                test::TypeInto(d.BarEdit, c.rr);
            }
            // Typing alone must not raise a prompt, because the bad width is never left by a
            // change of focus.
            EXPECT_TRUE(tp.prompts.shown.empty());
            c.finish(d);
            stayed = d.isVisible();
            d.hide();
            return int(QDialog::Rejected);
        });
        Click(w->toolButton(QStringLiteral("sbTseg")));
        // The dialog stays open and raises exactly one prompt, and both stored widths stay at
        // their SetUp values.
        EXPECT_TRUE(stayed);
        ASSERT_EQ(tp.prompts.shown.size(), 1u);
        EXPECT_EQ(tp.prompts.shown[0].request.text, "Invalid entry!");
        EXPECT_EQ(CommonSettings[histogram::RRIClassWidth], 200000);
        EXPECT_EQ(CommonSettings[histogram::BPClassWidth], 20000);
    }
}

} // namespace
} // namespace qen
