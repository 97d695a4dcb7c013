// ctest-labels: convert opening
// End to end: the main window opens an MS-Excel CSV file, converts it and
// loads the recording.
#include <filesystem>

#include <QPushButton>

#include <gtest/gtest.h>

#include "app/Variable.h"
#include "app/forms/TMainForm.h"
#include "app/forms/TimeDomainView.h"
#include "import/forms/TCSVFileDlgForm.h"
#include "platform/Registry.h"
#include "platform/TestDoubles.h"
#include "support/Fixtures.h"

using namespace qen;
namespace fs = std::filesystem;

using OpenConverted = test::MainWindowTest;

TEST_F(OpenConverted, MsExcelFileIsConvertedAndLoaded)
{
    TMainForm form;
    form.FormCreate('c', QString::fromStdString(dir.str()));
    form.show();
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
    EXPECT_EQ(BeatSeries.BeatLast + 1, 120);
    EXPECT_FLOAT_EQ(BeatSeries.BeatRRI[1], 810);
    EXPECT_GT(Resampled.ResCount, 100);
    EXPECT_EQ(form.windowTitle().toStdString(), std::string(EditionTitles[0]) + " - session.VOR");
    EXPECT_FALSE(form.timeView()->Chart1->isHidden());
    ASSERT_EQ(tp.dialogs.shownClasses.size(), 1u);
    EXPECT_EQ(tp.dialogs.shownClasses[0], "qen::convert::TCSVFileDlgForm");
    SaveSettingsMode = 1;
}
