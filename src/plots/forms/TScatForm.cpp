/*
 * Builds the Poincare window: a toolbar with four checkable switches, a point-size spin box and an
 * auto-scale box; a Show menu; two square charts (RR intervals in Chart3, the selected
 * blood-pressure series in Chart2), each with its own set of series; and two result panels of
 * caption and value labels. The six switches and the point size are bound through choices() to
 * settings slots, and each has Recompute as its change handler. Compute stores ComputePoincare's
 * result and the rows derived from it in result_ and rows_. Show reads them to fill the series,
 * visibility, axes and panel texts, then re-places the panels. A cross cursor follows the mouse
 * over both charts through an overlay widget on each chart.
 */
#include "plots/forms/TScatForm.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QToolButton>

#include "base/DisplayColor.h"
#include "base/NumText.h"
#include "platform/Chart.h"
#include "platform/QtText.h"
#include "plots/ScatPoints.h"
#include "plots/forms/ScatQR.h"
#include "settings/ProfileSlots.h"
#include "state/SettingsSlots.h"

namespace qen
{

using platform::Chart;
using platform::ChartAxisId;
using platform::ChartSeries;
using platform::ColorFromSetting;
using platform::SeriesKind;

namespace
{

// Height of the band at the bottom of the client area that LayOut gives to Panel22; the charts get
// whatever is above it.
constexpr int PanelsHeight = 70;
// ResultPanelWidth is only a minimum, because PlacePanels widens a panel when LayOutPanel needs
// more. The height leaves a 1 px margin at the top and bottom of the 70 px band.
constexpr int ResultPanelWidth = 400, ResultPanelHeight = 68;

// The fixed description handed to TAnalysisWindow's constructor, built before any member of the
// form exists. chartLook points at poincare::Look, whose panel and cursor slots ApplyProfile and
// SetCross also read.
AnalysisWindowSpec PoincareSpec()
{
    AnalysisWindowSpec s;
    s.kind = AnalysisKind::Poincare;
    s.caption = QStringLiteral("Poincare Plot");
    s.preferencesPage = 9;
    s.resultsFilters = {QStringLiteral("Poincare Analysis files (*.txt)")};
    s.chartCommands = true;
    s.chartLook = &poincare::Look;
    s.bpButtons = true;
    s.bpReadingsOnBottomAxis = true;
    s.bpButtonsLeft = 472;
    return s;
}

// Splits the points into the two parallel coordinate vectors that SetData takes; an empty vector
// leaves the series empty.
void SetLine(ChartSeries* series, const std::vector<PlotPoint>& points)
{
    std::vector<double> x, y;
    x.reserve(points.size());
    y.reserve(points.size());
    for (const PlotPoint& p : points) {
        x.push_back(p.x);
        y.push_back(p.y);
    }
    series->SetData(x, y);
}

// Where each index stands in a result panel: column, row, caption colour.
struct PanelCell {
    int column, row;
    QColor colour;
};
// Column 0 holds four rows, column 1 three and column 2 four; LayOutPanel sizes each column from
// exactly the rows mapped to it. A value outside the switch falls back to column 0, row 0 in
// black.
PanelCell CellOf(ScatRow r)
{
    const QColor navy(0, 0, 128), teal(0, 128, 128);
    switch (r) {
    case ScatRow::SD1:
        return {0, 0, Qt::red};
    case ScatRow::SD2:
        return {0, 1, Qt::red};
    case ScatRow::SD1Nu:
        return {0, 2, Qt::red};
    case ScatRow::SD2Nu:
        return {0, 3, Qt::red};
    case ScatRow::Ratio:
        return {1, 0, navy};
    case ScatRow::CSI:
        return {1, 1, teal};
    case ScatRow::CVI:
        return {1, 2, teal};
    case ScatRow::Centroid:
        return {2, 0, Qt::black};
    case ScatRow::EllipseArea:
        return {2, 1, Qt::black};
    case ScatRow::R2:
        return {2, 2, Qt::black};
    case ScatRow::SEE:
        return {2, 3, Qt::black};
    }
    return {0, 0, Qt::black};
}

QString PanelCaption(ScatRow r)
{
    // Both panels read "(ms)"; the right one's values are in mmHg.
    const QString unit = QStringLiteral("(ms)");
    switch (r) {
    case ScatRow::SD1:
        return QStringLiteral("SD1 ") + unit;
    case ScatRow::SD2:
        return QStringLiteral("SD2 ") + unit;
    case ScatRow::SD1Nu:
        return QStringLiteral("SD1 (n.u.)");
    case ScatRow::SD2Nu:
        return QStringLiteral("SD2 (n.u.)");
    case ScatRow::Ratio:
        return QStringLiteral("SD1/SD2");
    case ScatRow::CSI:
        return QStringLiteral("CSI");
    case ScatRow::CVI:
        return QStringLiteral("CVI");
    case ScatRow::Centroid:
        return QStringLiteral("Centroid");
    case ScatRow::EllipseArea:
        return QStringLiteral("Ell. Area");
    case ScatRow::R2:
        return QStringLiteral("R^2");
    case ScatRow::SEE:
        return QStringLiteral("SEE");
    }
    return {};
}

// The cross cursor of a chart: a vertical and a horizontal line through a
// point, across the plotting rectangle, drawn over the chart without
// redrawing it.
class CrossOverlay : public QWidget
{
  public:
    // Child of the chart, so it moves with it. Transparent for mouse events, so the chart
    // underneath still gets the moves that feed ChartMouseMove. Without a system background, only
    // the two lines are painted over the chart.
    explicit CrossOverlay(Chart* chart) : QWidget(chart), chart_(chart)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName(QStringLiteral("Cross"));
    }
    // Resizes to the chart's current rectangle on every call, because the chart may have been
    // resized by LayOut since the last one. It raises itself above its siblings and schedules a
    // repaint; an empty position repaints nothing, which removes the cross.
    void Set(std::optional<QPoint> at, const QColor& colour)
    {
        at_ = at;
        colour_ = colour;
        setGeometry(chart_->rect());
        raise();
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!at_)
            return;
        // The lines span only the plotting rectangle. The position is in pixels of the chart under
        // the mouse, and the other chart draws it at the same pixel offsets.
        const QRect r = chart_->PlotRect();
        QPainter p(this);
        p.setPen(QPen(colour_, 1));
        p.drawLine(at_->x(), r.top(), at_->x(), r.bottom());
        p.drawLine(r.left(), at_->y(), r.right(), at_->y());
    }

