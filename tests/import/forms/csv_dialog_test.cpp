// ctest-labels: convert view-fixes
#include <filesystem>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "base/CompilerQuirks.h"
#include "import/ConvertDoubles.h"
#include "import/CsvConvert.h"
#include "import/forms/QtConvertServices.h"
#include "import/forms/SpinButton.h"
#include "import/forms/TCSVFileDlgForm.h"
#include "mainwindow/FileOpening.h"
#include "platform/NumericEdit.h"
#include "platform/TestDoubles.h"
#include "state/DataFileConverters.h"
#include "state/Variable.h"
#include "support/Fixtures.h"

using namespace qen;
using namespace qen::convert;
namespace fs = std::filesystem;

namespace
{

// Returns an invalid QColor when the cell has no item, so a missing item fails a colour comparison
// instead of dereferencing null.
QColor CellColour(QTableWidget* grid, int row, int col)
{
    QTableWidgetItem* item = grid->item(row, col);
    return item ? item->background().color() : QColor();
}

// A 5-column file: line 1 names the columns.
QEN_GCC12_STRING_COPY_BEGIN
ColumnDialogSetup FiveColumns()
{
    // Grid layout, as the first test traces it: grid row 0 holds "Column n" headings and grid
    // column 0 holds row numbers. Preview row r lands in grid row r+1 and file column c in grid
    // column c+1, so these 24 preview rows fill grid rows 1 to 24, and row 25 holds "... etc.
    // ...".
    ColumnDialogSetup st;
    st.caption = "CSV Data File - /data/rec.csv";
    st.columnCount = 5;
    st.preview.push_back({"Time", "RRI", "SBP", "MBP", "DBP"});
    for (int i = 0; i < 23; ++i)
        st.preview.push_back({"t" + std::to_string(i), "812", "120", "93", "80"});
    // Columns count from 1 here: ColRRI 2 is the column headed "RRI". Offset 1 covers the name
    // line, grid row 1.
    st.columns.Offset = 1;
    st.columns.ColRRI = 2;
    st.columns.ColSBP = 3;
    st.columns.ColMBP = 4;
    st.columns.ColDBP = 5;
    st.columns.MBPRecorded = true;
    st.columns.Gain = 1;
    return st;
}
QEN_GCC12_STRING_COPY_END

void Click(SpinButton* s, bool up)
{
    (up ? s->upButton() : s->downButton())->click();
}

// Clicks Continue and returns the dialog's result. It takes a QDialog&, so it also serves directly
// as a tp.dialogs.Then handler.
int Accept(QDialog& d)
{
    static_cast<TCSVFileDlgForm&>(d).OKBtn->click();
    return d.result();
}

using CsvDialog = test::GlobalsTest;

} // namespace

