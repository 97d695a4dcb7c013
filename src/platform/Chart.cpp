// The chart widget itself: its layers made, the mouse, showing and
// resizing, the settings a copy takes over. Its series are in
// ChartSeries.cpp, its axes in ChartAxes.cpp, what it paints in
// ChartPainting.cpp.
#include "platform/Chart.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <QBuffer>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QPicture>

#include "base/DisplayColor.h"
#include "base/FileIO.h"
#include "base/NumText.h"
#include "platform/FitName.h"

namespace qen::platform
{

// ---- Chart -------------------------------------------------------------------

Chart::Chart(QWidget* parent) : QCustomPlot(parent)
{
    // Redraws happen when asked for: drop the replot the base queued.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    // Removing the posted call is not enough on its own: while this flag stayed set, a later
    // queued replot would find one pending and post none of its own.
    mReplotQueued = false;
    setLocale(QLocale::c()); // axis labels never follow the process locale
    setAutoAddPlottableToLegend(false);
    setMouseTracking(true);
    setInteractions(QCP::Interactions());

    // The legend lives in a row below the plot while it is shown, centred
    // between two empty cells that take the spare width.
    axisRect()->insetLayout()->take(legend);
    legend->setVisible(false);
    legendRow_ = new QCPLayoutGrid;
    legendRow_->addElement(0, 0, new QCPLayoutElement(this));
    legendRow_->addElement(0, 1, legend);
    legendRow_->addElement(0, 2, new QCPLayoutElement(this));
    // The two empty cells split the spare width equally, and the legend's near-zero stretch keeps
    // it at its own width, so it sits centred below the plot.
    legendRow_->setColumnStretchFactors({1, 0.001, 1});
    legendRow_->setMargins(QMargins(0, 0, 0, 3)); // off the chart's bottom edge
    legend->setFillOrder(QCPLegend::foColumnsFirst);
    legend->setBorderPen(Qt::NoPen);
    legend->setIconSize(16, 10);
    legend->setColumnSpacing(14);

    // Every axis gets the dotted grey grid pen up front but starts with its grid hidden.
    for (QCPAxis* a : {xAxis, yAxis, xAxis2, yAxis2}) {
        a->grid()->setPen(QPen(QColor(160, 160, 160), 1, Qt::DotLine));
        a->grid()->setSubGridVisible(false);
        a->grid()->setVisible(false);
    }
    xAxis2->setVisible(false);
    yAxis2->setVisible(false);

    // The series on a layer of their own, which an empty note hides.
    addLayer(QStringLiteral("series"), layer(QStringLiteral("main")), limAbove);
    seriesLayer_ = layer(QStringLiteral("series"));
    addLayer(QStringLiteral("lines"), seriesLayer_, limAbove);
    linesLayer_ = layer(QStringLiteral("lines"));
    // A buffered layer repaints from its own buffer, so changing the lines does not redraw the
    // series beneath.
    linesLayer_->setMode(QCPLayer::lmBuffered);
    // Cursor and marker lines share the buffered top layer with the zoom rectangle.
    cursorLayer_ = layer(QStringLiteral("overlay"));
    cursorLayer_->setMode(QCPLayer::lmBuffered);
    AddOwnLayers();

    // Counts each finished replot for FullRedrawCount.
    connect(this, &QCustomPlot::afterReplot, this, [this] { ++fullRedraws_; });
    // Runs after every layout, on screen or rendered, so LegendDrawn always describes the latest
    // drawing; a hidden legend leaves both fields empty.
    connect(this, &QCustomPlot::afterLayout, this, [this] {
        legendDrawn_ = legend->visible()
                           ? DrawnLegend{legend->outerRect(), legend->minimumOuterSizeHint()}
                           : DrawnLegend{};
    });
    connect(
        this, &QCustomPlot::legendClick, this,
        [this](QCPLegend*, QCPAbstractLegendItem* item, QMouseEvent*) { LegendItemClicked(item); });
    SetBackWallColor(Qt::white);
    UpdateBackground(size());
}

Chart::~Chart()
{
    // Legend and title are owned by the layout only while shown.
    if (legendRow_ && !legendRow_->layout())
        delete legendRow_;
    if (title_ && !title_->layout())
        delete title_;
    if (foot_ && !foot_->layout())
        delete foot_;
}

void Chart::mousePressEvent(QMouseEvent* event)
{
    // A right press with mouse zoom on starts a pan. It sets the press fields the base would and
    // emits its signal, but skips the base handler so no zoom rectangle starts.
    if (mouseZoomPan_ && event->button() == Qt::RightButton) {
        panning_ = true;
        panLast_ = event->pos();
        mMouseHasMoved = false;
        mMousePressPos = event->pos();
        emit mousePress(event);
        return;
    }
    // Dragging a zoom rectangle starts only on the plot; elsewhere (the
    // legend) a press is a click.
    if (mouseZoomPan_)
        setSelectionRectMode(PlotRect().contains(event->pos()) ? QCP::srmZoom : QCP::srmNone);
    QCustomPlot::mousePressEvent(event);
}

void Chart::mouseMoveEvent(QMouseEvent* event)
{
    if (panning_) {
        emit mouseMove(event);
        const QPoint d = event->pos() - panLast_;
        if (d.manhattanLength() == 0)
            return;
        panLast_ = event->pos();
        // The first pan step captures the current ranges, so a panned chart reports Zoomed().
        if (!zoom_)
            zoom_ = ZoomState{xAxis->range(), yAxis->range(), yAxis2->range()};
        auto shift = [](QCPAxis* a, QCPRange r, double dPixel) {
            // The value at pixel 0 minus the value at pixel d makes the content follow the mouse.
            // With 100 px per unit and a 50 px drag right, dv = -0.5, so [2,6] becomes [1.5,5.5].
            // On a value axis, where pixels grow downward, a drag down raises the range.
            const double dv = a->pixelToCoord(0) - a->pixelToCoord(dPixel);
            return QCPRange(r.lower + dv, r.upper + dv);
        };
        zoom_->bottom = shift(xAxis, zoom_->bottom, d.x());
        zoom_->left = shift(yAxis, zoom_->left, d.y());
        zoom_->right = shift(yAxis2, zoom_->right, d.y());
        RequestRedraw();
        return;
    }
    QCustomPlot::mouseMoveEvent(event);
}

void Chart::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing ends the pan without the base handler, so it never counts as a click or a zoom.
    if (panning_) {
        panning_ = false;
        emit mouseRelease(event);
        return;
    }
    QCustomPlot::mouseReleaseEvent(event);
}

