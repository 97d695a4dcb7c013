// ctest-labels: timeview
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "platform/ChartEditor.h"
#include "platform/TestDoubles.h"

namespace qen::platform
{
namespace
{

// Two line series on the left axis, each with three points, give the editor real controls to show.
// Resizing and redrawing before each test sets the automatic axis limits that the editor reads.
struct EditorFixture : testing::Test {
    TestPlatform platform;
    Chart chart;
    ChartSeries* a = nullptr;
    ChartSeries* b = nullptr;

    void SetUp() override
    {
        a = &chart.AddSeries(SeriesKind::Line, QStringLiteral("SBP"));
        b = &chart.AddSeries(SeriesKind::Line, QStringLiteral("DBP"));
        a->SetData(std::vector<double>{1, 2, 3}, std::vector<double>{120, 130, 125});
        b->SetData(std::vector<double>{1, 2, 3}, std::vector<double>{70, 80, 75});
        a->SetColor(Qt::red);
        b->SetColor(Qt::blue);
        chart.SetAxisTitle(ChartAxisId::Left, QStringLiteral("Blood Pressure (mmHg)"));
        chart.resize(400, 300);
        chart.Redraw();
    }
};

TEST_F(EditorFixture, ShowsTheChartAndWritesItBack)
{
    ChartEditor editor(chart);
    ChartEditor::AxisControls* left = editor.Axis(ChartAxisId::Left);
    ASSERT_NE(left, nullptr);
    // No series uses the right axis, so the editor builds no controls for it.
    EXPECT_EQ(editor.Axis(ChartAxisId::Right), nullptr); // not shown on this chart
    EXPECT_EQ(left->title->text(), "Blood Pressure (mmHg)");
    EXPECT_TRUE(left->automatic->isChecked());
    // The automatic axis' limits, margins included.
    EXPECT_EQ(left->minimum->text(), "68");
    EXPECT_EQ(left->maximum->text(), "132");
    ASSERT_EQ(editor.Series().size(), 2u);

    left->automatic->setChecked(false);
    left->minimum->setText("40");
    left->maximum->setText("190.5");
    left->increment->setText("30");
    left->grid->setChecked(true);
    left->title->setText("mmHg");
    editor.Series()[1].visible->setChecked(false);
    // The queued colour is the test platform's answer to the colour picker that the button's click
    // opens.
    platform.files.colours.push_back(QColor(0, 128, 0));
    editor.Series()[0].colour->click();
    editor.TitleEdit()->setText("Pressures");
    editor.LegendBox()->setChecked(true);
    // Nothing reaches the chart before Apply. The redraw after it lets the axis getters report the
    // new limits.
    editor.Apply();
    chart.Redraw();

    EXPECT_DOUBLE_EQ(chart.AxisMinimum(ChartAxisId::Left), 40);
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(ChartAxisId::Left), 190.5);
    EXPECT_DOUBLE_EQ(chart.AxisIncrement(ChartAxisId::Left), 30);
    EXPECT_TRUE(chart.GridVisible(ChartAxisId::Left));
    EXPECT_EQ(chart.AxisTitle(ChartAxisId::Left), "mmHg");
    EXPECT_FALSE(b->Visible());
    EXPECT_EQ(a->Color(), QColor(0, 128, 0));
    EXPECT_EQ(chart.Title(), "Pressures");
    EXPECT_TRUE(chart.LegendVisible());
}

TEST_F(EditorFixture, BadLimitsKeepTheAxisAndACancelledColourKeepsTheSeries)
{
    struct Case {
        const char* min;
        const char* max;
    } cases[] = {{"abc", "100"}, {"100", "100"}, {"150", "90"}, {"", "10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.min) + ".." + c.max);
        ChartEditor editor(chart);
        ChartEditor::AxisControls* left = editor.Axis(ChartAxisId::Left);
        left->automatic->setChecked(false);
        left->minimum->setText(c.min);
        left->maximum->setText(c.max);
        editor.Apply();
        EXPECT_TRUE(chart.AxisAutomatic(ChartAxisId::Left));
    }
    ChartEditor editor(chart);
    // A queued empty answer stands for a cancelled colour picker.
    platform.files.colours.push_back(std::nullopt);
    editor.Series()[0].colour->click();
    editor.Apply();
    EXPECT_EQ(a->Color(), QColor(Qt::red));
}

TEST_F(EditorFixture, ModalRunAppliesOnlyWhenConfirmedAndRedrawsAlways)
{
    // The handler runs in place of the modal loop: it changes a control and then returns the
    // dialog's result.
    platform.dialogs.Then([](QDialog& d) {
        auto& e = static_cast<ChartEditor&>(d);
        e.Series()[0].visible->setChecked(false);
        return int(QDialog::Rejected);
    });
    int full = chart.FullRedrawCount();
    EXPECT_FALSE(EditChart(chart));
    EXPECT_TRUE(a->Visible());
    // The chart redraws once even when the dialog is rejected.
    EXPECT_EQ(chart.FullRedrawCount(), full + 1);

    platform.dialogs.Then([](QDialog& d) {
        auto& e = static_cast<ChartEditor&>(d);
        e.Series()[0].visible->setChecked(false);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(EditChart(chart));
    EXPECT_FALSE(a->Visible());
    EXPECT_EQ(platform.dialogs.shownClasses.back(), "qen::platform::ChartEditor");

    // Only the axis page, as the analysis windows show it.
    ChartEditor axesOnly(chart, {true, false, false});
    // The flags turn on only the axis page, so the title and legend controls are never built.
    EXPECT_EQ(axesOnly.Pages()->count(), 1);
    EXPECT_EQ(axesOnly.TitleEdit(), nullptr);
}

} // namespace
} // namespace qen::platform
