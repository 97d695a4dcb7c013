// ctest-labels: window-fixes
// The Histogram and Poincare windows as a physiologist uses them: the bars
// that every shipped profile shows, classes that a long pause does not
// stretch, statistics labels that stay apart on screen and on paper, the
// Set Class Interval dialog's OK that checks both fields, and the Poincare
// panels' values in full.
#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/Chart.h"
#include "platform/NumericEdit.h"
#include "plots/forms/TBarDlgForm.h"
#include "plots/forms/THistForm.h"
#include "plots/forms/TScatForm.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/ControlWalker.h"
#include "support/Recordings.h"
#include "support/Typing.h"
#include "support/WindowTestFixture.h"
#include "window/ReportFrame.h"

namespace qen
{
namespace
{

using platform::ChartAxisId;

class PlotFixes : public test::WindowTest
{
  protected:
    void SetUp() override
    {
        formSize = {1024, 720};
        WindowTest::SetUp();
    }
    THistForm* OpenHistogram() { return OpenWithButton<THistForm>(4); }
};

void ExpectApart(const std::vector<QRectF>& labels, const QRectF& plot)
{
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_TRUE(plot.contains(labels[i])) << i;
        for (size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(labels[i].intersects(labels[j])) << i << " and " << j;
    }
}

TEST_F(PlotFixes, TheHistogramOpensWithItsBarsInEveryShippedProfile)
{
    LoadFixture();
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
TEST_F(PlotFixes, ALongPauseDoesNotStretchTheClasses)
{
    test::GeneratedRecording g;
    g.seconds = 1500;
    g.pauseMs = 7500;
    LoadText("pause.VOR", test::RecordingText(g), 300);
    const double resampledMax =
        *std::max_element(Resampled.ResRRI.begin(), Resampled.ResRRI.begin() + Resampled.ResCount);
    ASSERT_GT(resampledMax, 1.5 * 7500) << "the spline should overshoot here";
    CommonSettings[common::RRIAxisAutomatic] = 1;
    THistForm* w = OpenHistogram();
    ASSERT_NE(w, nullptr);
    const HistSeries& rri = w->result().series[SeriesId::RRI];
    EXPECT_EQ(rri.counted, rri.n); // every beat in a class, the pause too
    EXPECT_LE(rri.axisMax, 7500 + 2 * rri.classWidth);
    EXPECT_LE(w->ChartHist->AxisMaximum(ChartAxisId::Bottom), 7500 + 2 * rri.classWidth);
}

// Mean, median and mode lie close together on a long recording: their
// labels move apart, on screen and at the sizes of the A4 and Letter
// reports' charts.
TEST_F(PlotFixes, StatisticsLabelsNeverOverlap)
{
    test::GeneratedRecording g;
    g.seconds = 6 * 3600;
    LoadText("long.VOR", test::RecordingText(g), 60);
    CommonSettings[histogram::ShowStatistics] = 1;
    THistForm* w = OpenHistogram();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->MarksShown(0));
    const HistSeries& rri = w->result().series[SeriesId::RRI];
    ASSERT_LT(std::fabs(rri.mean - rri.mode), 3 * rri.classWidth); // close together
    for (platform::Chart* c : {w->ChartHist, w->Chart2}) {
        c->replot();
        ASSERT_GE(c->MarkLabelRects().size(), 5u);
        ExpectApart(c->MarkLabelRects(), c->PlotRect());
    }
    // The report copies' sizes (form pixels): A4 and Letter.
    for (QSizeF size : {QSizeF(640, 244), QSizeF(634, 214)}) {
        SCOPED_TRACE(size.height());
        QImage paper(size.toSize(), QImage::Format_ARGB32);
        QPainter p(&paper);
        w->ChartHist->Render(p, QRectF(QPointF(0, 0), size));
        p.end();
        const std::vector<QRectF> labels = w->ChartHist->MarkLabelRects();
        ASSERT_EQ(labels.size(), 5u);
        ExpectApart(labels, QRectF(QPointF(0, 0), size));
    }
}

// OK and Enter check both fields, whichever the focus left last.
TEST_F(PlotFixes, SetClassIntervalRefusesAnOutOfRangeWidthOnEveryWayOut)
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
            EXPECT_TRUE(tp.prompts.shown.empty());
            c.finish(d);
            stayed = d.isVisible();
            d.hide();
            return int(QDialog::Rejected);
        });
        Click(w->toolButton(QStringLiteral("sbTseg")));
        EXPECT_TRUE(stayed);
        ASSERT_EQ(tp.prompts.shown.size(), 1u);
        EXPECT_EQ(tp.prompts.shown[0].request.text, "Invalid entry!");
        EXPECT_EQ(CommonSettings[histogram::RRIClassWidth], 200000);
        EXPECT_EQ(CommonSettings[histogram::BPClassWidth], 20000);
    }
}

// Large indices with three decimals: every value of both panels whole,
// every caption clear of its value; both panels' captions read "(ms)".
TEST_F(PlotFixes, PoincarePanelsShowEveryValueWhole)
{
    test::GeneratedRecording g;
    g.seconds = 1500;
    g.pauseMs = 7500;
    LoadText("pause.VOR", test::RecordingText(g), 300);
    DecimalsExtended = 3;
    CommonSettings[common::DecimalsExtended] = 3;
    auto* w = OpenWithButton<TScatForm>(5);
    ASSERT_NE(w, nullptr);
    const QString area = w->ValueLabel(0, ScatRow::EllipseArea)->text();
    ASSERT_GE(area.size(), 11) << area.toStdString(); // "= 12345.678" and more
    const auto faults = test::FindControlFaults(w->Panel22);
    EXPECT_TRUE(faults.empty()) << test::Describe(faults);
    for (int panel : {0, 1})
        EXPECT_EQ(w->CaptionLabel(panel, ScatRow::SD2)->text(), "SD2 (ms)");
}

} // namespace
} // namespace qen
