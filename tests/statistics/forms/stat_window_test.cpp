// ctest-labels: statistics-window data-fixes view-fixes
// The Statistics window used as a user uses it: opened with the main
// window's button and menu item on a loaded recording, its grids, the
// Decimal Places dialog, profiles, the results file (against a golden file
// and an independent long-double computation), the report on A4 and Letter
// (read back with pdftotext), and the window buttons' checks.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/TimeDomainView.h"
#include "platform/AlignedGrid.h"
#include "platform/NumericEdit.h"
#include "platform/Registry.h"
#include "platform/ReportOutput.h"
#include "platform/TestDoubles.h"
#include "state/RangeSelection.h"
#include "state/SettingsSlots.h"
#include "state/StatisticsState.h"
#include "state/Variable.h"
#include "statistics/StatResults.h"
#include "statistics/forms/TStatDlgForm.h"
#include "statistics/forms/TStatForm.h"
#include "support/GoldenFile.h"
#include "support/PdfTools.h"
#include "support/TestEnv.h"
#include "support/Typing.h"
#include "support/WindowTestFixture.h"

namespace qen
{
namespace
{

namespace fs = std::filesystem;
using platform::MsgKind;
using platform::MsgResult;

// Stands in for the windows other issues build, so that the Statistics
// window's buttons for them can be used.
class OtherWindow : public TAnalysisWindow
{
  public:
    // Passes the spec built from the kind alone to the base window, so each of the three
    // registered kinds gets a window that knows its kind and does nothing else.
    explicit OtherWindow(AnalysisKind k) : TAnalysisWindow(Spec(k)) {}

  protected:
    // Only the kind and the caption are set; every other field keeps the value AnalysisWindowSpec
    // gives it by default.
    static AnalysisWindowSpec Spec(AnalysisKind k)
    {
        AnalysisWindowSpec s;
        s.kind = k;
        s.caption = QStringLiteral("Other");
        return s;
    }
    // Compute and Show are empty, so one of these windows shows no results of its own; the tests
    // only check that it opened in place of the Statistics window and then close it with its
    // button 0.
    void Compute(const WindowInputs&) override {}
    void Show() override {}
};

using test::PrinterToFile;

// Reads a saved file whole into a string, so the tests can search it for rows and compare it byte
// for byte with another file.
std::string Read(const std::string& file)
{
    return test::ReadWholeFile(file);
}

// The row labels of the results file, in row order.
constexpr const char* FileRowLabels[StatRowCount] = {
    "  Maximum          = ", "  Minimum          = ", "  Max./Min.        = ",
    "  Range            = ", "  Mean of NN       = ", "  Mean of dN (MSD) = ",
    "  Median           = ", "  95% Conf. Interv.= ", "  99% Conf. Interv.= ",
    "  Coef. of Variance= ", "  Variance         = ", "  Std. Deviation   = ",
    "  Std. Error       = ", "  SDSD             = ", "  RMSSD            = "};

// The tests reach the main window, the recorded test doubles and the temporary folder through
// form, tp and dir, which come from test::WindowTest because this class does not declare them.
class StatWindow : public test::WindowTest
{
  protected:
    // Each factory for the Segmented, AR and FFT windows is set back to null before the base
    // teardown, so OtherWindow factories registered by one test do not carry over into the next.
    void TearDown() override
    {
        for (AnalysisKind k : {AnalysisKind::Segmented, AnalysisKind::AR, AnalysisKind::FFT})
            RegisterAnalysisWindow(k, nullptr);
        WindowTest::TearDown();
    }

    // Loads a recording as the command line does, with fixed file data.
    void Load(const fs::path& source, int segmentLength = 30)
    {
        // After the base load, the file date and time texts are replaced with fixed values, so the
        // grids, the results file and the report read the same whatever timestamp the fixture file
        // has on disk.
        WindowTest::Load(source, segmentLength);
        FileDateText = "03.11.2025";
        FileTimeText = "14:05:09";
    }
    // Uses the default segment length of 30 s, which is where the "4 x 30 s" in the file-info grid
    // and the 30 in the reference computation come from.
    void LoadFixture() { Load(test::StatFixtureFile()); }

