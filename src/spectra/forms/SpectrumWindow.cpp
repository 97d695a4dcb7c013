/*
 * Builds the parts that the AR and FFT spectrum windows share: their window spec, the line-up of
 * their own toolbar controls, the side panel with its ratio panels, the two spectrum charts with
 * one cursor line across them, and the draggable band results tables. NewSidePanel must run before
 * AddSideLabel and AddRatioPanel, which add into Panel3 through side_. NewSpectrumChart stores the
 * first two charts in charts_, and ShowCursorLine and RedrawCharts act only on those.
 * NewResultTable records each grid in tables_ and filters its viewport's events, so eventFilter
 * can drag the table and write its place into that table's two CommonSettings slots when the
 * button is released.
 */
#include "spectra/forms/SpectrumWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/NumText.h"
#include "model/Bands.h"
#include "platform/AlignedGrid.h"
#include "platform/Chart.h"

namespace qen
{

using platform::Chart;
using platform::ChartAxisId;
using platform::TStringAlignGrid;

namespace
{
// The window's own toolbar controls start a little after the file commands.
constexpr int OwnToolsLeft = 145, ToolTop = 2, OwnToolWidth = 25;
// The least width of Panel3: SidePanelWidth never returns less, even when the panel's size hint is
// smaller.
constexpr int DesignedPanelWidth = 97;
// One id on every chart, so setting the line again replaces the earlier one instead of adding a
// second.
constexpr int CursorLine = 1; // overlay line id
// Each table row is 18 px; a table's height is its rows plus half a row, so two rows give 45 px.
constexpr int TableRowHeight = 18;
// Minimum widths of the six table columns, the band-name column first; a table is at least 440 px
// wide plus its frame.
constexpr int DesignedColumnWidths[6] = {40, 80, 80, 80, 80, 80};
// The room kept for a ratio: three decimals, two whole digits (a wider
// one widens the panel).
constexpr char RatioRoom[] = "99.999";
} // namespace

AnalysisWindowSpec SpectrumWindowSpec(AnalysisKind kind, const QString& caption,
                                      int preferencesPage, const ChartLookSlots* look,
                                      const QString& shortName)
{
    AnalysisWindowSpec s;
    s.kind = kind;
    s.caption = caption;
    s.preferencesPage = preferencesPage;
    // Their order is the order of the filter indices the windows get back; the AR window maps
    // indices 1..3 through ArFileKind.
    s.resultsFilters = {QStringLiteral("Spectrum Density files (*.txt)"),
                        QStringLiteral("Spectrum Area Table (*.txt)"),
                        QStringLiteral("Spectrum Area Table - NO Header (*.txt)")};
    s.chartCommands = true;
    s.chartLook = look;
    // With shortName "AR" this reads "Save RRI AR as BMP File"; the other three captions follow
    // the same pattern.
    s.saveRRICaption = QStringLiteral("Save RRI %1 as BMP File").arg(shortName);
    s.saveBPCaption = QStringLiteral("Save BP %1 as BMP File").arg(shortName);
    s.copyRRICaption = QStringLiteral("Copy RRI %1 to Clipboard").arg(shortName);
    s.copyBPCaption = QStringLiteral("Copy BP %1 to Clipboard").arg(shortName);
    s.bpButtons = true;
    s.printerSetupCaption = QStringLiteral("P&rinter Setup...");
    return s;
}

// ---- Toolbar

QToolButton* TSpectrumWindow::AddOwnToolButton(const char* name, const char* text, const char* hint,
                                               bool checkable)
{
    QToolButton* b = AddToolButton(QString::fromLatin1(name), QString::fromLatin1(text),
                                   QString::fromLatin1(hint), 0, OwnToolWidth);
    // Checkable buttons keep their state; choices bound later show and change a setting through
    // it.
    b->setCheckable(checkable);
    return b;
}

void TSpectrumWindow::LineUpToolbar(const std::vector<QWidget*>& controls)
{
    // Example: five 25 px buttons land at x 145, 170, 195, 220 and 245, leaving left at 270; a 50
    // px spin box instead would sit at left + 2 and advance left by 54.
    int left = OwnToolsLeft;
    for (QWidget* c : controls) {
        const int room = qobject_cast<QToolButton*>(c) ? 0 : 2;
        c->move(left + room, ToolTop);
        left += c->width() + 2 * room;
    }
    // A few pixels set the SP..PP group apart.
    left += 6;
    // The SP..PP buttons keep their own y and sit ToolSize apart, at left, left + ToolSize and so
    // on, whatever their widths.
    for (int bp = 1; bp <= BPSeriesCount; ++bp)
        bpButton(bp)->move(left + (bp - 1) * ToolSize, bpButton(bp)->y());
}

// ---- Side panel

void TSpectrumWindow::NewSidePanel()
{
    // Panel3 is a plain child of client(): its geometry comes from the window's LayOut, not from a
    // parent layout.
    Panel3 = new QFrame(client());
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // side_ stacks the panel's controls in the order they are added, with 4 px margins and 2 px
    // between them.
    side_ = new QVBoxLayout(Panel3);
    side_->setContentsMargins(4, 4, 4, 4);
    side_->setSpacing(2);
}

QLabel* TSpectrumWindow::AddSideLabel(const char* name, const QString& text, bool bold)
{
    auto* l = new QLabel(text, Panel3);
    l->setObjectName(QString::fromLatin1(name));
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    // The label is added to side_ and so appears below every control added before it.
    side_->addWidget(l);
    return l;
}

TSpectrumWindow::RatioPanel TSpectrumWindow::AddRatioPanel(
    const char* name, const QColor& colour, const std::array<const char*, 5>& captions,
    const std::array<const char*, 5>& captionNames, const std::array<const char*, 5>& valueNames,
    const char* headName, const QString& headText)
{
    RatioPanel r;
    r.panel = new QFrame(Panel3);
    r.panel->setObjectName(QString::fromLatin1(name));
    r.panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Without auto-fill the Window colour set below would not be painted behind the labels.
    r.panel->setAutoFillBackground(true);
    QPalette pal = r.panel->palette();
    pal.setColor(QPalette::Window, colour);
    // Black text; a disabled caption stays grey.
    for (auto group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::WindowText, Qt::black);
    r.panel->setPalette(pal);
    auto* g = new QGridLayout(r.panel);
    g->setContentsMargins(3, 2, 3, 2);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(0);
    int row = 0;
    // The head spans both grid columns and takes row 0, moving the five caption rows down by one.
    if (headName) {
        r.head = new QLabel(headText, r.panel);
        r.head->setObjectName(QString::fromLatin1(headName));
        r.head->setAlignment(Qt::AlignCenter);
        g->addWidget(r.head, row++, 0, 1, 2);
    }
    // A caption and its value on one row: the FFT column holds more than
    // the smallest window's height allows with each value under its caption.
    const int valueWidth = r.panel->fontMetrics().horizontalAdvance(QString::fromLatin1(RatioRoom));
    for (size_t i = 0; i < 5; ++i) {
        r.captions[i] = new QLabel(QString::fromLatin1(captions[i]), r.panel);
        r.captions[i]->setObjectName(QString::fromLatin1(captionNames[i]));
        g->addWidget(r.captions[i], row, 0);
        // Starts as "0" until the window writes its first results.
        r.values[i] = new QLabel(QStringLiteral("0"), r.panel);
        r.values[i]->setObjectName(QString::fromLatin1(valueNames[i]));
        r.values[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        r.values[i]->setMinimumWidth(valueWidth);
        g->addWidget(r.values[i], row++, 1);
    }
    side_->addWidget(r.panel);
    return r;
}

int TSpectrumWindow::SidePanelWidth() const
{
    // The larger of 97 and the panel's size hint: a hint of 120 gives 120, a hint of 90 gives 97;
    // before NewSidePanel it is 97.
    return Panel3 ? std::max(DesignedPanelWidth, Panel3->sizeHint().width()) : DesignedPanelWidth;
}

void TSpectrumWindow::KeepSidePanelWide()
{
    // LayOut runs only when the panel is narrower than it needs to be, not after every write of a
    // value.
    if (Panel3 && Panel3->width() < SidePanelWidth())
        LayOut();
}

// ---- Charts and cursor

Chart* TSpectrumWindow::NewSpectrumChart(const char* name)
{
    auto* chart = new Chart(client());
    chart->setObjectName(QString::fromLatin1(name));
    chart->SetLegendVisible(false);
    chart->SetAxisTitle(ChartAxisId::Bottom, QStringLiteral("Frequency (Hz)"));
    chart->setMouseTracking(true);
    // Filled before the window is first shown: drawn once, when it is.
    chart->SetDrawWhenShown(true);
    chart->SetOwnLineBuffers(false, true); // no vertical lines; the cursor keeps its buffer
    for (ChartAxisId axis : {ChartAxisId::Left, ChartAxisId::Bottom})
        chart->SetRoundTicks(axis, platform::TickFormat::Whole);
    // The position is in the chart widget's coordinates; the window decides whether it lies in the
    // plot area.
    connect(chart, &QCustomPlot::mouseMove, this,
            [this, chart](QMouseEvent* e) { CursorMoved(chart, e->pos()); });
    // The chart goes into the first empty slot; a third chart is still made, but it gets no cursor
    // line and is not lined up by RedrawCharts.
    for (Chart*& c : charts_)
        if (!c) {
            c = chart;
            break;
        }
    return chart;
}

void TSpectrumWindow::ShowCursorLine(std::optional<int> x, const QColor& colour)
{
    for (Chart* c : charts_) {
        if (!c)
            continue;
        // A value sets line CursorLine at that x on each stored chart; no value removes it from
        // each.
        if (x)
            c->SetOverlayLine(CursorLine, *x, colour);
        else
            c->RemoveOverlayLine(CursorLine);
    }
}

void TSpectrumWindow::RedrawCharts()
{
    // Two passes: each chart is first fitted with 40 px for its tick labels and measured, then all
    // get the widest measure. Example: RRI labels need 38 px and BP labels 52 px, so both get 52
    // px; if all need less, both keep 40 px.
    constexpr int LabelsSize = 40, TitleSize = 10;
    int labels = LabelsSize;
    for (Chart* c : charts_) {
        if (!c)
            continue;
        c->SetAxisSizes(ChartAxisId::Left, LabelsSize, TitleSize);
        c->FitAxes();
        labels = std::max(labels, c->AxisLabelsWidth(ChartAxisId::Left));
    }
    for (Chart* c : charts_) {
        if (!c)
            continue;
        c->SetAxisSizes(ChartAxisId::Left, labels, TitleSize);
        c->Redraw();
    }
}

QString TSpectrumWindow::FootWithBridged(const std::string& line, int bridged, int samples)
{
    QString foot = QString::fromStdString(line);
    // With 100 samples, 100 bridged gives "no readings", 3 bridged gives "3 of 100 samples
    // bridged", and 0 bridged leaves the line unchanged.
    if (samples > 0 && bridged >= samples)
        foot += QStringLiteral("   no readings"); // nothing was bridged: there was nothing
    else if (bridged > 0)
        foot += QStringLiteral("   %1 of %2 samples bridged").arg(bridged).arg(samples);
    return foot;
}

// ---- Results tables

TStringAlignGrid* TSpectrumWindow::NewResultTable(Chart* chart, const char* name,
                                                  const QColor& colour, const QStringList& heads,
                                                  CommonSlot leftSlot, CommonSlot topSlot)
{
    // Two rows and six columns, made as a child of the chart so that it floats over the plot and
    // moves with it.
    auto* g = new TStringAlignGrid(2, 6, chart);
    g->setObjectName(QString::fromLatin1(name));
    g->SetDefaultRowHeight(TableRowHeight);
    // Row 0 and column 0 are fixed: they hold the heads and the band names.
    g->SetFixed(1, 1);
    g->SetColors(colour, colour, Qt::black);
    for (int c = 1; c < 6; ++c)
        g->SetColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The heads are never cut off: a column is as wide as designed or as
    // its head needs.
    const QFontMetrics fm(g->font());
    int width = 0;
    for (int c = 0; c < 6; ++c) {
        // Heads beyond those given are empty, so a list shorter than six still fills every column.
        const QString head = c < heads.size() ? heads[c] : QString();
        // Example: a head 90 px wide gets 100 px with its 10 px of margin, more than its designed
        // 80 px.
        const int w = std::max(DesignedColumnWidths[c], fm.horizontalAdvance(head) + 10);
        g->setColumnWidth(c, w);
        g->SetCell(0, c, head);
        width += w;
    }
    // The frame is counted on both sides, so the columns fill the width exactly and no scroll bar
    // is needed.
    g->setFixedWidth(width + 2 * g->frameWidth());
    // Two rows and a half; FitResultTable sets the final height once rows are added.
    g->resize(g->width(), 2 * TableRowHeight + TableRowHeight / 2);
    // The viewport, not the grid, receives the mouse presses, so it is filtered for dragging.
    g->viewport()->installEventFilter(this);
    // The slots are kept with the grid so that a drag's end knows where to store the table's
    // position.
    tables_.push_back({g, leftSlot, topSlot});
    return g;
}

void TSpectrumWindow::FitResultTable(TStringAlignGrid* g)
{
    const QFontMetrics fm(g->font());
    constexpr int Padding = 10; // the cell's margins either side
    int width = 0;
    for (int c = 0; c < g->columnCount(); ++c) {
        // Columns past the six designed ones start at 0 and take only what their texts need.
        int w = c < 6 ? DesignedColumnWidths[c] : 0;
        for (int r = 0; r < g->rowCount(); ++r)
            w = std::max(w, fm.horizontalAdvance(g->Cell(r, c)) + Padding);
        g->setColumnWidth(c, w);
        width += w;
    }
    g->setFixedWidth(width + 2 * g->frameWidth());
    const int rows = g->rowCount();
    // Example: five rows give 5 * 18 + 9 = 99 px, unless the grid's own fitting height is larger.
    g->setFixedHeight(std::max(rows * TableRowHeight + TableRowHeight / 2, g->FittingHeight()));
}

void TSpectrumWindow::PlaceResultTable(TStringAlignGrid* g, int top)
{
    // Only a table whose parent is a Chart is placed; any other is left where it is.
    const auto* chart = qobject_cast<const Chart*>(g->parentWidget());
    if (!chart)
        return;
    const QRect plot = chart->PlotRect();
    // The plot's right edge is used once the plot is laid out and lies inside the chart; otherwise
    // 20 px from the chart's right.
    const int right =
        plot.width() > 0 && plot.right() < chart->width() ? plot.right() : chart->width() - 20;
    // The table ends 4 px left of that edge, but never starts left of x 0.
    g->move(std::max(0, right - g->width() - 4), top);
}

bool TSpectrumWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Finds the table whose viewport sent the event; events of any other object go to the base
    // class.
    const auto it = std::find_if(tables_.begin(), tables_.end(), [watched](const Table& t) {
        return watched == t.grid->viewport();
    });
    const auto type = event->type();
    if (it == tables_.end() || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
                                type != QEvent::MouseButtonRelease))
        return TAnalysisWindow::eventFilter(watched, event);
    TStringAlignGrid* g = it->grid;
    // dragStart_ stays fixed: as the grid follows the pointer, the pointer keeps its place in the
    // viewport, so each move adds only the change since the last event.
    const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (type == QEvent::MouseButtonPress) {
        dragging_ = g;
        dragStart_ = pos;
        g->viewport()->setCursor(Qt::PointingHandCursor);
        // Reported as a move off every chart, so the cursor does not follow the pointer while a
        // table is dragged.
        CursorMoved(nullptr, {});
        return true;
    }
    // Moves and releases over a table not being dragged are passed on unhandled.
    if (dragging_ != g)
        return false;
    g->move(g->pos() + pos - dragStart_);
    if (type == QEvent::MouseButtonRelease) {
        dragging_ = nullptr;
        g->viewport()->unsetCursor();
        // The position is stored only on release, in the slots given to NewResultTable, in the
        // chart's coordinates.
        CommonSettings[it->left] = g->x();
        CommonSettings[it->top] = g->y();
    }
    return true;
}

// ---- Axes

void TSpectrumWindow::ApplyAxisRow(Chart* chart, ChartAxisId axis, bool automatic,
                                   const AxisLimits& limits, int steps)
{
    // The negated comparison also treats equal limits and NaN as no range: 0.5..0.5 turns the axis
    // automatic, while 0..0.4 in 5 steps gives ticks 0.08 apart.
    if (automatic || !(limits.Minimum < limits.Maximum))
        chart->SetAxisAutomatic(axis, true);
    else
        chart->SetAxisLimits(axis, limits.Minimum, limits.Maximum,
                             (limits.Maximum - limits.Minimum) / steps);
}

void TSpectrumWindow::ApplyDensityAxis(Chart* chart, bool automatic, const AxisLimits& limits) const
{
    // The automatic span is set before the row is applied, so an automatic axis starts at the
    // lowest enabled band's lower limit; density axes always use five steps.
    chart->SetAutomaticSpanFrom(ChartAxisId::Left, LowestEnabledFrequency(inputs().bands));
    ApplyAxisRow(chart, ChartAxisId::Left, automatic, limits, 5);
}

} // namespace qen