TEST_F(CsvDialog, StartsQuietAndFillsFromTheConverter)
{
    platform::TestPlatform tp;
    TCSVFileDlgForm form;
    EXPECT_EQ(form.windowTitle(), "CSV Files");
    // Before any Run, the form shows its constructed state: not preparing, one column, the RRI
    // caption and the first radio button.
    EXPECT_FALSE(form.Preparing());
    EXPECT_EQ(form.Label5->text(), "1");
    EXPECT_EQ(form.Label9->text(), "RRI");
    EXPECT_TRUE(form.Panel6->isHidden());
    EXPECT_EQ(form.RadioGroup1ItemIndex(), 0);
    EXPECT_EQ(form.OKBtn->text(), "Continue");
    EXPECT_EQ(form.CancelBtn->text(), "Back");
    // Nothing is coloured while no converter shows the dialog.
    form.ColorGrid();
    // A null item at (1,1) shows ColorGrid created no cells while no converter had filled the
    // grid.
    EXPECT_FALSE(form.SGrid1->item(1, 1));

    tp.dialogs.Then([](QDialog& d) {
        auto& f = static_cast<TCSVFileDlgForm&>(d);
        EXPECT_EQ(f.windowTitle(), "CSV Data File - /data/rec.csv");
        // Preparing reads true while Run has the dialog up. It is false again after Continue and
        // stays true after Back.
        EXPECT_TRUE(f.Preparing());
        EXPECT_EQ(f.Label5->text(), "5");
        // 5 file columns plus the row-number column make 6. 24 preview rows plus the heading row
        // and the "etc." row make 26.
        EXPECT_EQ(f.SGrid1->columnCount(), 6);
        EXPECT_EQ(f.SGrid1->rowCount(), 26);
        EXPECT_EQ(f.SGrid1->item(0, 1)->text(), "Column 1");
        EXPECT_EQ(f.SGrid1->item(1, 0)->text(), "1");
        EXPECT_EQ(f.SGrid1->item(25, 0)->text(), "25");
        EXPECT_EQ(f.SGrid1->item(1, 2)->text(), "RRI");
        EXPECT_EQ(f.SGrid1->item(24, 1)->text(), "t22");
        EXPECT_EQ(f.SGrid1->item(25, 3)->text(), "... etc. ...");
        EXPECT_EQ(CellColour(f.SGrid1, 0, 2), csvcolours::Fixed);
        // SGrid2 lists one row per file column, named from the first preview line as "Col n =
        // name".
        EXPECT_EQ(f.SGrid2->rowCount(), 5);
        EXPECT_EQ(f.SGrid2->item(0, 0)->text(), "Col 1 = Time");
        EXPECT_EQ(f.SGrid2->item(4, 0)->text(), "Col 5 = DBP");
        EXPECT_EQ(f.GainEdit->text(), "1.00");
        // isVisibleTo(&f) asks relative to the form, so it holds even though the handler never
        // shows the form on screen.
        EXPECT_FALSE(f.CBmar->isVisibleTo(&f));
        EXPECT_FALSE(f.Panel5->isVisibleTo(&f));
        EXPECT_EQ(f.Label7->text(), "is recorded in Column:");

        // Colours: head line grey, then each role in its column.
        EXPECT_EQ(CellColour(f.SGrid1, 1, 2), csvcolours::Offset);
        // Offset 1 greys the whole of grid row 1, including the Time column that has no role.
        EXPECT_EQ(CellColour(f.SGrid1, 1, 1), csvcolours::Offset);
        // From row 2 on, the Time column, which has no role, keeps the plain cell colour.
        EXPECT_EQ(CellColour(f.SGrid1, 2, 1), csvcolours::Cell);
        EXPECT_EQ(CellColour(f.SGrid1, 2, 2), csvcolours::Ecg);
        EXPECT_EQ(CellColour(f.SGrid1, 25, 3), csvcolours::Sbp);
        EXPECT_EQ(CellColour(f.SGrid1, 2, 4), csvcolours::Mbp);
        EXPECT_EQ(CellColour(f.SGrid1, 2, 5), csvcolours::Dbp);
        // In the list, rows without a role get ListRow and rows with a role take that role's
        // colour.
        EXPECT_EQ(CellColour(f.SGrid2, 0, 0), csvcolours::ListRow);
        EXPECT_EQ(CellColour(f.SGrid2, 1, 0), csvcolours::Ecg);
        EXPECT_EQ(CellColour(f.SGrid2, 4, 0), csvcolours::Dbp);
        return Accept(d);
    });
    const auto choice = form.Run(FiveColumns());
    ASSERT_TRUE(choice);
    EXPECT_FALSE(form.Preparing());
    EXPECT_EQ(choice->Offset, 1);
    EXPECT_EQ(choice->ColRRI, 2);
    EXPECT_EQ(choice->ColSBP, 3);
    EXPECT_EQ(choice->ColMBP, 4);
    EXPECT_EQ(choice->ColDBP, 5);
    // MBPRecorded comes back true because FiveColumns set it and the handler changed nothing.
    EXPECT_TRUE(choice->MBPRecorded);
    EXPECT_DOUBLE_EQ(choice->Gain, 1);
    EXPECT_EQ(choice->EcgFormat, 0);

    // Back: nothing read, the state flag stays.
    tp.dialogs.Then([](QDialog& d) {
        static_cast<TCSVFileDlgForm&>(d).CancelBtn->click();
        return d.result();
    });
    EXPECT_FALSE(form.Run(FiveColumns()));
    // Unlike after Continue, Back leaves Preparing set.
    EXPECT_TRUE(form.Preparing());
}