  private:
    Chart* chart_;
    std::optional<QPoint> at_;
    QColor colour_;
};

} // namespace

// The order matters: the buttons, actions and spin box must exist before choices() binds them, and
// the charts before the overlays that attach to them.
TScatForm::TScatForm(QWidget* parent) : TAnalysisWindow(PoincareSpec(), parent)
{
    setObjectName(QStringLiteral("ScatForm"));

    // ---- Toolbar: the switches, the point size and the scaling mode.
    auto toggle = [this](const char* name, const char* text, const char* hint, int left) {
        QToolButton* b = AddToolButton(QString::fromLatin1(name), QString::fromLatin1(text),
                                       QString::fromLatin1(hint), left);
        b->setCheckable(true);
        return b;
    };
    // Switches 24 px apart from x = 142; checkable so the choice bindings can show and set their
    // state.
    sbPointsPlot = toggle("sbPointsPlot", "Pts", "Show Points", 142);
    sbLinePlot = toggle("sbLinePlot", "Slp", "Show Slope", 166);
    sbSDA = toggle("sbSDA", "SD", "Show SD", 190);
    sbEll = toggle("sbEll", "Ell", "Show Ellipse", 214);

    // The point size and the scaling mode, each as wide as its caption,
    // between the switches and the SP button.
    Label1 = new QLabel(QStringLiteral("Points Size:"), toolStrip());
    Label1->setObjectName(QStringLiteral("Label1"));
    // Caption widths come from sizeHint, so they follow the font. The spin box starts 3 px right
    // of the label, and the check box 6 px right of the spin box.
    const int labelWidth = Label1->sizeHint().width();
    Label1->setGeometry(244, 2, labelWidth, 25);
    SpinEdit1 = new QSpinBox(toolStrip());
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(1, 100);
    SpinEdit1->setValue(10);
    SpinEdit1->setToolTip(QStringLiteral("Points Size"));
    // The spin box's own line edit is made read-only, so the value only moves by the arrows and
    // stays in 1..100.
    if (auto* text = SpinEdit1->findChild<QLineEdit*>())
        text->setReadOnly(true); // arrows only
    SpinEdit1->setGeometry(Label1->geometry().right() + 3, 3, 52, 23);
    CheckSGAuto = new QCheckBox(QStringLiteral("Auto Scale"), toolStrip());
    CheckSGAuto->setObjectName(QStringLiteral("CheckSGAuto"));
    const int checkLeft = SpinEdit1->geometry().right() + 6;
    CheckSGAuto->setGeometry(checkLeft, 2, CheckSGAuto->sizeHint().width(), 25);

    // ---- The Show menu.
    QMenu* show = AddOwnMenu(QStringLiteral("&Show"), QStringLiteral("Plot1"));
    // Each Show entry is a checkable action named like its toolbar twin, so the same flag binds to
    // both.
    auto item = [&](const char* name, const char* caption) {
        QAction* a = show->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        return a;
    };
    PointsPlot = item("PointsPlot", "Points");
    LinePlot = item("LinePlot", "Slope");
    SDA = item("SDA", "SD");
    Ellipse = item("Ellipse", "Ellipse");
    show->addSeparator();
    Grid1 = item("Grid1", "Grid");

    // ---- The choices, their slots and the controls that show them. Only
    // a change writes a slot; every change computes anew.
    using C = WindowChoices;
    const auto recompute = [this] { Recompute(); };
    // Returns the Choice so the caller can chain Button and Action onto it; every flag is written
    // only on change and then recomputes.
    auto flag = [&](bool& value, const CommonSlot& slot) -> C::Choice& {
        return choices().Flag(value, slot, C::FlagRead::One).WrittenOnChange().OnChange(recompute);
    };
    flag(showPoints_, poincare::ShowPoints).Button(sbPointsPlot).Action(PointsPlot);
    flag(showSlope_, poincare::ShowSlope).Button(sbLinePlot).Action(LinePlot);
    flag(showSD_, poincare::ShowSD).Button(sbSDA).Action(SDA);
    flag(showEllipse_, poincare::ShowEllipse).Button(sbEll).Action(Ellipse);
    // The grid has only a menu entry and auto scale only the check box; the other four flags drive
    // both a button and an action.
    flag(showGrid_, poincare::ShowGrid).Action(Grid1);
    flag(autoScale_, poincare::AutoScale).Button(CheckSGAuto);
    choices()
        .Value(pointSize_, poincare::PointSize, C::Checked(poincare::PointSize))
        .Spin(SpinEdit1)
        .WrittenOnChange()
        .OnChange(recompute);

    // ---- The two plots.
    Panel3 = new QWidget(client());
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setAutoFillBackground(true);
    // Builds one chart in Panel3 and fills s with its series. first is the number in the name of
    // its first series: 1 for Chart3, 11 for Chart2.
    auto plot = [this](const char* name, int first, PlotSeries& s) {
        auto* chart = new Chart(Panel3);
        chart->setObjectName(QString::fromLatin1(name));
        // No cursor or marker lines here: one paint buffer a chart.
        chart->SetOwnLineBuffers(false, false);
        chart->SetLegendVisible(false);
        chart->SetTitleVisible(false);
        chart->SetAxisSizes(ChartAxisId::Left, 40, 10);
        chart->SetAxisSizes(ChartAxisId::Bottom, 25, 5);
        for (ChartAxisId axis : {ChartAxisId::Left, ChartAxisId::Bottom})
            chart->SetRoundTicks(axis, platform::TickFormat::Grouped); // "#,##0"
        // Names the series Series(first + n - 1); with first 11 and n 10 the cross line of Chart2
        // is Series20. No series is added for n = 6.
        auto add = [&](SeriesKind kind, int n) {
            return &chart->AddSeries(kind, QStringLiteral("Series%1").arg(first + n - 1));
        };
        s.points = add(SeriesKind::Point, 1);
        s.identity = add(SeriesKind::Line, 2);
        s.sd1 = add(SeriesKind::Line, 3);
        s.sd2 = add(SeriesKind::Line, 4);
        s.upperRising = add(SeriesKind::Line, 5);
        s.lowerRising = add(SeriesKind::Line, 7);
        s.upperFalling = add(SeriesKind::Line, 8);
        s.lowerFalling = add(SeriesKind::Line, 9);
        s.cross = add(SeriesKind::Line, 10);
        // When the plottable is a QCPGraph, its points are drawn as circles of size 10, the
        // default of pointSize_. ApplyProfile later sets the size and border pen.
        if (auto* g = qobject_cast<QCPGraph*>(s.points->Plottable()))
            g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 10));
        chart->setMouseTracking(true);
        // Mouse tracking makes mouseMove fire without a pressed button; the event filter lets
        // eventFilter see the chart's Leave and hide the cross.
        chart->installEventFilter(this);
        connect(chart, &QCustomPlot::mouseMove, this,
                [this, chart](QMouseEvent* e) { ChartMouseMove(chart, e->pos()); });
        return chart;
    };
    Chart3 = plot("Chart3", 1, rri_);
    Chart2 = plot("Chart2", 11, bp_);
    Chart3->SetMouseZoomPan(false);
    Chart2->SetMouseZoomPan(true);
    // One overlay per chart; SetCross updates both, so the cross shows at the same place in each.
    crossOverlays_ = {new CrossOverlay(Chart3), new CrossOverlay(Chart2)};

    // ---- The result panels.
    Panel22 = new QWidget(client());
    Panel22->setObjectName(QStringLiteral("Panel22"));
    // Panel 0 (PanelL) and panel 1 (PanelR) get one caption and one value label per row, coloured
    // as CellOf gives. Values stay empty until ShowPanel, and positions are set by LayOutPanel.
    for (int panel = 0; panel < 2; ++panel) {
        auto* p = new QLabel(Panel22);
        p->setObjectName(panel == 0 ? QStringLiteral("PanelL") : QStringLiteral("PanelR"));
        p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        (panel == 0 ? PanelL : PanelR) = p;
        for (int r = 0; r < ScatRowCount; ++r) {
            const PanelCell cell = CellOf(ScatRow(r));
            auto label = [&](const QString& text) {
                auto* l = new QLabel(text, p);
                QPalette pal = l->palette();
                pal.setColor(QPalette::WindowText, cell.colour);
                l->setPalette(pal);
                return l;
            };
            captions_[size_t(panel)][size_t(r)] = label(PanelCaption(ScatRow(r)));
            values_[size_t(panel)][size_t(r)] = label(QString());
        }
    }
}