void Chart::showEvent(QShowEvent* event)
{
    QCustomPlot::showEvent(event);
    // The pending flag is cleared even at zero size; the single deferred draw then happens at the
    // size the chart is shown.
    if (std::exchange(drawPending_, false) && width() > 0 && height() > 0)
        replot(rpQueuedRefresh);
}

void Chart::resizeEvent(QResizeEvent* event)
{
    // Overlay lines are stored as pixel x values, which a new size makes wrong.
    if (event->size() != event->oldSize())
        overlayLines_.clear(); // their pixels no longer match the plot
    UpdateBackground(event->size());
    FitLegend(event->size().width());
    FitTitle(event->size().width());
    // At an empty size, or while drawing waits for show, only the viewport is updated and the base
    // resize, which would replot, is skipped.
    if (event->size().isEmpty() || DrawLater()) {
        setViewport(rect());
        return;
    }
    QCustomPlot::resizeEvent(event);
}

QColor ColorFromSetting(uint32_t color)
{
    // Red, green and blue are taken from the setting, or from the system colour it names; the
    // result is always opaque.
    const Rgb c = ColorToRgb(color);
    return QColor(c.r, c.g, c.b);
}

// ---- Copies

void Chart::AssignSettings(const Chart& source)
{
    // The whole axis state is copied: automatic flag, limits, increment, span start, round ticks
    // and grid. The label room and plot alignment stay this chart's own.
    left_ = source.left_;
    right_ = source.right_;
    bottom_ = source.bottom_;
    for (ChartAxisId id : {ChartAxisId::Left, ChartAxisId::Right, ChartAxisId::Bottom}) {
        QCPAxis* a = Axis(id);
        const QCPAxis* s = source.Axis(id);
        a->setVisible(s->visible());
        a->setLabel(s->label());
        a->setLabelFont(s->labelFont());
        a->setTickLabelFont(s->tickLabelFont());
        a->setLabelColor(s->labelColor());
        a->setTickLabelColor(s->tickLabelColor());
        a->setBasePen(s->basePen());
        a->setTickPen(s->tickPen());
        a->setSubTickPen(s->subTickPen());
        a->grid()->setPen(s->grid()->pen());
        a->setNumberFormat(s->numberFormat());
        a->setNumberPrecision(s->numberPrecision());
        // The source's current range is shown until the next Redraw applies the copied state.
        a->setRange(s->range());
    }
    axisTextColor_ = source.axisTextColor_;
    cursorColor_ = source.cursorColor_;
    axisRect()->setAutoMargins(source.axisRect()->autoMargins());
    axisRect()->setMargins(source.axisRect()->margins());

    // The title goes through SetTitle and FitTitle so its name is shortened for this chart's
    // width, not the source's. It is visible exactly when the source's title sat in a layout.
    if (source.title_) {
        SetTitle(source.titleText_, source.titleName_);
        title_->setTextColor(source.title_->textColor());
        title_->setFont(source.title_->font());
        FitTitle(width());
        SetTitleVisible(bool(source.title_->layout()));
    } else if (title_) {
        SetTitleVisible(false);
    }
    if (source.foot_) {
        SetFoot(source.foot_->text());
        foot_->setTextColor(source.foot_->textColor());
        foot_->setFont(source.foot_->font());
    } else if (foot_) {
        // An empty text hides the foot.
        SetFoot(QString());
    }

    panelColor_ = source.panelColor_;
    gradient_ = source.gradient_;
    backWallTransparent_ = source.backWallTransparent_;
    // Set after the transparency flag is copied; UpdateBackground then rebuilds the background
    // from the copied panel colour and gradient.
    SetBackWallColor(source.backWallColor_);
    UpdateBackground(size());

    SetLegendVisible(source.LegendVisible());
    legend->setBrush(source.legend->brush());
    legend->setFont(source.legend->font());
    legend->setTextColor(source.legend->textColor());
    legendCheckBoxes_ = source.legendCheckBoxes_;

    pointsPerPage_ = source.pointsPerPage_;
    page_ = source.page_;
    // Zoom, line groups and mark groups come across, but overlay lines and point circles do not.
    zoom_ = source.zoom_;
    lineGroups_ = source.lineGroups_;
    markGroups_ = source.markGroups_;
    emptyNote_ = source.emptyNote_;
    emptyBottom_ = source.emptyBottom_;
    // Applied after the note fields are copied so the value axes hide their scale. ApplyTicker
    // follows for each axis because it reads the copied round-tick and increment settings.
    ApplyEmptyNote();
    for (ChartAxisId id : {ChartAxisId::Left, ChartAxisId::Right, ChartAxisId::Bottom})
        ApplyTicker(id);
    // Bumps dataRevision_ so the next redraw treats the data as changed.
    SeriesChanged();
}

} // namespace qen::platform
