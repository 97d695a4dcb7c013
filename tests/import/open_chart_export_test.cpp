// ctest-labels: convert opening convert-chart-text data-fixes faithful
// File > Open on a Chart export as a recording device writes it (each beat's
// values shown from the beat on, heart rates at 100 Hz, the export ending
// early in an equal last beat), through the real Chart dialog: the recording
// loaded holds every beat of the series with its running time and pressures.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "import/forms/TCHTFileDlgForm.h"
#include "platform/NumericEdit.h"
#include "state/Variable.h"
#include "support/ChartExports.h"
#include "support/MainWindowFixture.h"

using namespace qen;

using OpenChartExport = test::StartedMainWindowTest;

TEST_F(OpenChartExport, EveryBeatOfTheSeriesIsLoaded)
{
    const std::vector<test::SeriesBeat> series = test::RealShapedSeries();
    const std::string source =
        dir.write("data/export.txt", test::ChartExport(series, {test::ValuePlacement::FromBeat, 100,
                                                                test::RRChannel::HeartRate, 0.4}));
    ChartSettings = {};
    ChartSettings.Gain = 1000;
    tp.files.Pick(QString::fromStdString(source), 5); // PowerLab Chart text
    tp.dialogs.Then([](QDialog& d) {
        auto& f = static_cast<convert::TCHTFileDlgForm&>(d);
        EXPECT_EQ(f.HeaderEdit->text(), "6");
        QTest::mouseClick(f.RadioGroup1Buttons->button(1), Qt::LeftButton); // "HR  (bpm)"
        f.DropDownECGtxt->setCurrentIndex(1);
        f.DropDownSBPtxt->setCurrentIndex(2);
        f.DropDownDBPtxt->setCurrentIndex(3);
        QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        return d.result();
    });
    Action("Open1")->trigger();
    QApplication::processEvents();

    ASSERT_EQ(tp.dialogs.shownClasses.size(), 1u);
    EXPECT_EQ(tp.dialogs.shownClasses[0], "qen::convert::TCHTFileDlgForm");
    EXPECT_EQ(ChartSettings.EcgFormat, 1);
    EXPECT_EQ(DataFileName, (dir.path() / "data" / "export.VOR").string());
    EXPECT_EQ(test::DifferenceFromSeries(test::ReadWholeFile(DataFileName), series), "");
    ASSERT_EQ(BeatSeries.BeatLast + 1, int(series.size()));
    for (int i = 0; i <= BeatSeries.BeatLast; ++i) {
        SCOPED_TRACE(i);
        const test::SeriesBeat& b = series[size_t(i)];
        EXPECT_NEAR(BeatSeries.BeatRRI[i], b.rrMs, 0.01);
        EXPECT_FLOAT_EQ(BeatSeries.BeatSBP[i], float(b.sbp));
        EXPECT_FLOAT_EQ(BeatSeries.BeatDBP[i], float(b.dbp));
    }
    // Nothing to tell: the file showed its placement.
    EXPECT_TRUE(tp.prompts.shown.empty());
}
