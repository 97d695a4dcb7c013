/*
 * A modal dialog that copies a chart's axis, series and general settings into controls on up to
 * three tabs. Changed values are written back only through Apply. The constructor builds one row
 * per visible axis and per series shown in the legend, and records each row's axis id or series
 * index. PickColour changes only the colour stored in a row. EditChart runs the dialog, applies
 * the controls when it is accepted, and requests a redraw in either case.
 */
#include "platform/ChartEditor.h"

#include <cmath>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/NumText.h"
#include "platform/Services.h"

namespace qen::platform
{

namespace
{

// A limit as the axis writes its labels: with their decimals.
QString NumberText(double v, int decimals)
{
    // Limits are shown with the decimals of the axis' current ticks.
    return QString::fromStdString(FormatFixed(v, decimals));
}

std::optional<double> NumberOf(const QLineEdit* e)
{
    // Surrounding spaces are ignored. An empty or unreadable field gives no number, so Apply
    // treats an empty increment as 0.
    return TryParseNumber(e->text().trimmed().toStdString());
}

void ShowColour(QPushButton* b, const QColor& c)
{
    b->setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
}

} // namespace

ChartEditor::ChartEditor(Chart& chart, ChartEditorPages pages, QWidget* parent)
    : QDialog(parent), chart_(chart), pages_(pages)
{
    setObjectName(QStringLiteral("ChartEditor"));
    setWindowTitle(QStringLiteral("Chart Editor"));
    auto* top = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    top->addWidget(tabs_);

    // Without this page axes_ stays empty, and Apply changes no axis.
    if (pages.axes) {
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        const QStringList heads{QStringLiteral("Axis"),      QStringLiteral("Title"),
                                QStringLiteral("Automatic"), QStringLiteral("Minimum"),
                                QStringLiteral("Maximum"),   QStringLiteral("Increment"),
                                QStringLiteral("Grid")};
        for (int c = 0; c < heads.size(); ++c)
            grid->addWidget(new QLabel(heads[c]), 0, c);
        const std::pair<ChartAxisId, QString> ids[] = {
            {ChartAxisId::Left, QStringLiteral("Left")},
            {ChartAxisId::Right, QStringLiteral("Right")},
            {ChartAxisId::Bottom, QStringLiteral("Bottom")}};
        int row = 1;
        for (const auto& [id, name] : ids) {
            // A hidden axis gets no row, so Apply leaves it alone and Axis returns null for it.
            if (!chart.AxisVisible(id))
                continue;
            AxisControls a;
            a.id = id;
            a.title = new QLineEdit(chart.AxisTitle(id));
            a.automatic = new QCheckBox;
            a.automatic->setChecked(chart.AxisAutomatic(id));
            const int decimals = chart.TickDecimals(id);
            a.minimum = new QLineEdit(NumberText(chart.AxisMinimum(id), decimals));
            a.maximum = new QLineEdit(NumberText(chart.AxisMaximum(id), decimals));
            // A step finer than the labels gets the decimals it needs.
            const double step = chart.AxisIncrement(id);
            int stepDecimals = decimals;
            // Adds decimals while the step is below 10^-decimals, up to six more than the labels
            // use. With decimals 1, a step of 0.05 is shown as "0.05".
            while (step > 0 && stepDecimals < decimals + 6 &&
                   std::fabs(step) < std::pow(10.0, -stepDecimals))
                ++stepDecimals;
            a.increment = new QLineEdit(step > 0 ? NumberText(step, stepDecimals) : QString());
            a.grid = new QCheckBox;
            a.grid->setChecked(chart.GridVisible(id));
            grid->addWidget(new QLabel(name), row, 0);
            grid->addWidget(a.title, row, 1);
            grid->addWidget(a.automatic, row, 2);
            grid->addWidget(a.minimum, row, 3);
            grid->addWidget(a.maximum, row, 4);
            grid->addWidget(a.increment, row, 5);
            grid->addWidget(a.grid, row, 6);
            axes_.push_back(a);
            ++row;
        }
        grid->setRowStretch(row, 1);
        tabs_->addTab(page, QStringLiteral("Axis"));
    }

    if (pages.series) {
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        for (int i = 0; i < chart.SeriesCount(); ++i) {
            const ChartSeries& s = chart.Series(i);
            // Series kept out of the legend get no row. c.index keeps the chart's series index,
            // while row is the position within series_.
            if (!s.ShowInLegend())
                continue;
            SeriesControls c;
            c.index = i;
            c.visible = new QCheckBox(s.Name());
            c.visible->setChecked(s.Visible());
            c.colour = new QPushButton(QStringLiteral("Colour..."));
            c.chosen = s.Color();
            ShowColour(c.colour, c.chosen);
            // The lambda captures the row number rather than a pointer, so it stays valid as
            // series_ grows.
            const int row = int(series_.size());
            connect(c.colour, &QPushButton::clicked, this, [this, row] { PickColour(row); });
            grid->addWidget(c.visible, row, 0);
            grid->addWidget(c.colour, row, 1);
            series_.push_back(c);
        }
        // The stretch goes below the last row, keeping the rows at the top.
        grid->setRowStretch(int(series_.size()), 1);
        tabs_->addTab(page, QStringLiteral("Series"));
    }

    if (pages.general) {
        auto* page = new QWidget;
        auto* form = new QFormLayout(page);
        // title_ and legend_ stay null when this page is off, and Apply checks them before use.
        title_ = new QLineEdit(chart.Title());
        legend_ = new QCheckBox;
        legend_->setChecked(chart.LegendVisible());
        form->addRow(QStringLiteral("Title:"), title_);
        form->addRow(QStringLiteral("Legend:"), legend_);
        tabs_->addTab(page, QStringLiteral("General"));
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);
}

ChartEditor::AxisControls* ChartEditor::Axis(ChartAxisId id)
{
    // Linear search. It returns null for an axis that has no row.
    for (AxisControls& a : axes_)
        if (a.id == id)
            return &a;
    return nullptr;
}

void ChartEditor::PickColour(int row)
{
    // at() throws for a row outside series_. A cancelled colour choice leaves the stored colour
    // unchanged.
    SeriesControls& c = series_.at(size_t(row));
    if (const std::optional<QColor> picked = fileDialogs().Colour(c.chosen)) {
        c.chosen = *picked;
        ShowColour(c.colour, c.chosen);
    }
}

void ChartEditor::Apply()
{
    // Title and grid are written for every row. A manual axis changes its limits only when both
    // limits parse and the minimum is strictly below the maximum: 10 and 10 keep the old limits.
    // An unreadable increment becomes 0, which lets the axis choose.
    for (const AxisControls& a : axes_) {
        chart_.SetAxisTitle(a.id, a.title->text());
        chart_.SetGridVisible(a.id, a.grid->isChecked());
        if (a.automatic->isChecked()) {
            chart_.SetAxisAutomatic(a.id, true);
            continue;
        }
        const std::optional<double> lo = NumberOf(a.minimum), hi = NumberOf(a.maximum);
        if (!lo || !hi || !(*lo < *hi))
            continue;
        const std::optional<double> step = NumberOf(a.increment);
        chart_.SetAxisLimits(a.id, *lo, *hi, step.value_or(0));
    }
    for (const SeriesControls& c : series_) {
        ChartSeries& s = chart_.Series(c.index);
        s.SetVisible(c.visible->isChecked());
        s.SetColor(c.chosen);
    }
    if (title_) {
        // The title keeps its current TitleName. A non-empty title is made visible, but an empty
        // one does not hide it.
        chart_.SetTitle(title_->text(), chart_.TitleName());
        if (!title_->text().isEmpty())
            chart_.SetTitleVisible(true);
    }
    if (legend_)
        chart_.SetLegendVisible(legend_->isChecked());
}

bool EditChart(Chart& chart, ChartEditorPages pages)
{
    // The chart's window is the dialog's parent.
    ChartEditor editor(chart, pages, chart.window());
    const bool accepted = dialogRunner().Run(editor) == QDialog::Accepted;
    if (accepted)
        editor.Apply();
    // The chart is redrawn even when the dialog was cancelled.
    chart.RequestRedraw();
    return accepted;
}

} // namespace qen::platform
