// ctest-labels: convert-fixes convert convert-chart-text
// A monitor's TAB-separated beat export opened as a text file through the
// main window and the real column dialog: empty fields stay columns of
// their own, a row without an interval is no beat, and an empty pressure is
// a missing reading. After the conversion the read-out panel and the marker
// bar no longer show the recording before.
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "import/TextConvert.h"
#include "import/UserInput.h"
#include "import/forms/TTXTFileDlgForm.h"
#include "mainwindow/RangeCommands.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/TimeDomainView.h"
#include "platform/Chart.h"
#include "platform/NumericEdit.h"
#include "state/Variable.h"
#include "support/Fixtures.h"
#include "support/Typing.h"

using namespace qen;
using test::ChooseItem;
using test::ClickAtPlace;
namespace fs = std::filesystem;

namespace
{

// The export's columns: 5 Sys, 6 MAP, 7 Dia, 10 IBI, below 8 head lines.
int FillTabExportColumns(QDialog& d)
{
    auto& f = static_cast<convert::TTXTFileDlgForm&>(d);
    f.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
    ClickAtPlace(f.HeaderEdit);
    test::TypeInto(f.HeaderEdit, QStringLiteral("8"));
    ChooseItem(f.DropDownECGtxt, QStringLiteral("Column 10"));
    ChooseItem(f.DropDownSBPtxt, QStringLiteral("Column 5"));
    ChooseItem(f.DropDownMBPtxt, QStringLiteral("Column 6"));
    ChooseItem(f.DropDownDBPtxt, QStringLiteral("Column 7"));
    ClickAtPlace(f.OKBtn);
    return d.result();
}

class TabExport : public test::MainWindowTest
{
  protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        form.FormCreate('c', QString::fromStdString(dir.str()));
        form.resize(1100, 760);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        source = (dir.path() / "S07 rest.txt").string();
        fs::copy_file(test::TestDataDir() / "import" / "tab_export.txt", source);
    }
    void TearDown() override
    {
        SaveSettingsMode = 1; // the test's program folder keeps its settings
        MainWindowTest::TearDown();
    }

    void OpenTabExport()
    {
        tp.files.Pick(QString::fromStdString(source), 6); // "Text Format"
        tp.dialogs.Then(FillTabExportColumns);
        form.FileOpen();
    }

    std::string Label(const char* name) const
    {
        const QLabel* l = form.timeView()->Label(QString::fromLatin1(name));
        return l ? l->text().toStdString() : "(none)";
    }

    TMainForm form;
    std::string source;
};

} // namespace