    // Gives the top window as a TStatForm, or null when nothing is open or another kind of window
    // is on top; the button tests rely on that null after an OtherWindow replaces the Statistics
    // window.
    TStatForm* Current() { return WindowTest::Current<TStatForm>(); }
    // Clicks button 1 of the main window, the Statistics button, and returns the window it opened.
    TStatForm* OpenWithButton() { return WindowTest::OpenWithButton<TStatForm>(1); }
    // Each lambda captures its own kind by value, so every factory builds an OtherWindow of the
    // kind it was registered for.
    void RegisterOthers()
    {
        for (AnalysisKind k : {AnalysisKind::Segmented, AnalysisKind::AR, AnalysisKind::FFT})
            RegisterAnalysisWindow(k, [k] { return new OtherWindow(k); });
    }
};

// ---- Independent computation of the fixture's statistics --------------------

struct Beat {
    // time is in seconds from the first beat; value holds RRI, SBP, MBP and DBP as read, then PP
    // as SBP minus DBP.
    float time, value[5];
};

// Reads five whitespace-separated numbers per beat and stops at the first token that does not
// parse. Times in the file are in milliseconds and are made relative to the first beat: a beat at
// 1500 after a first beat at 1000 gets time 0.5.
std::vector<Beat> FixtureBeats()
{
    std::ifstream in(test::TestDataDir() / "statistics" / "stat_fixture.VOR");
    std::vector<Beat> beats;
    double t0 = 0;
    double t, rri, sbp, mbp, dbp;
    while (in >> t >> rri >> sbp >> mbp >> dbp) {
        if (beats.empty())
            t0 = t;
        Beat b{};
        // The difference is taken in double and only then rounded to float.
        b.time = float((t - t0) / 1000.0);
        b.value[0] = float(rri);
        b.value[1] = float(sbp);
        b.value[2] = float(mbp);
        b.value[3] = float(dbp);
        // PP is computed from the two values after they have been rounded to float, not from the
        // doubles read.
        b.value[4] = b.value[1] - b.value[3];
        beats.push_back(b);
    }
    return beats;
}

// all holds the fifteen results rows in the order of FileRowLabels for each of the five series;
// segmented holds SDANN, SDNN Index and SDASD, in the order the golden-file test reads them.
struct Reference {
    long double all[15][5];
    long double segmented[3][5];
};

// Sample standard deviation with n - 1 in the divisor, computed in two passes. With fewer than two
// values the result is not a number.
long double SD(const std::vector<long double>& v)
{
    long double mean = 0, sq = 0;
    for (long double x : v)
        mean += x;
    mean /= v.size();
    for (long double x : v)
        sq += (x - mean) * (x - mean);
    return std::sqrt(sq / (v.size() - 1));
}

// Computes every results row in long double, apart from the program, so that the results file can
// be checked against numbers that do not share its arithmetic.
Reference ReferenceOf(const std::vector<Beat>& beats, double recordDuration, int L)
{
    Reference r{};
    const size_t n = beats.size();
    // Two-sided t for df = n - 1 = 174: the table's row for df 160.
    const long double t95 = 1.975L, t99 = 2.607L;
    for (int k = 0; k < 5; ++k) {
        std::vector<long double> v;
        for (const Beat& b : beats)
            v.push_back(b.value[k]);
        // max_element and min_element need a non-empty series; the fixture has 175 beats.
        const long double mx = *std::max_element(v.begin(), v.end());
        const long double mn = *std::min_element(v.begin(), v.end());
        long double sum = 0, absd = 0, d2 = 0, dsum = 0;
        // One pass gathers the sum, the sum of absolute successive differences, the sum of their
        // squares and their plain sum, which the second pass needs for the mean difference.
        for (size_t i = 0; i < n; ++i) {
            sum += v[i];
            if (i > 0) {
                const long double d = v[i] - v[i - 1];
                absd += std::fabs(d);
                d2 += d * d;
                dsum += d;
            }
        }
        const long double mean = sum / n;
        long double sq = 0, dd = 0;
        for (size_t i = 0; i < n; ++i) {
            sq += (v[i] - mean) * (v[i] - mean);
            if (i > 0) {
                // Each successive difference minus the mean difference dsum / (n - 1), so dd is
                // the spread of the differences about their own mean, which gives SDSD.
                const long double d = v[i] - v[i - 1] - dsum / (n - 1);
                dd += d * d;
            }
        }
        std::vector<long double> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        // The variance divides by n - 1; the standard error divides the SD by the square root of
        // n.
        const long double var = sq / (n - 1), sd = std::sqrt(var),
                          se = sd / std::sqrt((long double)n);
        // Confidence half-widths are the standard error times t. The coefficient of variation is a
        // percentage. SDSD divides by n - 2 because the n - 1 differences lose one degree of
        // freedom to their mean. RMSSD divides by n - 1.
        const long double values[15] = {mx,
                                        mn,
                                        mx / mn,
                                        mx - mn,
                                        mean,
                                        absd / (n - 1),
                                        sorted[n / 2],
                                        se * t95,
                                        se * t99,
                                        100 * sd / mean,
                                        var,
                                        sd,
                                        se,
                                        std::sqrt(dd / (n - 2)),
                                        std::sqrt(d2 / (n - 1))};
        for (int row = 0; row < 15; ++row)
            r.all[row][k] = values[row];
    }
    // Whole segments of L s from 0: a segment a..b holds the beats later
    // than a up to and including the first beat at or after b.
    const int count = int(std::nearbyint(recordDuration)) / L;
    for (int k = 0; k < 5; ++k) {
        std::vector<long double> means, sds;
        for (int j = 0; j < count; ++j) {
            const double a = double(j) * L, b = double(j + 1) * L;
            std::vector<long double> seg;
            for (const Beat& beat : beats) {
                // The push comes before the break, so the beat that ends a segment is in it, and
                // when it is later than b it also opens the next segment. The first beat, at time
                // 0, is in no segment because the test against a is strict.
                if (beat.time > a)
                    seg.push_back(beat.value[k]);
                if (beat.time >= b)
                    break;
            }
            long double m = 0;
            for (long double x : seg)
                m += x;
            means.push_back(m / seg.size());
            sds.push_back(SD(seg));
        }
        long double index = 0;
        for (long double s : sds)
            index += s;
        // SDANN is the SD of the segment means, SDNN Index the mean of the segment SDs, and SDASD
        // the SD of the segment SDs.
        r.segmented[0][k] = SD(means);
        r.segmented[1][k] = index / sds.size();
        r.segmented[2][k] = SD(sds);
    }
    return r;
}

// The five numbers after a row label of the results file.
std::vector<double> ValuesOf(const std::string& file, const std::string& label)
{
    std::istringstream lines(file);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(label, 0) == 0) {
            std::istringstream values(line.substr(label.size()));
            std::vector<double> v;
            double x;
            // Reading stops at the first token that is not a number, such as "n/a", so a row
            // holding one gives fewer than five values and fails the size checks in the test.
            while (values >> x)
                v.push_back(x);
            return v;
        }
    // An empty vector means no line began with the label.
    return {};
}

} // namespace

TEST_F(StatWindow, OpensFromTheMainWindowsButtonAndMenuItem)
{
    // The main window's Statistics button stays disabled until a recording is loaded.
    EXPECT_FALSE(form->windowButton(1)->isEnabled()); // nothing loaded
    LoadFixture();
    ASSERT_TRUE(form->windowButton(1)->isEnabled());
    ASSERT_TRUE(form->action("Statistics1")->isEnabled());

    TStatForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Statistics");
    // Opening maximises the subwindow, hides the time-domain chart and checks the Statistics menu
    // item.
    EXPECT_TRUE(form->mdiArea()->subWindowList()[0]->isMaximized());
    EXPECT_TRUE(form->timeView()->Chart1->isHidden());
    EXPECT_TRUE(form->action("Statistics1")->isChecked());
    // The eight window buttons sit side by side from x = 576, each one width of button 7 to the
    // right of the one before; with a width of 24 they would be at 576, 600, up to 744.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(w->windowButton(k)->x(), 576 + k * w->windowButton(7)->width()) << k;

    // The window's own button runs no command; back to the time domain.
    QTest::mouseClick(w->windowButton(1), Qt::LeftButton);
    // Clicking the window's own Statistics button leaves the same window on top.
    EXPECT_EQ(Current(), w);
    Click(w->windowButton(0));
    EXPECT_EQ(OpenWindows(), 0);
    EXPECT_FALSE(form->timeView()->Chart1->isHidden());
    EXPECT_FALSE(form->action("Statistics1")->isChecked());

    // The menu item opens the window just as the button does, and its Close1 action ends it again
    // without any prompt.
    form->action("Statistics1")->trigger();
    ASSERT_NE(Current(), nullptr);
    Current()->action("Close1")->trigger();
    EXPECT_EQ(OpenWindows(), 0);
    EXPECT_TRUE(tp.prompts.shown.empty());
}