// The three columns of a result panel, each as wide as its widest caption
// and value, so that no text runs into the next; returns the width needed.
int TScatForm::LayOutPanel(int panel)
{
    // Two passes per column: the first finds the widest caption and the widest value, the second
    // places the labels. Example: caption width 50 and value width 60 in column 0 put captions at
    // x = 4 (52 wide) and values at x = 58 (62 wide), and the next column starts at 4 + 50 + 4 +
    // 60 + 2 + 12 = 132.
    constexpr int Margin = 4, Gap = 4, ColumnGap = 12, RowHeight = 16;
    // Both panels are measured with PanelL's font.
    const QFontMetrics fm(PanelL->font());
    int x = Margin;
    for (int column = 0; column < 3; ++column) {
        int captionWidth = 0, valueWidth = 0;
        for (int r = 0; r < ScatRowCount; ++r)
            if (CellOf(ScatRow(r)).column == column) {
                captionWidth =
                    std::max(captionWidth,
                             fm.horizontalAdvance(captions_[size_t(panel)][size_t(r)]->text()));
                valueWidth = std::max(
                    valueWidth, fm.horizontalAdvance(values_[size_t(panel)][size_t(r)]->text()));
            }
        for (int r = 0; r < ScatRowCount; ++r) {
            const PanelCell cell = CellOf(ScatRow(r));
            if (cell.column != column)
                continue;
            // Rows sit at y = 2, 18, 34 and 50; the fourth row ends at 66, inside the 68 px panel.
            const int y = 2 + cell.row * RowHeight;
            captions_[size_t(panel)][size_t(r)]->setGeometry(x, y, captionWidth + 2, RowHeight);
            values_[size_t(panel)][size_t(r)]->setGeometry(x + captionWidth + Gap, y,
                                                           valueWidth + 2, RowHeight);
        }
        x += captionWidth + Gap + valueWidth + 2 + ColumnGap;
    }
    // Takes back the gap added after the last column and adds the right margin.
    return x - ColumnGap + Margin;
}

