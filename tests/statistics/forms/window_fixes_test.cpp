// ctest-labels: window-fixes
// The Segmented statistics and Trend windows as a physiologist uses them:
// the PP button where it is seen, scales that a long pause in the RR
// intervals does not stretch, segment marks that leave a 22-hour trace in
// sight, a recording without pressures in the two modes, the RRI chart
// editor, the graphics report's captions and legend, and the Trend window's
// File menu.
#include <algorithm>
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "base/DisplayColor.h"
#include "platform/Chart.h"
#include "platform/ChartEditor.h"
#include "platform/ReportForm.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "statistics/forms/TSegStatForm.h"
#include "statistics/forms/TTrendForm.h"
#include "support/ChartPixels.h"
#include "support/ControlWalker.h"
#include "support/Recordings.h"
#include "support/WindowTestFixture.h"
#include "window/ReportFrame.h"

namespace qen
{
namespace
{

using platform::ChartAxisId;

class WindowFixes : public test::WindowTest
{
  protected:
    void SetUp() override
    {
        formSize = {1024, 720};
        WindowTest::SetUp();
    }
    void LoadGenerated(const char* name, const test::GeneratedRecording& g, int segmentLength)
    {
        LoadText(name, test::RecordingText(g), segmentLength);
    }
    // The largest RR interval of the recording's beats.
    static double LargestInterval()
    {
        return *std::max_element(BeatSeries.BeatRRI.begin(),
                                 BeatSeries.BeatRRI.begin() + BeatSeries.BeatLast + 1);
    }
    static double LargestResampled()
    {
        return *std::max_element(Resampled.ResRRI.begin(),
                                 Resampled.ResRRI.begin() + Resampled.ResCount);
    }
};

TEST_F(WindowFixes, TheSegmentedPPButtonIsReachedWhereItIsSeen)
{
    LoadFixture();
    auto* w = OpenWithButton<TSegStatForm>(2);
    ASSERT_NE(w, nullptr);
    const bool autoScale = w->CheckSGAuto->isChecked();
    for (int bp : {4, 1, 4}) {
        SCOPED_TRACE(bp);
        Click(w->bpButton(bp));
        EXPECT_EQ(SelectedBP, bp);
        EXPECT_TRUE(w->bpButton(bp)->isChecked());
    }
    EXPECT_EQ(w->Chart2->AxisTitle(ChartAxisId::Left), "PP (mmHg)");
    EXPECT_EQ(w->CheckSGAuto->isChecked(), autoScale); // no click went to the box
    // The box itself takes its own clicks.
    ASSERT_TRUE(w->CheckSGAuto->isEnabled());
    test::ClickOnScreen(w->CheckSGAuto);
    EXPECT_NE(w->CheckSGAuto->isChecked(), autoScale);
}

// A recording with one 7.5-s RR interval: the resampling spline overshoots
// after it, far beyond the largest interval; the automatic value axes span
// the beats the windows analyse.
TEST_F(WindowFixes, ALongPauseDoesNotStretchTheValueAxes)
{
    test::GeneratedRecording g;
    g.seconds = 1500;
    g.pauseMs = 7500;
    LoadGenerated("pause.VOR", g, 300);
    const double largest = LargestInterval();
    ASSERT_DOUBLE_EQ(largest, 7500);
    ASSERT_GT(LargestResampled(), 1.5 * largest) << "the spline should overshoot here";
    CommonSettings[common::RRIAxisAutomatic] = 1;
    const double roundAbove = 8000; // the next round tick above the largest interval

    for (int autoScale : {0, 1}) {
        SCOPED_TRACE(autoScale ? "Y Auto Sc." : "fixed axes");
        CommonSettings[common::SegmentedAutoScale] = autoScale;
        CommonSettings[segmented::ShowSource] = 1;
        auto* seg = OpenWithButton<TSegStatForm>(2);
        ASSERT_NE(seg, nullptr);
        EXPECT_GE(seg->ChartEBars->AxisMaximum(ChartAxisId::Left), largest);
        EXPECT_LE(seg->ChartEBars->AxisMaximum(ChartAxisId::Left), roundAbove);
    }
    auto* trend = OpenWithButton<TTrendForm>(3);
    ASSERT_NE(trend, nullptr);
    EXPECT_GE(trend->ChartTrend->AxisMaximum(ChartAxisId::Left), largest);
    EXPECT_LE(trend->ChartTrend->AxisMaximum(ChartAxisId::Left), roundAbove);
}

// 22 hours of RR intervals only, in 60-s segments: 1,320 segment marks.
TEST_F(WindowFixes, DenseSegmentMarksLeaveTheTraceInSight)
{
    test::GeneratedRecording g;
    g.seconds = 22 * 3600;
    g.pressures = false;
    LoadGenerated("holter.VOR", g, 60);
    CommonSettings[trend::shown::Marks] = 1;
    CommonSettings[trend::shown::Source] = 1;
    auto* w = OpenWithButton<TTrendForm>(3);
    ASSERT_NE(w, nullptr);
    platform::Chart* c = w->ChartTrend;
    ASSERT_GT(c->VerticalLines(1).size(), 1300u);
    const QImage image = c->ToImage();
    const QRect plot = c->PlotRect();
    // Few enough lines to stand apart, lighter than a single one.
    EXPECT_LE(c->DrawnVerticalLines(1), plot.width() / 5);
    EXPECT_LT(c->VerticalLinesAlpha(1), 255);
    // The trace shows in most columns of the plot.
    EXPECT_GT(test::ColumnsShowing(image, plot, w->rriSeries.source->Color()),
              plot.width() * 3 / 4);
}

// Without pressures the blood-pressure means are n/a: no point, no circle;
// and no read-out shows a number before the mouse has reached a segment.
TEST_F(WindowFixes, SegmentedModesDrawNothingForNotAvailableAndStartEmpty)
{
    test::GeneratedRecording g;
    g.seconds = 300;
    g.pressures = false;
    LoadGenerated("rr-only.VOR", g, 30);
    auto* w = OpenWithButton<TSegStatForm>(2);
    ASSERT_NE(w, nullptr);
    for (int mode = 0; mode < 2; ++mode) {
        SCOPED_TRACE(mode == 0 ? "measurement" : "t-test");
        Click(mode == 0 ? w->measurementButton() : w->sbtTest);
        const platform::ChartSeries& bp = *w->bpSeries.points;
        ASSERT_EQ(bp.Count(), w->SegmentCount());
        for (int i = 0; i < bp.Count(); ++i)
            EXPECT_FALSE(std::isfinite(bp.YValue(i))) << i;
        const std::array<QLabel*, 7>& shown = mode == 0 ? w->right.readValues : w->left.readValues;
        for (QLabel* v : shown)
            EXPECT_TRUE(v->text().isEmpty()) << v->objectName().toStdString();
        if (mode == 1) {
            for (QLabel* v : {w->Labelnearest1, w->Labeltime1, w->LabelNearest})
                EXPECT_TRUE(v->text().isEmpty()) << v->objectName().toStdString();
        }
        // The mouse over segment 2 of the RRI chart: the values arrive.
        // Qt drops a move to where the mouse already is, so it comes from
        // the chart's corner.
        const QPoint at = w->ChartEBars->PointPixels(*w->rriSeries.points).at(2).toPoint();
        QTest::mouseMove(w->ChartEBars, QPoint(1, 1));
        QTest::mouseMove(w->ChartEBars, at);
        QApplication::processEvents();
        EXPECT_EQ(w->LabelNearest->text(), "3");
        if (mode == 0) {
            EXPECT_EQ(w->left.readValues[0]->text(), "3");
            EXPECT_EQ(w->right.readValues[2]->text(), "n/a");
        }
        Click(mode == 0 ? w->measurementButton() : w->sbtTest);
    }
}

// The editor shows the limits as the axis labels them, and whatever it
// changes, the two plots keep one left and right edge.
TEST_F(WindowFixes, TheRRIChartEditorKeepsThePlotsInLine)
{
    LoadFixture();
    auto* w = OpenWithButton<TSegStatForm>(2);
    ASSERT_NE(w, nullptr);
    auto edges = [w] {
        w->ChartEBars->replot();
        w->Chart2->replot();
        return std::pair{w->ChartEBars->PlotRect(), w->Chart2->PlotRect()};
    };
    const auto before = edges();
    ASSERT_EQ(before.first.left(), before.second.left());
    tp.dialogs.Then([](QDialog& d) {
        auto& editor = static_cast<platform::ChartEditor&>(d);
        auto* left = editor.Axis(ChartAxisId::Left);
        EXPECT_NE(left, nullptr);
        if (!left)
            return int(QDialog::Rejected);
        for (QLineEdit* e : {left->minimum, left->maximum})
            EXPECT_FALSE(e->text().contains('.')) << e->text().toStdString(); // "###0"
        left->automatic->setChecked(false);
        left->minimum->setText(QStringLiteral("0"));
        left->maximum->setText(QStringLiteral("250000"));
        left->increment->setText(QStringLiteral("50000"));
        return int(QDialog::Accepted);
    });
    w->action(QStringLiteral("RRIChartEditor1"))->trigger();
    ASSERT_EQ(tp.dialogs.shownClasses.size(), 1u);
    EXPECT_DOUBLE_EQ(w->ChartEBars->AxisMaximum(ChartAxisId::Left), 250000);
    const auto after = edges();
    EXPECT_EQ(after.first.left(), after.second.left());
    EXPECT_EQ(after.first.right(), after.second.right());
    EXPECT_GT(after.first.left(), before.first.left()); // the wider labels took room
}

// The graphics report: the column captions clear the rule under them (no
// cut descenders), and the chart's legend fits the width it is printed at.
TEST_F(WindowFixes, SegmentedReportCaptionsClearTheRuleAndItsLegendFits)
{
    LoadFixture();
    for (int f = 0; f < TSegStatForm::ShowFlagCount; ++f)
        CommonSettings[*std::array{&segmented::ShowMeanSD, &segmented::ShowMeanPlusSD,
                                   &segmented::ShowMean, &segmented::ShowSD, &segmented::ShowSource,
                                   &segmented::ShowSegmentMarks}[size_t(f)]] = 1;
    auto* w = OpenWithButton<TSegStatForm>(2);
    ASSERT_NE(w, nullptr);
    for (int format : {0, 1}) {
        SCOPED_TRACE(format == 0 ? "A4" : "Letter");
        ReportFormat = format;
        const platform::ReportForm form = w->report().Form();
        const platform::ReportRenderer renderer(form);
        std::vector<QRectF> captions, rules;
        for (size_t i = 0; i < form.elements.size(); ++i) {
            const auto& item = form.elements[i].item;
            if (const auto* l = std::get_if<platform::ReportLabel>(&item)) {
                if (l->text == "Seg. Length" || l->text == "No. of Seg." || l->text == "Group 1")
                    captions.push_back(renderer.ElementRect(i));
            } else if (const auto* s = std::get_if<platform::ReportShape>(&item)) {
                if (s->kind == platform::ReportShapeKind::HorizontalLine && s->penWidth == 3)
                    rules.push_back(renderer.ElementRect(i));
            }
        }
        ASSERT_EQ(captions.size(), 3u);
        ASSERT_EQ(rules.size(), 1u);
        for (const QRectF& c : captions)
            EXPECT_LE(c.bottom(), rules[0].top());
    }
    // The blood-pressure chart as the A4 report draws it.
    const QRectF box(0, 0, MmToFormPixels(168.5), MmToFormPixels(93.5));
    QImage paper(box.size().toSize(), QImage::Format_ARGB32);
    QPainter p(&paper);
    w->Chart2->Render(p, box);
    p.end();
    const platform::Chart::DrawnLegend legend = w->Chart2->LegendDrawn();
    ASSERT_FALSE(legend.rect.isEmpty());
    EXPECT_LE(legend.needed.width(), legend.rect.width()); // no entry cut off
    EXPECT_GE(legend.rect.left(), 0);
    EXPECT_LE(legend.rect.right(), int(box.width()));
    EXPECT_LE(legend.rect.bottom(), int(box.height()));
}

TEST_F(WindowFixes, TrendFileMenuNamesItsFourPrintCommands)
{
    LoadFixture();
    auto* w = OpenWithButton<TTrendForm>(3);
    ASSERT_NE(w, nullptr);
    QStringList items;
    for (QAction* a : w->fileMenu()->actions())
        if (a->text().contains(QStringLiteral("Print")))
            items << a->text();
    EXPECT_EQ(items, (QStringList{"&Print Graphics", "Print Pre&view Graphics",
                                  "Print Trend Statistics", "Print Preview Trend Statistics"}));
}

} // namespace
} // namespace qen
