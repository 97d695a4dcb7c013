// ctest-labels: convert opening convert-finometer convert-chart-text data-fixes
// End to end: the main window opens a file of each foreign format through the
// Open dialog and the real column dialog, converts it and loads the recording.
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "import/forms/SpinButton.h"
#include "import/forms/TCHTFileDlgForm.h"
#include "import/forms/TCSVFileDlgForm.h"
#include "import/forms/TTXTFileDlgForm.h"
#include "mainwindow/TMainForm.h"
#include "mainwindow/TimeDomainView.h"
#include "platform/NumericEdit.h"
#include "platform/Registry.h"
#include "platform/TestDoubles.h"
#include "state/Variable.h"
#include "support/Fixtures.h"

using namespace qen;
namespace fs = std::filesystem;

using OpenConverted = test::MainWindowTest;

TEST_F(OpenConverted, MsExcelFileIsConvertedAndLoaded)
{
    TMainForm form;
    form.FormCreate('c', QString::fromStdString(dir.str()));
    form.show();
    // The columns are preset, so the handler only clicks Continue without touching a picker.
    CsvSettings.ColRRI = 1;
    CsvSettings.ColSBP = 2;
    CsvSettings.ColDBP = 3;
    CsvSettings.Gain = 1;
    CsvSettings.EcgFormat = 0;
    CsvSettings.MBPRecorded = false;

    std::string text = "RRI;SBP;DBP\r\n";
    for (int i = 0; i < 120; ++i)
        text += std::to_string(800 + (i % 5) * 10) + ";" + std::to_string(118 + i % 4) + ";78\r\n";
    const std::string csv = dir.write("data/session.csv", text);

    tp.files.Pick(QString::fromStdString(csv), 4); // MS-Excel CSV
    tp.dialogs.Then([](QDialog& d) {
        static_cast<convert::TCSVFileDlgForm&>(d).OKBtn->click();
        return d.result();
    });
    form.FileOpen();

    EXPECT_EQ(DataFileName, (dir.path() / "data" / "session.VOR").string());
    EXPECT_TRUE(fs::exists(DataFileName));
    // 120 beats from 121 lines: the name line is not a beat.
    EXPECT_EQ(BeatSeries.BeatLast + 1, 120);
    EXPECT_FLOAT_EQ(BeatSeries.BeatRRI[1], 810);
    EXPECT_GT(Resampled.ResCount, 100);
    EXPECT_EQ(form.windowTitle().toStdString(), std::string(EditionTitles[0]) + " - session.VOR");
    EXPECT_FALSE(form.timeView()->Chart1->isHidden());
    ASSERT_EQ(tp.dialogs.shownClasses.size(), 1u);
    EXPECT_EQ(tp.dialogs.shownClasses[0], "qen::convert::TCSVFileDlgForm");
    SaveSettingsMode = 1;
}

namespace
{

// The main window on a fresh program folder.
struct Program {
    // Registry and globals are cleared before the form is created, so FormCreate sees nothing left
    // by an earlier test. The members are built in the order tp, dir, form, so the form is
    // destroyed first, after the destructor body resets the globals.
    Program()
    {
        platform::RegistryDeleteKey("Software");
        ResetGlobals();
        test::LayOutProgramFolder(dir.path());
        form.FormCreate('c', QString::fromStdString(dir.str()));
        form.show();
    }
    ~Program()
    {
        SaveSettingsMode = 1;
        ResetGlobals();
    }
    platform::TestPlatform tp;
    test::TempDir dir;
    TMainForm form;
};

void Step(convert::SpinButton* s, bool up, int times = 1)
{
    // Real mouse clicks on the picker's arrow, once per step.
    for (int i = 0; i < times; ++i)
        QTest::mouseClick(up ? s->upButton() : s->downButton(), Qt::LeftButton);
}

} // namespace