// panel must be 0 or 1 and row below ScatRowCount; the index is not checked here.
QLabel* TScatForm::ValueLabel(int panel, ScatRow row) const
{
    return values_[size_t(panel)][size_t(row)];
}

QLabel* TScatForm::CaptionLabel(int panel, ScatRow row) const
{
    return captions_[size_t(panel)][size_t(row)];
}

// ---- Layout

void TScatForm::LayOut()
{
    const int W = client()->width(), H = client()->height();
    // Clamped at 0, so on a window lower than 70 px the plots get no height and the panels start
    // at the top.
    const int panelsTop = std::max(0, H - PanelsHeight);
    // Square plots side by side; on a low window they shrink to leave the
    // result panels in sight.
    const int side = std::max(50, std::min(W / 2 - 8, panelsTop - 1));
    Panel3->setGeometry(0, 0, W, panelsTop);
    Chart3->setGeometry(1, 1, side, side);
    Chart2->setGeometry(side + 1, 0, side, side);
    Panel22->setGeometry(0, panelsTop, W, PanelsHeight);
    // Must follow the resize of Panel22, because the panel centres depend on the client width.
    PlacePanels();
}

void TScatForm::PlacePanels()
{
    // Centred under each plot, 400 wide or as wide as their texts need.
    const int W = client()->width();
    for (int panel = 0; panel < 2; ++panel) {
        // LayOutPanel also places the panel's labels, so calling it here re-flows texts that Show
        // changed. Example: W 900 gives centres 225 and 675, and a 400 px panel starts at 25 and
        // 475.
        const int width = std::max(ResultPanelWidth, LayOutPanel(panel));
        const int centre = panel == 0 ? W / 4 : (3 * W) / 4;
        (panel == 0 ? PanelL : PanelR)
            ->setGeometry(centre - width / 2, 1, width, ResultPanelHeight);
    }
}