TEST_F(CsvDialog, SpinButtonsWrapAndColour)
{
    platform::TestPlatform tp;
    TCSVFileDlgForm form;
    tp.dialogs.Then([](QDialog& d) {
        auto& f = static_cast<TCSVFileDlgForm&>(d);
        // Offset: 0 stays 0 going down, 21 stays 21 going up.
        Click(f.SpinButton1, false);
        // Two down clicks from offset 1 give 1 to 0 to 0.
        Click(f.SpinButton1, false);
        EXPECT_EQ(f.LabelOff->text(), "0");
        // With offset 0, no row is greyed, so the name line in grid row 1 takes the RRI colour.
        EXPECT_EQ(CellColour(f.SGrid1, 1, 2), csvcolours::Ecg);
        for (int i = 0; i < 25; ++i)
            Click(f.SpinButton1, true);
        EXPECT_EQ(f.LabelOff->text(), "21");
        // An offset of 21 greys rows 1 to 20 only.
        EXPECT_EQ(CellColour(f.SGrid1, 20, 2), csvcolours::Offset);
        EXPECT_EQ(CellColour(f.SGrid1, 21, 2), csvcolours::Ecg);
        // Grid row 25 is the "etc." row. Its Time column keeps the plain cell colour.
        EXPECT_EQ(CellColour(f.SGrid1, 25, 1), csvcolours::Cell);

        // Column pickers wrap within the file's columns.
        EXPECT_EQ(f.LabelDBP->text(), "5");
        Click(f.SpinButton3, true);
        // One up from 5, the file's last column, wraps to 1. One down from 1 wraps back to 5.
        EXPECT_EQ(f.LabelDBP->text(), "1");
        Click(f.SpinButton3, false);
        EXPECT_EQ(f.LabelDBP->text(), "5");

        // The same column for SBP and DBP shows the DBP colour.
        Click(f.SpinButton2, true); // SBP 3 -> 4
        Click(f.SpinButton2, true); // -> 5
        EXPECT_EQ(f.LabelSBP->text(), "5");
        // SBP and DBP now share column 5, and both grids give it the DBP colour.
        EXPECT_EQ(CellColour(f.SGrid1, 22, 5), csvcolours::Dbp);
        EXPECT_EQ(CellColour(f.SGrid2, 4, 0), csvcolours::Dbp);
        // The column SBP left goes back to the grid colour (MBP is column 4).
        Click(f.SpinButton6, true); // MBP 4 -> 5
        // After MBP moves off column 4, no role holds column 4, so its cells and its list row go
        // back to plain.
        EXPECT_EQ(CellColour(f.SGrid1, 22, 4), csvcolours::Cell);
        EXPECT_EQ(CellColour(f.SGrid2, 3, 0), csvcolours::ListRow);

        // Unchecking MBP: calculated, its picker gone, its colour gone at once.
        Click(f.SpinButton6, false); // MBP -> 4
        // MBP moved back onto column 4 restores its colour before the checkbox is cleared.
        EXPECT_EQ(CellColour(f.SGrid1, 22, 4), csvcolours::Mbp);
        f.CBmbp->click();
        EXPECT_EQ(f.Label7->text(), "will be calculated.");
        EXPECT_TRUE(f.Panel6->isHidden());
        EXPECT_TRUE(f.SpinButton6->isHidden());
        EXPECT_EQ(CellColour(f.SGrid1, 22, 4), csvcolours::Cell);
        EXPECT_EQ(CellColour(f.SGrid2, 3, 0), csvcolours::ListRow);
        return Accept(d);
    });
    const auto choice = form.Run(FiveColumns());
    ASSERT_TRUE(choice);
    // The dialog returns SBP and DBP both as column 5; it does not refuse the shared column here.
    EXPECT_EQ(choice->Offset, 21);
    EXPECT_EQ(choice->ColSBP, 5);
    EXPECT_EQ(choice->ColDBP, 5);
    EXPECT_FALSE(choice->MBPRecorded);
}

