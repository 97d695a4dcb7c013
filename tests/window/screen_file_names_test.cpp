// ctest-labels: screens readable windows
// The analysis windows with a 200-character recording name, at the smallest
// and a large screen: a chart title that names the recording keeps the
// window's kind and the analysed range whole and shortens the name in its
// middle, so that it fits the chart's width, again after the window changed
// size; the Statistics window's name row does the same in its column.
#include <string>

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QStyle>

#include <gtest/gtest.h>

#include "mainwindow/TMainForm.h"
#include "platform/AlignedGrid.h"
#include "platform/Chart.h"
#include "plots/forms/THistForm.h"
#include "spectra/forms/TARAnForm.h"
#include "spectra/forms/TFFTAnForm.h"
#include "statistics/forms/TStatForm.h"
#include "support/LongNames.h"
#include "support/Recordings.h"
#include "support/WindowTestFixture.h"

namespace qen
{
namespace
{

using platform::Chart;
using test::ShowsName;

class ScreenFileNames : public test::WindowTest, public ::testing::WithParamInterface<QSize>
{
  protected:
    void SetUp() override
    {
        formSize = GetParam();
        WindowTest::SetUp();
        test::GeneratedRecording g;
        g.seconds = 400;
        LoadText(name_, test::RecordingText(g), 60);
    }

    // The title as the chart draws it: "<kind> of <name> from <t0> to <t1> s"
    // with the kind and the range as the whole title has them, the name
    // shortened, and no wider than the chart.
    void CheckTitle(const Chart& chart, const QRegularExpression& kind)
    {
        const QString name = QString::fromStdString(name_);
        const QString whole = chart.Title(), shown = chart.ShownTitle();
        const qsizetype at = whole.indexOf(QStringLiteral(" of ") + name);
        ASSERT_GT(at, 0) << whole.toStdString();
        const QString head = whole.left(at + 4), range = whole.mid(at + 4 + name.size());
        EXPECT_TRUE(kind.match(whole.left(at)).hasMatch()) << whole.toStdString();
        static const QRegularExpression times(
            QStringLiteral("^ from -?[0-9]+([.][0-9]+)? to -?[0-9]+([.][0-9]+)? s$"));
        EXPECT_TRUE(times.match(range).hasMatch()) << range.toStdString();

        SCOPED_TRACE(shown.toStdString());
        ASSERT_TRUE(shown.startsWith(head));
        ASSERT_TRUE(shown.endsWith(range));
        const QString shownName = shown.mid(head.size(), shown.size() - head.size() - range.size());
        EXPECT_NE(shownName, name) << "200 characters never fit a chart";
        EXPECT_TRUE(ShowsName(shownName, name));
        EXPECT_GT(chart.width(), 0);
        EXPECT_LE(QFontMetricsF(chart.TitleFont()).horizontalAdvance(shown), chart.width());
    }

    // The window's chart title at the screen's size, then in a narrower
    // main window, where it is fitted anew.
    void CheckAtTwoSizes(const Chart& chart, const QRegularExpression& kind)
    {
        {
            SCOPED_TRACE("as opened");
            CheckTitle(chart, kind);
        }
        const int before = chart.width();
        form->resize(formSize.width() * 3 / 4, formSize.height());
        Settle();
        SCOPED_TRACE("narrower");
        EXPECT_LT(chart.width(), before);
        CheckTitle(chart, kind);
        form->resize(formSize);
        Settle();
    }

    const std::string name_ = test::RecordingName(200);
};

TEST_P(ScreenFileNames, ChartTitlesKeepKindAndRangeAndFitTheChart)
{
    ASSERT_EQ(name_.size(), 200u);
    auto* ar = OpenWithButton<TARAnForm>(6);
    ASSERT_NE(ar, nullptr);
    CheckAtTwoSizes(*ar->ChartAR, QRegularExpression(QStringLiteral("^Autoregressive Spectrum$")));
    auto* fft = OpenWithButton<TFFTAnForm>(7);
    ASSERT_NE(fft, nullptr);
    CheckAtTwoSizes(*fft->ChartFFT, QRegularExpression(QStringLiteral("^RR .+ Spectrum$")));
    auto* hist = OpenWithButton<THistForm>(4);
    ASSERT_NE(hist, nullptr);
    CheckAtTwoSizes(*hist->ChartHist, QRegularExpression(QStringLiteral("^Histogram$")));
}

TEST_P(ScreenFileNames, StatisticsNameRowShortensTheNameInItsMiddle)
{
    auto* w = OpenWithButton<TStatForm>(1);
    ASSERT_NE(w, nullptr);
    const platform::TStringAlignGrid* grid = w->SGrid3;
    const QString cell = grid->Cell(0, 1);
    SCOPED_TRACE(cell.toStdString());
    EXPECT_TRUE(ShowsName(cell.trimmed(), QString::fromStdString(name_)));
    EXPECT_NE(cell.trimmed().toStdString(), name_);
    // Inside the column, between the margins a cell keeps free.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    EXPECT_LE(QFontMetricsF(grid->font()).horizontalAdvance(cell),
              grid->columnWidth(1) - 2 * margin);
    EXPECT_LE(grid->columnViewportPosition(1) + grid->columnWidth(1), grid->viewport()->width());
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenFileNames,
                         ::testing::Values(QSize(1024, 720), QSize(1280, 1024)));

} // namespace
} // namespace qen