// ---- Pipeline

void TScatForm::Compute(const WindowInputs& in)
{
    // rows_ is derived from result_, so it must be computed after it. Only the scale limits and
    // the auto-scale switch come from the form and the inputs.
    ScatParams p;
    p.autoScale = autoScale_;
    p.rriScaleMin = in.axes.rriScaleMin;
    p.rriScaleMax = in.axes.rriScaleMax;
    p.bpScaleMin = in.axes.bpScaleMin;
    p.bpScaleMax = in.axes.bpScaleMax;
    result_ = ComputePoincare(in.analysis, p);
    rows_ = PoincareRows(result_);
}

void TScatForm::ApplyProfile()
{
    // The current desktop's profile supplies every colour. A width slot holding 1 means a 2 px
    // pen, and any other value means 1 px.
    const ProfileRecord& p = DesktopSettings[ValidDesktop(CurrentDesktop)];
    auto colour = [&](const ProfileSlot& s) { return ColorFromSetting(ColorSetting(p[s])); };
    auto width = [&](const ProfileSlot& s) { return p[s] == 1 ? 2 : 1; };

    QPalette pal = Panel3->palette();
    pal.setColor(QPalette::Window, colour(poincare::Look.panel));
    Panel3->setPalette(pal);

    // Both plots get the same colours, widths and point size; only their axis titles differ.
    for (const PlotSeries* s : {&rri_, &bp_}) {
        s->points->SetColor(colour(poincare::PointsColour));
        if (auto* g = qobject_cast<QCPGraph*>(s->points->Plottable())) {
            QCPScatterStyle st = g->scatterStyle();
            st.setPen(QPen(colour(poincare::PointBorder)));
            g->setScatterStyle(st);
        }
        s->points->SetPointSize(pointSize_);
        for (ChartSeries* line : {s->identity, s->cross}) {
            line->SetColor(colour(poincare::TrendColour));
            line->SetPenWidth(width(poincare::WiderTrend));
        }
        s->sd1->SetColor(colour(poincare::SD1Colour));
        s->sd2->SetColor(colour(poincare::SD2Colour));
        for (ChartSeries* line : {s->sd1, s->sd2})
            line->SetPenWidth(width(poincare::WiderSD));
        for (ChartSeries* line :
             {s->upperRising, s->upperFalling, s->lowerRising, s->lowerFalling}) {
            line->SetColor(colour(poincare::EllipseColour));
            line->SetPenWidth(width(poincare::WiderEllipse));
        }
    }

    Chart3->SetAxisTitle(ChartAxisId::Left, QStringLiteral("RRn+1 (ms)"));
    Chart3->SetAxisTitle(ChartAxisId::Bottom, QStringLiteral("RRn (ms)"));
    // The blood-pressure chart's titles take their prefix from BPNames at the selected setting,
    // followed by "n" and "n+1".
    const QString bp = QString::fromLatin1(BPNames[size_t(SelectedBPSetting())]);
    Chart2->SetAxisTitle(ChartAxisId::Left, bp + QStringLiteral("n+1 (mmHg)"));
    Chart2->SetAxisTitle(ChartAxisId::Bottom, bp + QStringLiteral("n (mmHg)"));
}