TEST_F(StatWindow, GridsShowTheEngineResultsWithTheDecimalsRule)
{
    LoadFixture();
    DecimalsBasic = 0;
    DecimalsExtended = 3;
    TStatForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    const StatisticsRows& rows = w->rows();
    ASSERT_TRUE(rows.segmentsAvail);
    // Maximum, Minimum, Range and Median without decimals; the rest with
    // three; the coefficient of variation with " %", the rest with blanks.
    for (int r = 0; r < StatRowCount; ++r) {
        SCOPED_TRACE(r);
        // Rows 0, 1, 3 and 6 are Maximum, Minimum, Range and Median, the rows that take the basic
        // decimals.
        const bool basic = r == 0 || r == 1 || r == 3 || r == 6;
        for (int k = 0; k < SeriesCount; ++k) {
            // Each cell is the number followed either by " %" or by three blanks, so every cell in
            // a column has the same length after the number.
            const QString expected =
                QString::fromStdString(FormatFixed(rows.all[r][k], basic ? 0 : 3)) +
                (r == int(StatRow::CV) ? " %" : "   ");
            // Grid cells are offset by one from the rows array because row 0 and column 0 hold the
            // headings.
            EXPECT_EQ(w->SGrid1->Cell(r + 1, k + 1), expected);
            EXPECT_EQ(w->SGrid1->CellAlignment(r + 1, k + 1) & Qt::AlignHorizontal_Mask,
                      Qt::AlignRight);
        }
    }
    // With no basic decimals, Maximum is shown without a decimal point.
    EXPECT_FALSE(w->SGrid1->Cell(1, 1).contains('.'));
    EXPECT_EQ(w->SGrid1->Cell(0, 1), "RRI (ms)");
    EXPECT_EQ(w->SGrid1->Cell(6, 0), "Mean of dNN (MSD):");
    EXPECT_EQ(w->SGrid2->Cell(1, 0), "SDNN Index");
    // The segmented grid has no heading row: its row 0 is SDANN, shown with the extended decimals.
    EXPECT_EQ(w->SGrid2->Cell(0, 1),
              QString::fromStdString(FormatFixed(rows.segmented[0][0], 3)) + "   ");
    EXPECT_EQ(w->SGrid3->Cell(0, 1), "   stat_fixture.VOR");
    EXPECT_EQ(w->SGrid3->Cell(1, 1),
              QString::fromStdString("   " + FormatFixed(TimeRange.RangeEndClipped, 2) + "  s"));
    EXPECT_EQ(w->SGrid3->Cell(3, 1), "   03.11.2025  -  14:05:09");
    // The file-info grid shows the beat count, then the whole segments times the segment length.
    EXPECT_EQ(w->SGrid3->Cell(4, 1), "   175,   4 x 30 s");
    // What the rest of the program reads of the results is published.
    EXPECT_EQ(SampleCountText, "175");
    EXPECT_TRUE(SegmentsAvail);
    // Grid heights follow their rows: rows x 18 + 3.
    EXPECT_EQ(w->SGrid1->height(), 291);
    EXPECT_EQ(w->SGrid2->height(), 57);
    EXPECT_EQ(w->SGrid3->height(), 93);
}

TEST_F(StatWindow, DecimalsOutsideTheirRangeAreHeldToIt)
{
    LoadFixture();
    // As a hand-edited common-settings file could leave them.
    DecimalsBasic = -3;
    DecimalsExtended = 42;
    TStatForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    const StatisticsRows& rows = w->rows();
    EXPECT_EQ(w->SGrid1->Cell(1, 1),
              QString::fromStdString(FormatFixed(rows.all[0][0], 0)) + "   ");
    EXPECT_EQ(w->SGrid1->Cell(int(StatRow::Mean) + 1, 1),
              QString::fromStdString(FormatFixed(rows.all[int(StatRow::Mean)][0], 10)) + "   ");
    // The fake file dialog gets its answer before the Save As button is clicked, because the click
    // asks for the file name at once.
    const std::string out = dir.str() + "/clamped.txt";
    tp.files.Pick(QString::fromStdString(out));
    Click(w->toolButton("sbSaveAs"));
    // In the file, Maximum carries the same ten decimals as Mean, not the basic zero the grid uses
    // for it.
    EXPECT_NE(Read(out).find("  Maximum          = " + FormatFixed(rows.all[0][0], 14, 10)),
              std::string::npos);
    EXPECT_NE(Read(out).find(FormatFixed(rows.all[int(StatRow::Mean)][0], 14, 10)),
              std::string::npos);
}