TEST_F(CsvDialog, AColumnKeptFromAWiderFile)
{
    platform::TestPlatform tp;
    TCSVFileDlgForm form;
    ColumnDialogSetup st = FiveColumns();
    st.columns.ColSBP = 7;
    st.columns.ColDBP = 1;
    tp.dialogs.Then([](QDialog& d) {
        auto& f = static_cast<TCSVFileDlgForm&>(d);
        // A column beyond the 5 in the file is shown as it is, and no cell gets the SBP colour
        // while it points outside the grid.
        EXPECT_EQ(f.LabelSBP->text(), "7");
        for (int col = 1; col <= 5; ++col)
            for (int row = 1; row <= 25; ++row)
                EXPECT_NE(CellColour(f.SGrid1, row, col), csvcolours::Sbp);
        Click(f.SpinButton2, false);
        EXPECT_EQ(f.LabelSBP->text(), "6");
        Click(f.SpinButton2, false);
        EXPECT_EQ(f.LabelSBP->text(), "5");
        // Two down steps, 7 to 6 to 5, bring SBP into the file, and column 5 takes the SBP colour.
        EXPECT_EQ(CellColour(f.SGrid1, 3, 5), csvcolours::Sbp);
        // 0 (never set) comes into the range on either step.
        f.LabelECG->setText("0");
        Click(f.SpinButton4, false);
        EXPECT_EQ(f.LabelECG->text(), "5");
        f.LabelECG->setText("0");
        Click(f.SpinButton4, true);
        // From 0, down gives the last column (5) and up gives the first (1).
        EXPECT_EQ(f.LabelECG->text(), "1");
        return Accept(d);
    });
    // ColDBP 1 was also set in the setup, and Continue still succeeds.
    EXPECT_TRUE(form.Run(st));
}

TEST_F(CsvDialog, HeartRateHidesTheGain)
{
    platform::TestPlatform tp;
    TCSVFileDlgForm form;
    tp.dialogs.Then([](QDialog& d) {
        auto& f = static_cast<TCSVFileDlgForm&>(d);
        f.RadioGroup1Buttons->button(1)->click();
        EXPECT_EQ(f.Label9->text(), "HR");
        EXPECT_TRUE(f.GainEdit->isHidden());
        EXPECT_TRUE(f.Label2->isHidden());
        EXPECT_TRUE(f.Label3->isHidden());
        // The heart-rate button hides the gain box along with all of its labels.
        EXPECT_TRUE(f.Label16->isHidden()); // "must be in 'msec'." of the gain's footnote
        // No gain is checked for heart rates.
        f.GainEdit->setText("0");
        // With heart rate selected, a gain of "0" does not stop Continue.
        EXPECT_EQ(Accept(d), QDialog::Accepted);
        // Running Time shows the gain and its footnote again. The last click leaves heart rate
        // selected, which matches the expected EcgFormat 1.
        f.RadioGroup1Buttons->button(2)->click();
        EXPECT_EQ(f.Label9->text(), "Running Time");
        EXPECT_FALSE(f.GainEdit->isHidden());
        EXPECT_FALSE(f.Label3->isHidden());
        EXPECT_FALSE(f.Label16->isHidden());
        f.RadioGroup1Buttons->button(1)->click();
        return QDialog::Accepted;
    });
    const auto choice = form.Run(FiveColumns());
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->EcgFormat, 1);
}