TEST_F(TabExport, ConvertsToTheBeatsOfAnIndependentReading)
{
    OpenTabExport();

    // Read by hand from the fixture: the 25 rows below its 8 head lines hold
    // 4 rows without an IBI (calibration; no beat) and 3 rows whose pressure
    // fields are empty (beats without a pressure reading).
    const std::vector<std::string> expected = {
        "812 812 121.0000 94.0000 78.0000",   "1618 806 123.0000 95.0000 79.0000",
        "2438 820 119.0000 92.0000 77.0000",  "3272 834 0.0000 0.0000 0.0000",
        "4100 828 122.0000 94.0000 78.0000",  "4915 815 124.0000 96.0000 80.0000",
        "5705 790 120.0000 93.0000 77.0000",  "6503 798 121.0000 93.0000 78.0000",
        "7308 805 0.0000 0.0000 0.0000",      "8119 811 125.0000 97.0000 81.0000",
        "8941 822 126.0000 98.0000 81.0000",  "9771 830 124.0000 96.0000 80.0000",
        "10612 841 122.0000 95.0000 79.0000", "11448 836 121.0000 94.0000 78.0000",
        "12277 829 0.0000 0.0000 0.0000",     "13095 818 120.0000 93.0000 77.0000",
        "13904 809 119.0000 92.0000 76.0000", "14705 801 118.0000 91.0000 76.0000",
        "15517 812 120.0000 93.0000 77.0000", "16337 820 121.0000 94.0000 78.0000",
        "17163 826 122.0000 95.0000 79.0000"};
    const std::string vorName = (dir.path() / "S07 rest.VOR").string();
    ASSERT_EQ(DataFileName, vorName);
    std::string want;
    for (const std::string& line : expected)
        want += line + "\r\n";
    EXPECT_EQ(test::ReadWholeFile(vorName), want);

    // Loaded as written: 21 beats over 17.163 s, three without pressures.
    ASSERT_EQ(BeatSeries.BeatLast + 1, 21);
    EXPECT_FLOAT_EQ(BeatSeries.BeatRRI[3], 834);
    EXPECT_FLOAT_EQ(BeatSeries.BeatSBP[3], 0);
    EXPECT_FLOAT_EQ(BeatSeries.BeatDBP[8], 0);
    EXPECT_FLOAT_EQ(BeatSeries.BeatRRI[6], 790); // the beat after the calibration
    EXPECT_FLOAT_EQ(BeatSeries.BeatSBP[6], 120);
    EXPECT_NEAR(BeatSeries.BeatTime[20], (17163 - 812) / 1000.0, 1e-3);

    // The choices are kept as the dialog showed them.
    EXPECT_EQ(TextSettings.Offset, 8);
    EXPECT_EQ(TextSettings.ColRRI, 9);
    EXPECT_EQ(TextSettings.ColSBP, 4);
    EXPECT_EQ(TextSettings.ColMBP, 5);
    EXPECT_EQ(TextSettings.ColDBP, 6);
}

TEST(TextSplitting, TabsAreCountedAsTheyStand)
{
    struct Case {
        const char* line;
        int columns;
        std::vector<std::string> fields;
    } cases[] = {
        {"812\t\t120\t80", 4, {"812", "", "120", "80"}},
        {"\t812\t120\t80", 4, {"", "812", "120", "80"}},
        {"812\t120 mmHg\t\t", 4, {"812", "120", "", ""}},
        {"812 \t 120\t80", 3, {"812", "120", "80"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto layout = convert::TextLayoutOf(c.line, 0);
        ASSERT_TRUE(layout.has_value());
        EXPECT_EQ(layout->separator, '\t');
        EXPECT_EQ(layout->columnCount, c.columns);
        EXPECT_EQ(convert::SplitTextLine(c.line, *layout), c.fields);
    }
}

TEST_F(TabExport, ReadOutAndMarkerBarForgetTheRecordingBefore)
{
    // A recording with event markers, the cursor over its charts.
    EventMarkers.EventMarkersShown = true;
    std::string vor;
    for (int i = 1; i <= 200; ++i)
        vor += std::to_string(i * 900) + " 900 150 110 95\r\n";
    const std::string first = dir.write("first.VOR", vor);
    dir.write("first.ema", "30000\tTilt up\r\n");
    form.LoadCommandLine({QString::fromStdString(first)});
    ASSERT_EQ(BeatSeries.BeatLast + 1, 200);
    platform::Chart* chart = form.timeView()->Chart1;
    const QPoint inside = chart->PlotRect().center();
    QMouseEvent move(QEvent::MouseMove, inside, chart->mapToGlobal(inside), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(chart, &move);
    ASSERT_EQ(Label("TempY"), "900");
    ASSERT_EQ(Label("Label47"), "Tilt up");

    // The export has an event marker of its own.
    dir.write("S07 rest.ema", "5000\tStand up\r\n");
    OpenTabExport();
    ASSERT_EQ(BeatSeries.BeatLast + 1, 21);
    ASSERT_TRUE(form.timeView()->SpeedBarMar->isVisible());
    for (const char* name : {"tempT", "TempY", "tempSP", "tempMP", "tempDP", "TempPP"})
        EXPECT_EQ(Label(name), "cursor") << name;
    for (const char* name : {"Label24", "Label45", "Label47"})
        EXPECT_EQ(Label(name), "") << name;
    EXPECT_FALSE(chart->OverlayLineX(RangeCommands::CursorLine).has_value());
}