// Maximum, Minimum, Range and Median have the basic decimals on screen, the
// other rows the extended ones; the file and the report keep the extended
// decimals for every row, so the screen's rounding takes nothing out of them.
TEST_F(StatWindow, BasicDecimalsRoundTheScreenOnly)
{
    LoadFixture();
    DecimalsBasic = 0;
    DecimalsExtended = 3;
    TStatForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    const StatisticsRows& rows = w->rows();
    // The results file and the report are written from the same window before any row is checked,
    // so all three views show the same results.
    const std::string file = SaveResults(w, "same.txt");
    const QString pdf = QString::fromStdString(dir.str() + "/same.pdf");
    {
        // The printer goes out of scope at the end of the block, before PdfText reads the PDF
        // back.
        PrinterToFile printer(pdf);
        Click(w->toolButton("sbprint"));
    }
    const QString report = test::PdfText(pdf);
    const auto& labels = FileRowLabels;
    for (int r = 0; r < StatRowCount; ++r) {
        SCOPED_TRACE(labels[r]);
        const StatRow row = StatRow(r);
        const bool basic = row == StatRow::Maximum || row == StatRow::Minimum ||
                           row == StatRow::Range || row == StatRow::Median;
        const auto at = file.find(labels[r]);
        ASSERT_NE(at, std::string::npos);
        // Every row label is 21 characters long, so the values begin 21 characters after the label
        // and run to the carriage return that ends the line.
        std::istringstream line(file.substr(at + 21, file.find('\r', at) - at - 21));
        for (int k = 0; k < SeriesCount; ++k) {
            const double v = rows.all[size_t(r)][size_t(k)];
            std::string inFile;
            line >> inFile;
            // A value that is not finite is written as "n/a" in the file and is not looked for in
            // the report or the grid.
            if (!std::isfinite(v)) {
                EXPECT_EQ(inFile, "n/a") << k;
                continue;
            }
            EXPECT_EQ(inFile, FormatFixed(v, 3)) << k;
            EXPECT_TRUE(report.contains(QString::fromStdString(inFile))) << k << " " << inFile;
            QString shown = w->SGrid1->Cell(r + 1, k + 1);
            // Cutting at the first blank drops the " %" or the padding that follows the number in
            // the cell.
            shown = shown.left(shown.indexOf(' '));
            EXPECT_EQ(shown.toStdString(), FormatFixed(v, basic ? 0 : 3)) << k;
        }
    }
}

// The coefficient of variation, followed by " %", ends its number where the
// rows around it, followed by blanks, end theirs.
TEST_F(StatWindow, TheCoefficientOfVariationStandsInLineWithTheOtherRows)
{
    LoadFixture();
    TStatForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    // The viewport image is grabbed once, and every cell is measured in that single image.
    const QImage image = w->SGrid1->viewport()->grab().toImage();
    // The x of every column of dark pixels in a cell.
    auto ink = [&](int row, int column) {
        const QRect cell = w->SGrid1->visualRect(w->SGrid1->model()->index(row, column));
        std::vector<int> xs;
        for (int x = cell.left(); x <= cell.right(); ++x)
            for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
                if (qGray(image.pixel(x, y)) < 128) {
                    xs.push_back(x);
                    break;
                }
        return xs;
    };
    const int cv = int(StatRow::CV) + 1;
    for (int k = 1; k <= SeriesCount; ++k) {
        SCOPED_TRACE(k);
        // The CV row is compared with the rows just above and below it, in every series column.
        for (int other : {cv - 1, cv + 1}) {
            const std::vector<int> row = ink(other, k);
            ASSERT_FALSE(row.empty());
            // Those rows end in blanks, so their rightmost ink is the last digit.
            const int end = row.back(); // the last digit
            const std::vector<int> withUnit = ink(cv, k);
            const auto has = [&](int x) {
                return std::find(withUnit.begin(), withUnit.end(), x) != withUnit.end();
            };
            // Its last digit ends there, the unit after a gap.
            EXPECT_TRUE(has(end) || has(end - 1));
            EXPECT_FALSE(has(end + 1) && has(end + 2));
        }
    }
}

TEST_F(StatWindow, ValuesThatCannotBeComputedShowNotAvailable)
{
    LoadFixture();
    // About one beat: no spread, no successive differences, no segments.
    ApplySetZoom(40.0, 40.8);
    PublishRange({});
    TStatForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->rows().beats, 1);
    // Maximum can still be computed from one beat and is shown as a number with the basic
    // decimals.
    EXPECT_EQ(w->SGrid1->Cell(int(StatRow::Maximum) + 1, 1).trimmed(),
              QString::fromStdString(FormatFixed(w->rows().all[0][0], DecimalsBasic)));
    for (StatRow row :
         {StatRow::MSD, StatRow::Variance, StatRow::SD, StatRow::SDSD, StatRow::RMSSD})
        EXPECT_EQ(w->SGrid1->Cell(int(row) + 1, 1), "n/a   ") << int(row);
    EXPECT_EQ(w->SGrid1->Cell(int(StatRow::CV) + 1, 1), "n/a  ");
    // Column 3 of the segmented grid is the third series; every segmented row there is n/a when no
    // segment exists.
    for (int r = 0; r < SegmentRowCount; ++r)
        EXPECT_EQ(w->SGrid2->Cell(r, 3), "n/a   ");
    EXPECT_EQ(w->SGrid3->Cell(4, 1), "   1,   0 x 30 s");

    // The results file is complete; n/a stands right-aligned in its field.
    const std::string out = dir.str() + "/short.txt";
    tp.files.Pick(QString::fromStdString(out));
    Click(w->toolButton("sbSaveAs"));
    const std::string text = Read(out);
    // Values stand right-aligned in fields of 14 characters, so "n/a" follows 11 blanks.
    EXPECT_NE(text.find("  Std. Deviation   = " + std::string(11, ' ') + "n/a"), std::string::npos);
    EXPECT_NE(text.find("  No. of Segments  = " + std::string(13, ' ') + "0\r\n"),
              std::string::npos);
    // With no segments, the Segmented Data section is left out of the file, but the segment count
    // of 0 is still written.
    EXPECT_EQ(text.find("Segmented Data"), std::string::npos);
    // The file ends with the RMSSD row, five n/a fields, then two lines holding two blanks each,
    // with every line ended by CR LF.
    EXPECT_TRUE(text.ends_with("  RMSSD            = " + std::string(11, ' ') + "n/a" +
                               std::string(11, ' ') + "n/a" + std::string(11, ' ') + "n/a" +
                               std::string(11, ' ') + "n/a" + std::string(11, ' ') + "n/a" +
                               "\r\n  \r\n  \r\n"));
}

