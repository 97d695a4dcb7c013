// ctest-labels: view-fixes windows
// The pressure charts of a recording without pressure readings (an RR-only
// Holter export): every window and report says "no readings" where the
// chart would stand, with neither a made-up scale nor a line, and the
// values that cannot be computed read n/a.
#include <cstdlib>
#include <set>

#include <QImage>
#include <QRegularExpression>
#include <QRgb>
#include <QToolButton>

#include <gtest/gtest.h>

#include "mainwindow/TimeDomainView.h"
#include "platform/Chart.h"
#include "support/PdfTools.h"
#include "support/Recordings.h"
#include "support/WindowTestFixture.h"
#include "window/AnalysisWindow.h"

namespace qen
{
namespace
{

using platform::Chart;

class ChartsWithoutReadings : public test::WindowTest
{
  protected:
    void LoadGenerated(bool pressures)
    {
        test::GeneratedRecording g;
        g.pressures = pressures;
        LoadText(pressures ? "beatscope.VOR" : "holter.VOR", test::RecordingText(g), 60);
    }
};

// What a chart says and draws: the note, no tick labels on its value axis
// (nor on the bottom one where that is a scale of the readings too),
// and in its plot none of its series' colours (the row of the note, whose
// smoothed text may take any grey, left aside).
void ExpectNoReadings(Chart* c, bool readingsAlongTheBottomToo = false)
{
    ASSERT_NE(c, nullptr);
    SCOPED_TRACE(c->objectName().toStdString());
    EXPECT_EQ(c->EmptyNote(), "no readings");
    const QImage image = c->ToImage();
    c->replot();
    EXPECT_FALSE(c->yAxis->tickLabels());
    EXPECT_EQ(c->xAxis->tickLabels(), !readingsAlongTheBottomToo);
    std::set<QRgb> series;
    for (int i = 0; i < c->SeriesCount(); ++i)
        if (c->Series(i).Visible() && c->Series(i).Color() != c->AxisTextColor())
            series.insert(c->Series(i).Color().rgb());
    const QRect plot = c->PlotRect().adjusted(2, 2, -2, -2);
    int drawn = 0;
    for (int x = plot.left(); x <= plot.right(); ++x)
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            if (std::abs(y - plot.center().y()) > 15) // the note's row
                drawn += series.count(image.pixel(x, y) | 0xFF000000u) > 0;
    EXPECT_EQ(drawn, 0);
}

TEST_F(ChartsWithoutReadings, EveryPressureChartSaysSoOnScreenAndOnPaper)
{
    LoadGenerated(false);
    ExpectNoReadings(form->timeView()->Chart4);
    EXPECT_EQ(form->timeView()->Chart1->EmptyNote(), "");
    for (int k = 2; k <= 7; ++k) {
        auto* w = qobject_cast<TAnalysisWindow*>(ClickWindowButton(k));
        ASSERT_NE(w, nullptr) << k;
        SCOPED_TRACE(w->windowTitle().toStdString());
        const bool histogramOrPoincare = k == 4 || k == 5;
        ExpectNoReadings(w->findChild<Chart*>(QStringLiteral("Chart2")), histogramOrPoincare);
        // Another pressure series has none either.
        Click(w->bpButton(4));
        ExpectNoReadings(w->findChild<Chart*>(QStringLiteral("Chart2")), histogramOrPoincare);
        const QString pdf = QString::fromStdString(File("report" + std::to_string(k) + ".pdf"));
        {
            test::PrinterToFile printer(pdf);
            Click(w->toolButton(QStringLiteral("sbprint")));
        }
        const QString text = test::PdfText(pdf);
        EXPECT_TRUE(text.contains("no readings"));
        // What cannot be computed reads n/a, without a unit.
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("n/a *%"))));
    }
}

TEST_F(ChartsWithoutReadings, ARecordingWithPressuresDrawsThem)
{
    LoadGenerated(true);
    EXPECT_EQ(form->timeView()->Chart4->EmptyNote(), "");
    for (int k = 2; k <= 7; ++k) {
        auto* w = qobject_cast<TAnalysisWindow*>(ClickWindowButton(k));
        ASSERT_NE(w, nullptr) << k;
        Chart* c = w->findChild<Chart*>(QStringLiteral("Chart2"));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->EmptyNote(), "") << w->windowTitle().toStdString();
    }
}

} // namespace
} // namespace qen