TEST(OpenForeign, FinometerFileIsConvertedAndLoadedWithItsMarkers)
{
    Program p;
    EventMarkers.EventMarkersShown = true;
    FinometerExt = "BEAT"; // the marker file is found whatever the extension's length
    FinometerSettings = {};
    FinometerSettings.Gain = 1;

    // Two heading lines, so the dialog offers offset 2. The file has five columns: Time, Sys, Dia,
    // IBI and Marker. Only beats 20 and 90 carry a marker text.
    std::string text = "Beat data of BeatScope 1.1\r\nTime\tSys\tDia\tIBI\tMarker\r\n";
    for (int i = 0; i < 150; ++i)
        text += std::to_string(i) + "\t" + std::to_string(118 + i % 4) + "\t78\t" +
                std::to_string(800 + (i % 5) * 10) + "\t" +
                (i == 20   ? "Tilt, 60 deg"
                 : i == 90 ? "Supine"
                           : "") +
                "\r\n";
    const std::string source = p.dir.write("data/session.BEAT", text);

    p.tp.files.Pick(QString::fromStdString(source), 3); // Finometer/BeatScope
    p.tp.dialogs.Then([](QDialog& d) {
        auto& f = static_cast<convert::TCSVFileDlgForm&>(d);
        EXPECT_EQ(f.windowTitle().toStdString(), "Finometer\u2122 BEAT file - session.BEAT");
        EXPECT_EQ(f.LabelOff->text(), "2");
        EXPECT_EQ(f.Label5->text(), "5");
        EXPECT_TRUE(f.CBmar->isVisibleTo(&f));
        // RRI column 4, SBP 2, DBP 3, markers in column 5.
        Step(f.SpinButton4, false, 2); // 0 -> 5 -> 4
        // SBP 0 to 1 to 2; the next line takes DBP 0 to 1 to 2 to 3.
        Step(f.SpinButton2, true, 2);
        Step(f.SpinButton3, true, 3);
        QTest::mouseClick(f.CBmar, Qt::LeftButton);
        Step(f.SpinButton5, false); // 0 -> 5
        EXPECT_EQ(f.LabelECG->text(), "4");
        EXPECT_EQ(f.LabelMAR->text(), "5");
        QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        return d.result();
    });
    p.form.FileOpen();

    EXPECT_EQ(DataFileName, (p.dir.path() / "data" / "session.VOR").string());
    EXPECT_EQ(BeatSeries.BeatLast + 1, 150);
    EXPECT_FLOAT_EQ(BeatSeries.BeatRRI[1], 810);
    // Beat 1 has SBP 118 + 1 % 4 = 119.
    EXPECT_FLOAT_EQ(BeatSeries.BeatSBP[1], 119);
    // The markers, read back from the event-marker file, in seconds.
    EXPECT_EQ(test::ReadWholeFile((p.dir.path() / "data" / "session.ema").string()),
              "17200\tTilt, 60 deg\r\n74600\tSupine\r\n");
    EXPECT_TRUE(EventMarkers.EventMarkerFileExists);
    ASSERT_EQ(EventMarkers.EventMarkerCount, 2);
    EXPECT_DOUBLE_EQ(EventMarkers.EventMarkerTime[1], 17.2);
    EXPECT_EQ(EventMarkers.EventMarkerText[1], "Tilt, 60 deg");
    EXPECT_TRUE(p.form.timeView()->SpeedBarMar->isVisible());
    EXPECT_TRUE(p.form.timeView()->sbShowMar->isChecked());
    EXPECT_TRUE(p.tp.prompts.shown.empty());
}