TEST_F(StatWindow, ResultsFileEqualsTheGoldenFileAndTheReference)
{
    LoadFixture();
    // Both the values in use and the common settings are set to 4, so the file is written with
    // four decimals from either source.
    DecimalsBasic = DecimalsExtended = 4;
    CommonSettings[common::DecimalsBasic] = CommonSettings[common::DecimalsExtended] = 4;
    TStatForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);

    const std::string out = dir.str() + "/results.txt";
    tp.files.Pick(QString::fromStdString(out));
    Click(w->toolButton("sbSaveAs"));
    // Exactly one file dialog was asked; the second element of each record is the request, holding
    // its filters, start folder and default suffix.
    ASSERT_EQ(tp.files.asked.size(), 1u);
    const platform::FileDialogRequest& asked = tp.files.asked[0].second;
    EXPECT_EQ(asked.filters, QStringList{"Statistics files (*.txt)"});
    EXPECT_EQ(asked.initialDir.toStdString(), ResultsDir);
    EXPECT_EQ(asked.defaultSuffix, "txt");

    const std::string text = Read(out);
    EXPECT_TRUE(test::MatchesGoldenFile(text, test::TestDataDir() / "statistics" /
                                                  "stat_fixture.expected.txt"));

    // The reference uses the record duration and the same 30 s segments the window was loaded
    // with.
    const Reference ref = ReferenceOf(FixtureBeats(), TimeRange.RecordDuration, 30);
    const auto& labels = FileRowLabels;
    // Half a unit in the fourth decimal, 0.00005, widened by one part in a billion so that a value
    // rounded at exactly the halfway point still passes despite binary representation.
    const double half = 0.5e-4 * (1 + 1e-9);
    for (int row = 0; row < 15; ++row) {
        SCOPED_TRACE(labels[row]);
        const std::vector<double> v = ValuesOf(text, labels[row]);
        ASSERT_EQ(v.size(), 5u);
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(v[k], double(ref.all[row][k]), half + 1e-12 * std::fabs(v[k])) << k;
    }
    const char* const segmentLabels[3] = {
        "  SDANN            = ", "  SDNN Index       = ", "  SDASD            = "};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(segmentLabels[row]);
        const std::vector<double> v = ValuesOf(text, segmentLabels[row]);
        ASSERT_EQ(v.size(), 5u);
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(v[k], double(ref.segmented[row][k]), half) << k;
    }

    // Cancelling the dialog writes nothing; a folder that does not exist
    // gives a message and no file.
    fs::remove(out);
    tp.files.Cancel();
    Click(w->toolButton("sbSaveAs"));
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(tp.prompts.shown.empty());
    const std::string nowhere = dir.str() + "/missing/results.txt";
    tp.files.Pick(QString::fromStdString(nowhere));
    // The menu item reaches the same save path as the toolbar button.
    w->action("FileSaveAsItem")->trigger();
    ASSERT_EQ(tp.prompts.shown.size(), 1u);
    EXPECT_EQ(tp.prompts.shown[0].request.kind, MsgKind::Error);
    EXPECT_TRUE(tp.prompts.shown[0].request.text.contains("missing/results.txt"));
    EXPECT_FALSE(fs::exists(nowhere));
}

TEST_F(StatWindow, SaveAsKeepsWhatTheFileIs)
{
    LoadFixture();
    TStatForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    // Only the permission bits are compared, masked from the file's full status.
    const auto mode = [](const fs::path& file) {
        return fs::status(file).permissions() & fs::perms::mask;
    };
    // A private file stays private, a shared one shared.
    for (const fs::perms perms :
         {fs::perms::owner_read | fs::perms::owner_write,
          fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}) {
        // Each pass writes a fresh file containing "old" and sets its mode before the save
        // overwrites it.
        const std::string file = dir.write("patient.txt", "old");
        fs::permissions(file, perms);
        const std::string text = SaveResults(w, "patient.txt");
        EXPECT_NE(text.find("STATISTICS"), std::string::npos) << text.substr(0, 80);
        // The save replaces the contents but keeps the mode the file had before.
        EXPECT_EQ(mode(file), perms);
    }
    // A link is written through: the file it points to gets the results.
    fs::create_directories(dir.path() / "store");
    const std::string real = dir.write("store/linked.txt", "old");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    // The link target is relative, so it resolves against the folder the link is in, which is dir.
    fs::create_symlink("store/linked.txt", dir.path() / "linked.txt");
    const std::string text = SaveResults(w, "linked.txt");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "linked.txt"));
    EXPECT_NE(Read(real).find("STATISTICS"), std::string::npos);
    // Reading the real file gives exactly the text SaveResults returned for the link.
    EXPECT_EQ(Read(real), text);
    EXPECT_EQ(mode(real), fs::perms::owner_read | fs::perms::owner_write);
    // The temporary an ended save left beside it goes at this save.
    const std::string left = dir.write("store/.qen-save-2kx81q0000000.tmp", "half a save");
    fs::last_write_time(left, fs::file_time_type::clock::now() - std::chrono::hours(1));
    SaveResults(w, "linked.txt");
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(tp.prompts.shown.empty());
}

TEST_F(StatWindow, AResultsFolderThatIsGoneFallsBackToTheExamples)
{
    LoadFixture();
    TStatForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    const fs::path gone = dir.path() / "gone-folder";
    // The folder is created and then removed, so the setting names a path that existed once and is
    // now gone.
    fs::create_directories(gone);
    ResultsDir = gone.string();
    fs::remove(gone);
    // The fallback folder is QENsamples inside the temporary directory, where the save dialog is
    // expected to open.
    const fs::path examples = dir.path() / "QENsamples";
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        // The user saves where the dialog opens.
        const std::string out = (examples / "rest statistics.txt").string();
        tp.files.Pick(QString::fromStdString(out));
        Click(w->toolButton("sbSaveAs"));
        // The list of asked dialogs grows by one at each save, and the last entry is checked.
        ASSERT_EQ(tp.files.asked.size(), size_t(save + 1));
        EXPECT_EQ(tp.files.asked.back().second.initialDir.toStdString(), examples.string());
        // The setting stays, for when its folder is back.
        EXPECT_EQ(ResultsDir, gone.string());
        EXPECT_TRUE(fs::exists(out));
        // Said once a run.
        ASSERT_EQ(tp.prompts.shown.size(), 1u);
        EXPECT_EQ(tp.prompts.shown[0].request.kind, MsgKind::Information);
        EXPECT_EQ(tp.prompts.shown[0].request.text.toStdString(),
                  "The results folder " + gone.string() +
                      " is not there any more.\r\nResults are saved in " + examples.string() + ".");
    }
    EXPECT_FALSE(fs::exists(gone));
    // No file named after the gone folder is written in its place.
    EXPECT_FALSE(fs::exists(dir.path() / "gone-folder.txt"));
}