void TScatForm::ShowPlot(Chart& chart, const PlotSeries& s, SeriesId id)
{
    // The line geometry and the axis range come from the last computation, and the points are
    // taken again from the current inputs for this series. Data is set even for hidden series, so
    // a switch only has to change visibility.
    const ScatSeries& r = result_.series[id];
    const ScatPoints points = PoincarePoints(inputs().analysis, id);
    s.points->SetData(points.x, points.y);
    const ScatGeometry& g = r.geometry;
    SetLine(s.identity, g.identity);
    SetLine(s.cross, g.crossLine);
    SetLine(s.sd1, g.sd1Segment);
    SetLine(s.sd2, g.sd2Segment);
    SetLine(s.upperRising, g.ellipseUpperRising);
    SetLine(s.upperFalling, g.ellipseUpperFalling);
    SetLine(s.lowerRising, g.ellipseLowerRising);
    SetLine(s.lowerFalling, g.ellipseLowerFalling);

    s.points->SetVisible(showPoints_);
    s.identity->SetVisible(showSlope_);
    s.cross->SetVisible(showSlope_);
    s.sd1->SetVisible(showSD_);
    s.sd2->SetVisible(showSD_);
    for (ChartSeries* e : {s.upperRising, s.upperFalling, s.lowerRising, s.lowerFalling})
        e->SetVisible(showEllipse_);

    // Both axes get the same limits and increment, so the two scales of a plot match.
    for (ChartAxisId axis : {ChartAxisId::Left, ChartAxisId::Bottom}) {
        chart.SetAxisLimits(axis, r.axis.min, r.axis.max, r.axis.increment);
        chart.SetGridVisible(axis, showGrid_);
    }
    chart.Redraw();
}