TEST_F(CsvDialog, GainOutOfRangeIsReportedOncePerEntry)
{
    platform::TestPlatform tp;
    TCSVFileDlgForm form;
    const QString message = "Invalid GAIN entry!\r\n(GAIN must be in the range of 0 to 100000";
    // Both lambdas act as a user would: click into the edit, select all, type; then click the
    // button and read the dialog's result.
    const auto type = [](QLineEdit* edit, const QString& text) {
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };
    const auto press = [](QPushButton* b) {
        QTest::mouseClick(b, Qt::LeftButton);
        return static_cast<QDialog*>(b->window())->result();
    };
    tp.dialogs.Then([&](QDialog& d) {
        auto& f = static_cast<TCSVFileDlgForm&>(d);
        f.show();
        f.activateWindow();
        // The form has to be shown and active so that Tab and clicks really move the focus and run
        // the leave-the-box check.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));

        // Leaving the box for another control: one message, focus back.
        type(f.GainEdit, "0.001");
        // Leaving the box with "0.001" gives one beep and one message. The focus returns to the
        // box and the text stays as typed.
        QTest::keyClick(f.GainEdit, Qt::Key_Tab);
        EXPECT_EQ(tp.prompts.beeps, 1);
        EXPECT_EQ(tp.prompts.shown.size(), 1u);
        EXPECT_TRUE(f.GainEdit->hasFocus());
        EXPECT_EQ(f.GainEdit->text(), "0.001"); // never corrected

        // Continue (click or Enter) checks the box too: one message each,
        // and the dialog stays open.
        EXPECT_NE(press(f.OKBtn), QDialog::Accepted);
        EXPECT_EQ(tp.prompts.shown.size(), 2u);
        type(f.GainEdit, "abc");
        QTest::keyClick(f.GainEdit, Qt::Key_Return);
        EXPECT_EQ(tp.prompts.shown.size(), 3u);
        type(f.GainEdit, "100001");
        EXPECT_NE(press(f.OKBtn), QDialog::Accepted);
        EXPECT_EQ(tp.prompts.shown.size(), 4u);
        EXPECT_TRUE(f.isVisible());

        // "2,5", with a comma, passes the check: Tab adds no message, and Continue yields a gain
        // of 2.5.
        type(f.GainEdit, "2,5");
        QTest::keyClick(f.GainEdit, Qt::Key_Tab);
        EXPECT_EQ(tp.prompts.shown.size(), 4u);
        const int result = press(f.OKBtn);
        f.hide();
        return result;
    });
    const auto choice = form.Run(FiveColumns());
    ASSERT_TRUE(choice);
    EXPECT_DOUBLE_EQ(choice->Gain, 2.5);
    ASSERT_FALSE(tp.prompts.shown.empty());
    // The first message is an error with an OK button only.
    EXPECT_EQ(tp.prompts.shown[0].request.text, message);
    EXPECT_EQ(tp.prompts.shown[0].request.kind, platform::MsgKind::Error);
    EXPECT_EQ(tp.prompts.shown[0].request.buttons, unsigned(platform::BtnOk));

    // Back never checks.
    tp.dialogs.Then([&](QDialog& d) {
        auto& f = static_cast<TCSVFileDlgForm&>(d);
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        type(f.GainEdit, "0");
        const int result = press(f.CancelBtn);
        f.hide();
        return result;
    });
    EXPECT_FALSE(form.Run(FiveColumns()));
    // Back with "0" in the gain box still leaves the count at 4.
    EXPECT_EQ(tp.prompts.shown.size(), 4u);
}

