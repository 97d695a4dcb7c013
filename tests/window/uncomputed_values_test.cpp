// ctest-labels: readable windows
// Where nothing was computed the windows, reports and files say n/a (or "no
// readings"), never a number: the CCV of a band without a line to integrate,
// the class interval of a series without readings, the cursor's pressures of
// an RR-only recording and the foot of its spectra.
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "mainwindow/TimeDomainView.h"
#include "platform/AlignedGrid.h"
#include "platform/Chart.h"
#include "plots/forms/THistForm.h"
#include "spectra/FftResults.h"
#include "spectra/forms/TFFTAnForm.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/PdfTools.h"
#include "support/Recordings.h"
#include "support/WindowTestFixture.h"

namespace qen
{
namespace
{

using platform::Chart;
using platform::ChartAxisId;

class UncomputedValues : public test::WindowTest
{
  protected:
    void LoadGenerated(bool pressures, double seconds = 1200)
    {
        test::GeneratedRecording g;
        g.pressures = pressures;
        g.seconds = seconds;
        LoadText(pressures ? "beatscope.VOR" : "holter.VOR", test::RecordingText(g), 60);
    }
    QString PrintedText(TAnalysisWindow* w, const std::string& name)
    {
        const QString pdf = QString::fromStdString(File(name));
        {
            test::PrinterToFile printer(pdf);
            Click(w->toolButton(QStringLiteral("sbprint")));
        }
        return test::PdfText(pdf);
    }
};

TEST_F(UncomputedValues, CCVOfABandWithoutLinesIsNotAvailable)
{
    LoadGenerated(true);
    BandLimits.BandEnabled = {false, true, true, true, false};
    BandLimits.BandMin = {0.0, 0.003, 0.04, 0.15, 0.4};
    BandLimits.BandMax = {0.003, 0.04, 0.15, 0.4, 1.0};
    namespace w = common::fftwindow;
    // The smoothed spectrum, whose kernel is wider than the spectrum, is the
    // source of the band powers: no band has a line.
    CommonSettings[w::Smoothing] = 1;
    CommonSettings[common::FFTSmoothingIndex] = 5000;
    CommonSettings[w::AreaSource] = 1;
    CommonSettings[w::ShowResults] = 1;
    auto* win = OpenWithButton<TFFTAnForm>(7);
    ASSERT_NE(win, nullptr);
    ASSERT_EQ(win->result().AreaSource, 1);
    for (QLabel* l : {win->LabelCCVLF2, win->LabelCCVHF2, win->LabelCCVLF, win->LabelCCVHF})
        EXPECT_EQ(l->text().toStdString(), "n/a") << l->objectName().toStdString();

    const QString text = PrintedText(win, "fft.pdf");
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("CCV LF= *n/a"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("CCV HF= *n/a"))));
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("CCV [LH]F= *0\\.0"))));

    tp.files.Pick(QString::fromStdString(File("areas.txt")), FftAreaTable);
    Click(win->toolButton(QStringLiteral("sbSaveAs")));
    const std::string areas = test::ReadWholeFile(File("areas.txt"));
    EXPECT_EQ(areas.find("CCVLF = 0.0"), std::string::npos);
    EXPECT_EQ(areas.find("CCVHF = 0.0"), std::string::npos);
}

TEST_F(UncomputedValues, AnRROnlyRecordingShowsNoPressures)
{
    LoadGenerated(false);
    TimeDomainView* view = form->timeView();
    Chart* c = view->Chart1;
    const QPoint at(int(c->ValueToPixel(ChartAxisId::Bottom, 300)), c->PlotRect().center().y());
    QMouseEvent move(QEvent::MouseMove, QPointF(at), c->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(c, &move);
    EXPECT_NE(view->Label(QStringLiteral("TempY"))->text(), "n/a");
    for (const char* name : {"tempSP", "tempMP", "tempDP", "TempPP"})
        EXPECT_EQ(view->Label(QString::fromLatin1(name))->text().toStdString(), "n/a") << name;

    // The histogram's class interval of a series without readings.
    CommonSettings[histogram::ShowResults] = 1;
    auto* hist = OpenWithButton<THistForm>(4);
    ASSERT_NE(hist, nullptr);
    ASSERT_EQ(hist->RGrid2->Cell(11, 0), "Class Interval");
    EXPECT_NE(hist->RGrid2->Cell(11, 1), "n/a");
    for (int k = 2; k <= 5; ++k)
        EXPECT_EQ(hist->RGrid2->Cell(11, k).toStdString(), "n/a") << k;

    // The spectra's foot says so rather than counting bridged samples.
    for (int k : {6, 7}) {
        auto* w = qobject_cast<TAnalysisWindow*>(ClickWindowButton(k));
        ASSERT_NE(w, nullptr);
        const QString foot = w->findChild<Chart*>(QStringLiteral("Chart2"))->Foot();
        EXPECT_TRUE(foot.contains("no readings")) << foot.toStdString();
        EXPECT_FALSE(foot.contains("bridged")) << foot.toStdString();
    }
}

} // namespace
} // namespace qen