TEST_F(StatWindow, DecimalPlacesDialogThroughItsFields)
{
    LoadFixture();
    DecimalsBasic = 1;
    DecimalsExtended = 2;
    TStatForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    const double mean = w->rows().all[int(StatRow::Mean)][0];
    // Typing goes through a function pointer so each case types its text into the dialog's fields
    // as a user would.
    auto type = &qen::test::TypeInto;
    struct Case {
        const char* name;
        QString basic, extended;
        std::function<void(TStatDlgForm&)> finish;
        int messages;
        bool accepted;
    };
    auto ok = [](TStatDlgForm& d) { QTest::mouseClick(d.OKBtn, Qt::LeftButton); };
    auto enter = [](TStatDlgForm& d) { QTest::keyClick(d.stdec1Edit, Qt::Key_Return); };
    auto cancel = [](TStatDlgForm& d) { QTest::mouseClick(d.CancelBtn, Qt::LeftButton); };
    // Tab leaves the basic field first, which checks it and gives one message; OK then checks it
    // again and gives a second, which is why this case expects two messages.
    auto tabThenOk = [](TStatDlgForm& d) {
        d.stdec1Edit->setFocus();
        QTest::keyClick(d.stdec1Edit, Qt::Key_Tab);
        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    };
    const Case cases[] = {
        {"OK stores both", "0", "4", ok, 0, true},
        {"Enter confirms", "3", "5", enter, 0, true},
        {"out of range on OK", "11", "2", ok, 1, false},
        {"not whole on Enter", "2.5", "2", enter, 1, false},
        {"empty on OK", "", "2", ok, 1, false},
        {"leaving the field, then OK: one message each", "12", "2", tabThenOk, 2, false},
        {"Cancel never checks", "99", "3", cancel, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Globals, common settings and messages are reset before each case, so each case starts
        // from 1 and 2 with nothing shown.
        DecimalsBasic = 1;
        DecimalsExtended = 2;
        CommonSettings[common::DecimalsBasic] = 1;
        CommonSettings[common::DecimalsExtended] = 2;
        tp.prompts.shown.clear();
        // The handler runs in place of the modal dialog: it shows the dialog, types into it,
        // finishes it the case's way and returns the result the dialog would have given.
        tp.dialogs.Then([&](QDialog& dlg) {
            auto& d = static_cast<TStatDlgForm&>(dlg);
            d.show();
            QApplication::setActiveWindow(&d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            EXPECT_EQ(d.stdec1Edit->text(), "1"); // the values in force
            EXPECT_EQ(d.stdec2Edit->text(), "2");
            // The extended field first: the case's entry in the basic field
            // is left only by the case's own action.
            type(d.stdec2Edit, c.extended);
            type(d.stdec1Edit, c.basic);
            c.finish(d);
            // A dialog still visible after the action did not close, so it counts as rejected;
            // otherwise its own result is used.
            const int result = d.isVisible() ? QDialog::Rejected : d.result();
            d.hide();
            return result;
        });
        w->action("DecimalPlaces1")->trigger();
        EXPECT_EQ(int(tp.prompts.shown.size()), c.messages);
        for (const auto& m : tp.prompts.shown) {
            EXPECT_EQ(m.request.kind, MsgKind::Error);
            EXPECT_EQ(m.request.text, DecimalPlacesInvalidText);
        }
        if (c.accepted) {
            // An accepted dialog stores the typed values both in the globals and in the common
            // settings.
            EXPECT_EQ(QString::number(DecimalsBasic), c.basic);
            EXPECT_EQ(QString::number(DecimalsExtended), c.extended);
            EXPECT_EQ(CommonSettings[common::DecimalsBasic], DecimalsBasic);
            EXPECT_EQ(CommonSettings[common::DecimalsExtended], DecimalsExtended);
        } else {
            // Any rejected case leaves both values as they were, whether the entry was invalid or
            // Cancel was pressed.
            EXPECT_EQ(DecimalsBasic, 1);
            EXPECT_EQ(DecimalsExtended, 2);
            EXPECT_EQ(CommonSettings[common::DecimalsBasic], 1);
        }
        // The grid shows the same numbers with the decimals in force.
        EXPECT_EQ(w->SGrid1->Cell(int(StatRow::Mean) + 1, 1),
                  QString::fromStdString(FormatFixed(mean, DecimalsExtended)) + "   ");
    }
    // The one dialog serves every showing.
    EXPECT_EQ(tp.dialogs.shownClasses.size(), std::size(cases));
}

TEST_F(StatWindow, ProfilesColourTheGridsAndPreferencesNeedsCustom)
{
    LoadFixture();
    DesktopSettings[2][statistics::Panel] =
        0x00FF00; // green panel, stored as BGR: red in the low byte
    // With the BGR order, 0x0000FF is red, and the check below finds it as the grid's text colour.
    DesktopSettings[2][statistics::Results] = 0x0000FF;
    TStatForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    QAction* prefs = w->action("Preferences1");
    EXPECT_EQ(prefs->shortcut(), QKeySequence(Qt::Key_F9));
    // Preferences stays disabled on the Standard and Presentation desktops, and is enabled only by
    // Custom.
    EXPECT_FALSE(prefs->isEnabled()); // Standard
    w->action("Presentation2")->trigger();
    EXPECT_EQ(CurrentDesktop, 2);
    EXPECT_TRUE(w->action("Presentation2")->isChecked());
    EXPECT_FALSE(w->action("Standard1")->isChecked());
    EXPECT_EQ(w->SGrid1->Background(), QColor(0, 255, 0));
    EXPECT_EQ(w->SGrid1->TextColor(), QColor(255, 0, 0));
    EXPECT_FALSE(prefs->isEnabled());

    w->action("Custom2")->trigger();
    EXPECT_TRUE(prefs->isEnabled());
    DesktopSettings[3][statistics::Panel] = 0xFFFFFF;
    tp.dialogs.Then([](QDialog&) { return 2; }); // Cancel
    prefs->trigger();
    EXPECT_EQ(CurrentDesktop, 3);
    // Opening Preferences switches to desktop 3 and sets the preferences page to 2, even when the
    // dialog is cancelled.
    EXPECT_EQ(PreferencesPage, 2);
    tp.dialogs.Then([](QDialog&) { return 1; }); // OK
    prefs->trigger();
    // After OK, the white panel colour stored for desktop 3 is applied to the grids.
    EXPECT_EQ(w->SGrid2->Background(), QColor(255, 255, 255));
    EXPECT_EQ(tp.dialogs.shownClasses,
              (std::vector<QString>{"qen::TDesktopForm", "qen::TDesktopForm"}));
}

TEST_F(StatWindow, ReportOnA4AndLetter)
{
    LoadFixture();
    DecimalsBasic = DecimalsExtended = 3;
    TStatForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    const StatisticsRows& rows = w->rows();
    // Format 0 prints on A4 and format 1 on Letter; the same text is expected on both pages.
    for (auto [format, name] :
         {std::pair{0, "statistics-A4.pdf"}, std::pair{1, "statistics-Letter.pdf"}}) {
        SCOPED_TRACE(name);
        const QString pdf = PrintReport(w, format, name);
        const QString text = test::PdfText(pdf);
        for (const char* s : {"Statistics", "stat_fixture.VOR", "File Info", "All Data",
                              "Segmented Data", "Minumum", "Mean of dNN (MSD)", "SDNN Index",
                              "RR Interval (ms)", "smpl.", "03.11.2025", "14:05:09", "PP (mmHg)"})
            EXPECT_TRUE(text.contains(s)) << s;
        for (int r = 0; r < StatRowCount; ++r)
            for (int k = 0; k < SeriesCount; ++k)
                EXPECT_TRUE(text.contains(QString::fromStdString(FormatFixed(rows.all[r][k], 3))))
                    << r << " " << k;
        // Only the last series, PP, is looked up for the segmented rows.
        for (int r = 0; r < SegmentRowCount; ++r)
            EXPECT_TRUE(
                text.contains(QString::fromStdString(FormatFixed(rows.segmented[r][4], 3))));
        // The selected time span is printed with three decimals.
        EXPECT_TRUE(text.contains(QString::fromStdString(
            FormatFixed(TimeRange.RangeEndClipped - TimeRange.RangeStart, 3))));
        // The time diagram is copied at the moment of printing.
        EXPECT_EQ(w->Series1->Count(), Resampled.ResCount);
    }
}

TEST_F(StatWindow, PreviewIsGuardedAgainstASecondOne)
{
    LoadFixture();
    TStatForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    int inner = 0;
    // The handler runs while the preview is open; the toolbar click and the menu print inside it
    // must both be ignored while PreviewBusy holds.
    tp.dialogs.Then([&](QDialog&) {
        EXPECT_TRUE(w->report().PreviewBusy());
        // A second preview while this one is open does nothing.
        QTest::mouseClick(w->toolButton("sbPreview"), Qt::LeftButton);
        w->action("FilePrintItem")->trigger();
        ++inner;
        return int(QDialog::Rejected);
    });
    Click(w->toolButton("sbPreview"));
    // The handler ran once, so no second preview dialog was started from inside the first.
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(tp.dialogs.shownClasses.size(), 1u);
    EXPECT_FALSE(w->report().PreviewBusy());
    // And later ones show again.
    tp.dialogs.Then([](QDialog&) { return int(QDialog::Rejected); });
    w->action("FilePrintItem")->trigger();
    EXPECT_EQ(tp.dialogs.shownClasses.size(), 2u);
    EXPECT_TRUE(tp.prompts.shown.empty());
}

TEST_F(StatWindow, SegmentedButtonChecksTheSegmentCount)
{
    RegisterOthers();
    // A longer sample recording is used here, so that the 250 s and 5 s segment cases can reach
    // both limits.
    Load(test::SourceProgramDir() / "QENsamples" / "QEN-Quilmeria_example.VOR");
    struct Case {
        double from, to;
        int length;
        int count;
        bool opens;
        MsgKind kind;
        const char* text;
    };
    // Whole segments are counted against the selected range: 10 to 510 s holds only one whole 250
    // s segment, 0 to 500 holds two, and 0 to 505 with 5 s segments holds 101, one more than the
    // 100 allowed.
    const Case cases[] = {
        {10, 510, 250, 1, false, MsgKind::Information,
         "Time segment is too large for the selected record!\r\n\r\nTotal number of Time "
         "Segments in the record must be more than one!"},
        {0, 500, 250, 2, true, MsgKind::Information, ""},
        {0, 500, 5, 100, true, MsgKind::Information, ""},
        {0, 505, 5, 101, false, MsgKind::Warning,
         "Time segment is too short for the selected record!\r\n\r\nTotal number of Time "
         "Segments in the record must not be more than 100!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        SegmentLength = c.length;
        CommonSettings[common::SegmentLength] = c.length;
        ApplySetZoom(c.from, c.to);
        PublishRange({});
        // The count is checked before the click, so a failure points at the case's data rather
        // than at the button.
        ASSERT_EQ(CountSegments(SegmentLength), c.count);
        tp.prompts.shown.clear();
        // Beeps are reset as well, since each refusal is expected to beep once.
        tp.prompts.beeps = 0;
        TStatForm* w = OpenWithButton();
        ASSERT_NE(w, nullptr);
        Click(w->toolButton("sbEBars"));
        if (c.opens) {
            ASSERT_EQ(OpenWindows(), 1);
            EXPECT_EQ(Current(), nullptr); // the segmented window stands in its place
            EXPECT_TRUE(tp.prompts.shown.empty());
            // The segmented window that opened is closed with its own button 0, so that no window
            // is left open for the next case.
            Click(qobject_cast<TAnalysisWindow*>(form->mdiArea()->subWindowList()[0]->widget())
                      ->windowButton(0));
        } else {
            EXPECT_EQ(Current(), w); // the window stays
            ASSERT_EQ(tp.prompts.shown.size(), 1u);
            EXPECT_EQ(tp.prompts.beeps, 1);
            EXPECT_EQ(tp.prompts.shown[0].request.kind, c.kind);
            EXPECT_EQ(tp.prompts.shown[0].request.text.toStdString(), c.text);
            Click(w->windowButton(0));
        }
        EXPECT_EQ(OpenWindows(), 0);
    }
}

TEST_F(StatWindow, SpectrumButtonsNeedSixtyFiveSamples)
{
    RegisterOthers();
    LoadFixture();
    struct Case {
        double to;
        int samples;
    };
    // From 100 s, ends of 131, 131.5 and 132 s select 63, 64 and 65 samples; 65 is the least that
    // lets either spectrum window open.
    for (const Case c : {Case{131, 63}, Case{131.5, 64}, Case{132, 65}}) {
        for (const char* button : {"SbAR", "sbFFT"}) {
            SCOPED_TRACE(std::string(button) + " " + std::to_string(c.samples));
            ApplySetZoom(100, c.to);
            PublishRange({});
            ASSERT_EQ(TimeRange.SelCount, c.samples);
            tp.prompts.shown.clear();
            TStatForm* w = OpenWithButton();
            ASSERT_NE(w, nullptr);
            Click(w->toolButton(button));
            // Both AR and FFT use the same 65-sample limit; only the message text names the
            // analysis.
            if (c.samples >= 65) {
                EXPECT_EQ(Current(), nullptr);
                EXPECT_TRUE(tp.prompts.shown.empty());
                Click(qobject_cast<TAnalysisWindow*>(form->mdiArea()->subWindowList()[0]->widget())
                          ->windowButton(0));
            } else {
                EXPECT_EQ(Current(), w);
                ASSERT_EQ(tp.prompts.shown.size(), 1u);
                EXPECT_EQ(tp.prompts.shown[0].request.kind, MsgKind::Warning);
                EXPECT_EQ(tp.prompts.shown[0].request.text,
                          std::string(button) == "SbAR"
                              ? "Selected file is too short for AR Analysis!"
                              : "Selected file is too short for FFT Analysis!");
                Click(w->windowButton(0));
            }
            EXPECT_EQ(OpenWindows(), 0);
        }
    }
}

TEST_F(StatWindow, OpenExitHelpAndAbout)
{
    LoadFixture();
    TStatForm* w = OpenWithButton();
    ASSERT_NE(w, nullptr);

    // The help message also plays one sound, counted by the sound double.
    w->action("HelpContents1")->trigger();
    ASSERT_EQ(tp.prompts.shown.size(), 1u);
    EXPECT_EQ(tp.prompts.shown[0].request.text,
              "\nQuilmeria QEN- Help file is NOT installed on this computer!");
    EXPECT_EQ(tp.sound.played.size(), 1u);
    w->action("About2")->trigger();
    EXPECT_EQ(tp.dialogs.shownClasses.back(), "qen::TAboutBox");
    w->action("FilePrintSetupItem")->trigger();
    EXPECT_EQ(tp.dialogs.shownClasses.back(), "QPrintDialog");
    EXPECT_EQ(Current(), w);

    // Open, cancelled: the window still ends, the recording stays.
    tp.files.Cancel();
    Click(w->toolButton("SbOpen"));
    EXPECT_EQ(OpenWindows(), 0);
    EXPECT_FALSE(form->timeView()->Chart1->isHidden());
    EXPECT_EQ(DisplayFileName, "stat_fixture.VOR");

    // Exit answered No: the window ends, the program goes on.
    w = OpenWithButton();
    ASSERT_NE(w, nullptr);
    // The answer is set before the click, because the exit question is asked during the click.
    tp.prompts.Answer(MsgResult::No);
    Click(w->toolButton("SbExit"));
    EXPECT_EQ(tp.prompts.shown.back().request.text, "Do you wish to exit?");
    EXPECT_EQ(OpenWindows(), 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->timeView()->Chart1->isHidden());
}

TEST(StatResults, TimeDiagramSegmentMarks)
{
    // Marks fall at every whole multiple of the segment length, from 0 up to the duration: 610 s
    // with 300 s marks 0, 300 and 600, and 299 s marks only 0.
    EXPECT_EQ(SegmentMarkTimes(600, 300), (std::vector<double>{0, 300, 600}));
    EXPECT_EQ(SegmentMarkTimes(610, 300), (std::vector<double>{0, 300, 600}));
    EXPECT_EQ(SegmentMarkTimes(299, 300), (std::vector<double>{0}));
    // A segment length of 0 gives no marks at all.
    EXPECT_TRUE(SegmentMarkTimes(600, 0).empty());
}

TEST(StatResults, WideValuesWidenTheirFieldAndNothingIsCut)
{
    StatisticsRows rows;
    for (auto& row : rows.all)
        row.fill(1.5);
    // Eight digits before the point and six after make 15 characters, one more than the
    // 14-character field.
    rows.all[0][0] = 10000000;
    StatisticsFileInfo info;
    info.fileName = "x.VOR";
    info.segmentLength = 60;
    const std::string text = StatisticsResultsText(rows, info, 6);
    // The wide value widens its own field to fit, and the next value still takes its full 14
    // characters: six blanks and 1.500000.
    EXPECT_NE(text.find("  Maximum          = 10000000.000000      1.500000"), std::string::npos);
    const std::string whole = StatisticsResultsText(rows, info, 0);
    // With no decimals, 1.5 is written as 2, standing right-aligned in its 14-character field.
    EXPECT_NE(whole.find("  Minimum          = " + std::string(13, ' ') + "2"), std::string::npos);
    // The segment length takes 14 characters, 12 blanks and 60, followed by the unit " s".
    EXPECT_NE(whole.find("  Segment Length   = " + std::string(12, ' ') + "60 s\r\n"),
              std::string::npos);
}

} // namespace qen