TEST_F(CsvDialog, ExcelFileThroughTheRealDialogAndWindow)
{
    platform::TestPlatform tp;
    qen::test::TempDir dir;
    // 61 semicolon-separated lines: a name line and 60 identical beats in 3 columns.
    std::string text = "RRI;SBP;DBP\r\n";
    for (int i = 0; i < 60; ++i)
        text += "812;120;80\r\n";
    DataFileName = dir.write("rec.csv", text);
    // CsvSettings is reset, so every column picker starts at 0, as the first handler checks.
    CsvSettings = {};
    CsvSettings.Gain = 1;

    QMainWindow window;
    window.resize(800, 600);
    auto* chart1 = new QWidget(&window);
    auto* chart4 = new QWidget(&window);
    auto* toolbar = new QWidget(&window);
    // The three child widgets go to MainWindowProgress. The checks at the end need them visible
    // again, no progress bar left on the window and no busy cursor outstanding.
    window.show();

    TCSVFileDlgForm form;
    QtConvertMessages messages(
        [](bool, const std::string&, const std::string&, const std::array<std::string, 4>&) {});
    StdFileSystem files;
    MainWindowProgress progress(window, {chart1, chart4, toolbar});
    doubles::MemorySettings ini;
    // ConvertServices bundles everything ConvertExcelDataFile uses: the dialog, messages,
    // settings, file system, progress and the CD-ROM redirect.
    ConvertServices sv{form, messages, ini, files, progress, &qen::RedirectFromCdRom};

    // First Continue: RRI and DBP both in column 1 -> error, dialog again.
    tp.dialogs.Then([&](QDialog& d) {
        auto& f = static_cast<TCSVFileDlgForm&>(d);
        EXPECT_EQ(f.LabelECG->text(), "0");
        // One up from 0 gives column 1, so RRI and DBP both point at column 1.
        Click(f.SpinButton4, true); // RRI 1
        Click(f.SpinButton3, true); // DBP 1
        return Accept(d);
    });
    // The converter shows the dialog again after the same-column message, and this second handler
    // sees the pickers as the first one left them.
    tp.dialogs.Then([&](QDialog& d) {
        auto& f = static_cast<TCSVFileDlgForm&>(d);
        EXPECT_EQ(f.LabelECG->text(), "1");
        EXPECT_EQ(f.LabelDBP->text(), "1");
        Click(f.SpinButton2, true);
        Click(f.SpinButton2, true);  // SBP 2
        // SBP goes 0 to 1 to 2. DBP down from 1 wraps to 3, the last of this file's 3 columns.
        Click(f.SpinButton3, false); // DBP 3
        return Accept(d);
    });
    // Returns false after the file is converted. The failed-write test below gets true.
    const bool again = ConvertExcelDataFile(sv);
    EXPECT_FALSE(again);
    ASSERT_EQ(tp.prompts.shown.size(), 1u);
    // Only the same-column message from the first Continue was shown.
    EXPECT_EQ(tp.prompts.shown[0].request.text.toStdString(), MsgSameColumn);
    EXPECT_EQ(DataFileName, (dir.path() / "rec.VOR").string());
    const std::string vor = qen::test::ReadWholeFile(DataFileName);
    // First beat: running time 812.00 equals its RRI 812.00, SBP 120, MBP 93.3333 = 80 + (120 -
    // 80) / 3, DBP 80.
    EXPECT_EQ(vor.substr(0, vor.find("\r\n")), "812.00 812.00 120.0000 93.3333 80.0000");

    // The window is usable again.
    EXPECT_FALSE(chart1->isHidden());
    EXPECT_FALSE(toolbar->isHidden());
    EXPECT_FALSE(window.findChild<QProgressBar*>());
    EXPECT_EQ(platform::BusyCursor::Depth(), 0);
}

TEST_F(CsvDialog, AFailedWriteGivesTheWindowBack)
{
    platform::TestPlatform tp;
    qen::test::TempDir dir;
    std::string text = "RRI;SBP;DBP\r\n";
    for (int i = 0; i < 60; ++i)
        text += "812;120;80\r\n";
    fs::create_directory(dir.path() / "cd");
    DataFileName = dir.write("cd/rec.csv", text);
    // A read-only source goes to a results folder that does not exist.
    tp.storage.readOnlyRoots = {QString::fromStdString((dir.path() / "cd").string())};
    ResultsDir = (dir.path() / "no-such-folder").string();
    CsvSettings = {};
    // The columns are preset, so a plain Continue passes the dialog on its first showing.
    CsvSettings.ColRRI = 1;
    CsvSettings.ColSBP = 2;
    CsvSettings.ColDBP = 3;
    CsvSettings.Gain = 1;

    QMainWindow window;
    auto* chart1 = new QWidget(&window);
    window.show();
    TCSVFileDlgForm form;
    QtConvertMessages messages({});
    StdFileSystem files;
    MainWindowProgress progress(window, {chart1});
    doubles::MemorySettings ini;
    ConvertServices sv{form, messages, ini, files, progress, &qen::RedirectFromCdRom};
    // Accept is passed as the handler itself.
    tp.dialogs.Then(Accept);

    EXPECT_TRUE(ConvertExcelDataFile(sv));
    // Two CD-ROM boxes, then the write error.
    ASSERT_EQ(tp.prompts.shown.size(), 3u);
    EXPECT_EQ(tp.prompts.shown[2].request.kind, platform::MsgKind::Error);
    // DataFileName keeps the source path, and no .VOR is written beside the source.
    EXPECT_EQ(DataFileName, (dir.path() / "cd" / "rec.csv").string());
    EXPECT_FALSE(chart1->isHidden());
    EXPECT_FALSE(window.findChild<QProgressBar*>());
    EXPECT_EQ(platform::BusyCursor::Depth(), 0);
    EXPECT_FALSE(fs::exists(dir.path() / "cd" / "rec.VOR"));
}