void TScatForm::ShowPanel(int panel, SeriesId id)
{
    // Fills the panel from column id of rows_, each value as "= " followed by the number with
    // ExtendedDecimals() decimals.
    const int decimals = ExtendedDecimals();
    const size_t k = size_t(id);
    for (int r = 0; r < ScatRowCount; ++r)
        values_[size_t(panel)][size_t(r)]->setText(QStringLiteral("= ") +
                                                   Q(FormatFixed(rows_[size_t(r)][k], decimals)));
}

void TScatForm::Show()
{
    // The selected blood-pressure setting plus one is the number SeriesOfNumber maps to the series
    // plotted on the right and shown in PanelR.
    const SeriesId bp = SeriesOfNumber(SelectedBPSetting() + 1);
    ShowPlot(*Chart3, rri_, SeriesId::RRI);
    ShowPlot(*Chart2, bp_, bp);
    SetCross(std::nullopt); // the redraw removed it
    ShowPanel(0, SeriesId::RRI);
    ShowPanel(1, bp);
    // Placed after the texts change, because the panel widths follow the widest value.
    PlacePanels();
}

// ---- Cross cursor

void TScatForm::SetCross(std::optional<QPoint> at)
{
    // The colour is read from the profile on every call, so a profile change takes effect at the
    // next move; cross_ keeps the position for CrossAt.
    cross_ = at;
    const QColor colour = ColorFromSetting(
        ColorSetting(DesktopSettings[ValidDesktop(CurrentDesktop)][poincare::Look.cursor]));
    for (QWidget* w : crossOverlays_)
        static_cast<CrossOverlay*>(w)->Set(at, colour);
}

// pos is in pixels of the chart that sent the move, but it is tested against both plotting
// rectangles. Outside them, or with no chart, the cross is removed.
void TScatForm::ChartMouseMove(Chart* chart, const QPoint& pos)
{
    // The pointer inside either plotting rectangle shows the cross at the
    // same place in both plots.
    const bool inside =
        chart && (Chart3->PlotRect().contains(pos) || Chart2->PlotRect().contains(pos));
    SetCross(inside ? std::optional<QPoint>(pos) : std::nullopt);
}

bool TScatForm::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving either chart hides the cross. The event is always passed on to the base filter,
    // whose result is returned.
    if ((watched == Chart3 || watched == Chart2) && event->type() == QEvent::Leave)
        SetCross(std::nullopt);
    return TAnalysisWindow::eventFilter(watched, event);
}

// ---- Results file and report

ScatFileInfo TScatForm::fileInfo() const
{
    const WindowInputs& in = inputs();
    // The recording's file name and the analysed range, with its clipped end, from the current
    // inputs; used both by the results file and by the report.
    return {in.recording.fileName, in.analysis.range.rangeStart, in.analysis.range.rangeEndClipped};
}

std::string TScatForm::ResultsText(int)
{
    // There is a single results format, so the filter index is ignored.
    return PoincareResultsText(rows_, fileInfo(), ExtendedDecimals());
}

platform::ReportForm TScatForm::FillReport(platform::ReportPaper paper)
{
    // The content points at rows_ and at both charts instead of copying them, so the report shows
    // what the last Show drew.
    ScatQRContent content;
    content.rows = &rows_;
    content.info = fileInfo();
    content.selectedBP = SelectedBPSetting();
    content.decimals = ExtendedDecimals();
    content.rriPlot = Chart3;
    content.bpPlot = Chart2;
    content.logo = ReportLogo();
    return ScatQRForm(content, paper);
}

void RegisterPoincareWindow()
{
    // The factory creates the window without a parent.
    RegisterAnalysisWindow(AnalysisKind::Poincare, [] { return new TScatForm; });
}

} // namespace qen