TEST(OpenForeign, ChartFileIsConvertedAndLoaded)
{
    Program p;
    ChartSettings = {};
    ChartSettings.Gain = 1000;
    std::string text = "Interval=\t0.01 s\r\nChannelTitle=\tRRI\tSBP\tDBP\r\n";
    // 63 beats sampled every 10 ms, each holding its values for its whole
    // interval: equal neighbours, runs of three and an equal last beat.
    const double pattern[] = {0.8, 0.8, 0.9, 0.75, 0.75, 0.75, 0.9};
    std::vector<double> rr;
    int sample = 0;
    for (int beat = 0; beat < 63; ++beat) {
        rr.push_back(pattern[beat % 7]);
        // Each beat holds rr * 100 samples at 10 ms, so a beat of 0.75 s spans 75 rows.
        for (int k = 0; k < int(std::lround(rr.back() * 100)); ++k, ++sample)
            text += FormatFixed(sample * 0.01, 2) + "\t" + FormatFixed(rr.back(), 3) + "\t" +
                    std::to_string(120 + beat % 3) + "\t80\r\n";
    }
    // One more beat of 0.9 s (90 samples, SBP 125) repeats the one before it.
    rr.push_back(0.9); // the last beat equals the one before
    for (int k = 0; k < 90; ++k, ++sample)
        text += FormatFixed(sample * 0.01, 2) + "\t0.900\t125\t80\r\n";
    const std::string source = p.dir.write("data/chart.txt", text);
    p.tp.files.Pick(QString::fromStdString(source), 5); // PowerLab Chart text
    p.tp.dialogs.Then([](QDialog& d) {
        auto& f = static_cast<convert::TCHTFileDlgForm&>(d);
        // Two heading lines give offset "2".
        EXPECT_EQ(f.HeaderEdit->text(), "2");
        // Index 0 is the time column, so RRI, SBP and DBP are indices 1, 2 and 3.
        f.DropDownECGtxt->setCurrentIndex(1);
        f.DropDownSBPtxt->setCurrentIndex(2);
        f.DropDownDBPtxt->setCurrentIndex(3);
        QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        return d.result();
    });
    p.form.FileOpen();

    EXPECT_EQ(DataFileName, (p.dir.path() / "data" / "chart.VOR").string());
    // Every beat, with its running time and its own pressures.
    std::istringstream vor(test::ReadWholeFile(DataFileName));
    std::vector<std::string> lines;
    for (std::string line; std::getline(vor, line);)
        lines.push_back(line.substr(0, line.find('\r')));
    // One output line per beat: 63 plus the last beat make 64.
    ASSERT_EQ(lines.size(), rr.size());
    double running = 0;
    for (size_t i = 0; i < rr.size(); ++i) {
        running += std::lround(rr[i] * 1000);
        // Only the first two fields are compared, running time and RRI, cut at the second space.
        EXPECT_EQ(lines[i].substr(0, lines[i].find(' ', lines[i].find(' ') + 1)),
                  FormatFixed(running, 2) + " " + FormatFixed(std::lround(rr[i] * 1000), 2))
            << "beat " << i;
    }
    // Nine cycles of 5.65 s make 50850 ms, and the last beat of 900 gives 51750. MBP 95 = 80 +
    // (125 - 80) / 3.
    EXPECT_EQ(lines.back(), "51750.00 900.00 125.0000 95.0000 80.0000");
    ASSERT_EQ(BeatSeries.BeatLast + 1, int(rr.size()));
    for (int i = 0; i <= BeatSeries.BeatLast; ++i) {
        EXPECT_FLOAT_EQ(BeatSeries.BeatRRI[i], float(std::lround(rr[size_t(i)] * 1000)));
        EXPECT_FLOAT_EQ(BeatSeries.BeatSBP[i], i < 63 ? float(120 + i % 3) : 125.0f);
    }
    EXPECT_FALSE(p.form.timeView()->Chart1->isHidden());
    ASSERT_EQ(p.tp.dialogs.shownClasses.size(), 1u);
    EXPECT_EQ(p.tp.dialogs.shownClasses[0], "qen::convert::TCHTFileDlgForm");
    // The DBP column chosen in the dialog is kept in ChartSettings.
    EXPECT_EQ(ChartSettings.ColDBP, 3);
}

TEST(OpenForeign, TextFileIsConvertedAndLoaded)
{
    Program p;
    TextSettings = {};
    TextSettings.Gain = 1;
    // 32 selects the MBP drop-down's "CALCULATED" item, as the handler checks.
    TextSettings.ColMBP = 32;
    std::string text = "Subject 7\r\nRRI SBP DBP\r\n";
    for (int i = 0; i < 120; ++i)
        text +=
            std::to_string(800 + (i % 5) * 10) + ",5 " + std::to_string(118 + i % 4) + " 78\r\n";
    const std::string source = p.dir.write("data/beats.txt", text);
    p.tp.files.Pick(QString::fromStdString(source), 6); // text format
    p.tp.dialogs.Then([](QDialog& d) {
        auto& f = static_cast<convert::TTXTFileDlgForm&>(d);
        QTest::mouseClick(f.HeaderEdit, Qt::LeftButton);
        f.HeaderEdit->selectAll();
        QTest::keyClicks(f.HeaderEdit, "2");
        f.DropDownSBPtxt->setCurrentIndex(1);
        f.DropDownDBPtxt->setCurrentIndex(2);
        EXPECT_EQ(f.DropDownMBPtxt->currentText(), "CALCULATED");
        QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        return d.result();
    });
    p.form.FileOpen();

    EXPECT_EQ(DataFileName, (p.dir.path() / "data" / "beats.VOR").string());
    EXPECT_EQ(BeatSeries.BeatLast + 1, 120);
    EXPECT_FLOAT_EQ(BeatSeries.BeatRRI[1], 810); // 810,5 written as whole ms
    // MBP is calculated as DBP + (SBP - DBP) / 3 = 78 + 41 / 3, about 91.667.
    EXPECT_NEAR(BeatSeries.BeatMBP[1], 78 + (119 - 78) / 3.0, 1e-3);
    // The offset typed in the dialog is stored back into TextSettings.
    EXPECT_EQ(TextSettings.Offset, 2);
    ASSERT_EQ(p.tp.dialogs.shownClasses.size(), 1u);
    EXPECT_EQ(p.tp.dialogs.shownClasses[0], "qen::convert::TTXTFileDlgForm");
}
