// What a chart paints beyond its series: its own layers (vertical lines
// and marks, the cursor overlay), the note of an empty chart, title, foot,
// background and legend, the redraw, and the chart as a bitmap, on the
// clipboard or on a report page.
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

namespace
{

// Lines of a thinned group stand at least this far apart (pixels), and
// are drawn at full strength only from the second distance on.
constexpr double ThinGap = 6, AiryGap = 20;

} // namespace

// Places the labels in order of their natural top; the stable sort keeps equal tops in input
// order. Labels that fit are clamped horizontally into bounds, while wider ones keep their x. Only
// the top is clamped. The result keeps the input order: two 10-pixel-high labels at the same spot,
// top 50, end at tops 50 and 60.
std::vector<QRectF> SpreadLabels(const std::vector<QRectF>& natural, const QRectF& bounds)
{
    std::vector<size_t> order(natural.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return natural[a].top() < natural[b].top(); });
    std::vector<QRectF> placed(natural.size());
    std::vector<size_t> done;
    for (size_t i : order) {
        QRectF r = natural[i];
        if (r.width() <= bounds.width()) {
            if (r.left() < bounds.left())
                r.moveLeft(bounds.left());
            if (r.right() > bounds.right())
                r.moveRight(bounds.right());
        }
        if (r.top() < bounds.top())
            r.moveTop(bounds.top());
        // Repeats after every move, because pushing a label below one placed label can make it
        // overlap another.
        for (bool moved = true; moved;) {
            moved = false;
            for (size_t j : done)
                if (r.intersects(placed[j])) {
                    r.moveTop(placed[j].bottom());
                    moved = true;
                }
        }
        placed[i] = r;
        done.push_back(i);
    }
    return placed;
}

// ---- Layers drawn by the chart itself ------------------------------------

// Vertical lines at bottom-axis values; on their own buffered layer so that
// changing them repaints only this layer.
class ChartLineLayer final : public QCPLayerable
{
  public:
    // Goes on the chart's layer named "lines", with the plot as its QObject parent.
    explicit ChartLineLayer(Chart* chart)
        : QCPLayerable(chart, QStringLiteral("lines")), chart_(chart)
    {
    }

  protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override
    {
        // Without antialiasing, lines at rounded pixel columns stay one pixel sharp.
        painter->setAntialiasing(false);
    }

    void draw(QCPPainter* painter) override
    {
        const QRect plot = chart_->axisRect()->rect();
        for (auto& [group, lines] : chart_->lineGroups_) {
            std::vector<double> xs;
            double last = std::nan("");
            for (double v : lines.values) {
                const double x = std::round(chart_->xAxis->coordToPixel(v));
                if (lines.clip && (x < plot.left() || x > plot.right()))
                    continue;
                // last starts as NaN, so the first column always passes. Only a repeat of the
                // previous column is dropped.
                if (x == last) // a line already stands on this pixel
                    continue;
                last = x;
                xs.push_back(x);
            }
            size_t every = 1;
            QColor colour = lines.colour;
            // gap is the average spacing between the first and last columns. 100 lines over 198
            // pixels give a gap of 2, every third line, a spacing of 6 and 35% alpha. A gap of 10
            // keeps every line at about 54% alpha.
            if (lines.thin && xs.size() > 1) {
                const double gap =
                    std::max(std::fabs(xs.back() - xs.front()) / double(xs.size() - 1), 1e-3);
                every = gap >= ThinGap ? 1 : size_t(std::ceil(ThinGap / gap));
                const double spacing = gap * double(every);
                if (spacing < AiryGap)
                    colour.setAlphaF(float(colour.alphaF() * (0.35 + 0.65 * (spacing - ThinGap) /
                                                                         (AiryGap - ThinGap))));
            }
            painter->setPen(QPen(colour, lines.width, lines.style, Qt::FlatCap));
            // drawn and alpha are written back during painting, for DrawnVerticalLines and
            // VerticalLinesAlpha to report.
            lines.drawn = 0;
            for (size_t i = 0; i < xs.size(); i += every, ++lines.drawn)
                painter->drawLine(QLineF(xs[i], plot.top(), xs[i], plot.bottom()));
            lines.alpha = colour.alpha();
        }
        // Marks and the empty note share this layer and are drawn after the lines.
        chart_->DrawMarks(painter);
        chart_->DrawEmptyNote(painter);
    }

  private:
    Chart* chart_;
};

// Cursor and marker lines at pixel positions.
class ChartOverlayLayer final : public QCPLayerable
{
  public:
    explicit ChartOverlayLayer(Chart* chart)
        : QCPLayerable(chart, QStringLiteral("overlay")), chart_(chart)
    {
    }

  protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override
    {
        painter->setAntialiasing(false);
    }

    void draw(QCPPainter* painter) override
    {
        // ToImage and Render set exporting_, so cursors and circles stay out of copies.
        if (chart_->exporting_)
            return;
        const QRect plot = chart_->axisRect()->rect();
        for (const auto& [id, line] : chart_->overlayLines_) {
            painter->setPen(QPen(line.colour, line.width, line.style, Qt::FlatCap));
            painter->drawLine(QLineF(line.x, plot.top(), line.x, plot.bottom()));
        }
        for (const auto& [id, circle] : chart_->pointCircles_) {
            if (!circle.series || circle.index < 0 || circle.index >= circle.series->Count())
                continue;
            // Computes every point of the series to take one of them.
            const std::vector<QPointF> at = chart_->PointPixels(*circle.series);
            const QPointF centre = at[size_t(circle.index)];
            if (!std::isfinite(centre.x()) || !std::isfinite(centre.y()))
                continue; // a point without a value is not drawn, nor circled
            painter->setPen(QPen(circle.colour, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(centre, circle.radius, circle.radius);
        }
    }

  private:
    Chart* chart_;
};

namespace
{

// Legend entry with an optional check box, a small line in the series
// colour and the name in bold in the series colour.
class CheckLegendItem final : public QCPAbstractLegendItem
{
  public:
    // Replaces the default legend entry; AddLegendItem creates one per plottable.
    CheckLegendItem(QCPLegend* legend, QCPAbstractPlottable* plottable, Chart* chart)
        : QCPAbstractLegendItem(legend), plottable_(plottable), chart_(chart)
    {
    }
    QCPAbstractPlottable* plottable() const { return plottable_; }

  protected:
    // Side in pixels of the check box. A gap of 4 pixels follows it, both in draw and in the size
    // hint.
    static constexpr int Box = 11;

    QFont BoldFont() const
    {
        QFont f = mFont;
        f.setBold(true);
        return f;
    }

    void draw(QCPPainter* painter) override
    {
        const QRect r = mRect;
        int x = r.left();
        const int cy = r.center().y();
        if (chart_->LegendCheckBoxes()) {
            const QRect box(x, cy - Box / 2, Box, Box);
            painter->setPen(QPen(Qt::black, 1));
            painter->setBrush(Qt::white);
            painter->drawRect(box);
            // The tick shows whether the plottable is visible.
            if (plottable_->visible()) {
                painter->setPen(QPen(Qt::black, 2));
                const QPointF tick[3] = {QPointF(box.left() + 2, cy),
                                         QPointF(box.left() + 4.5, box.bottom() - 2),
                                         QPointF(box.right() - 2, box.top() + 2)};
                painter->drawPolyline(tick, 3);
            }
            x += Box + 4;
        }
        const QColor colour = plottable_->pen().color();
        const QSize icon = mParentLegend->iconSize();
        // The sample line is at least 2 pixels wide, even for thinner series.
        painter->setPen(QPen(colour, std::max(2.0, plottable_->pen().widthF())));
        painter->drawLine(QLineF(x, cy, x + icon.width(), cy));
        x += icon.width() + mParentLegend->iconTextPadding();
        painter->setFont(BoldFont());
        painter->setPen(colour);
        painter->drawText(QRect(x, r.top(), r.right() - x + 1, r.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, plottable_->name());
    }

    // Must mirror draw's widths and bold font. Otherwise FitLegend miscounts and the names get
    // cut.
    QSize minimumOuterSizeHint() const override
    {
        const QFontMetrics fm(BoldFont());
        const QSize icon = mParentLegend->iconSize();
        const int w = (chart_->LegendCheckBoxes() ? Box + 4 : 0) + icon.width() +
                      mParentLegend->iconTextPadding() + fm.horizontalAdvance(plottable_->name());
        const int h = std::max(fm.height(), icon.height());
        return {w + mMargins.left() + mMargins.right(), h + mMargins.top() + mMargins.bottom()};
    }

  private:
    QCPAbstractPlottable* plottable_;
    Chart* chart_;
};

CheckLegendItem* LegendItemOf(QCPLegend* legend, const QCPAbstractPlottable* p)
{
    // Linear search over the legend. It returns null for a null legend or a plottable without an
    // entry.
    if (!legend)
        return nullptr;
    for (int i = 0; i < legend->itemCount(); ++i)
        if (auto* item = dynamic_cast<CheckLegendItem*>(legend->item(i));
            item && item->plottable() == p)
            return item;
    return nullptr;
}

} // namespace

void Chart::SetEmptyNote(const QString& note, bool bottomToo)
{
    emptyNote_ = note;
    emptyBottom_ = bottomToo;
    ApplyEmptyNote();
}

void Chart::ApplyEmptyNote()
{
    // Any non-empty note marks the chart as empty. It hides the ticks, labels and grids of the
    // value axes, and of the bottom axis too when emptyBottom_ is set. It also hides the series
    // layer. An empty note restores them all.
    const bool empty = !emptyNote_.isEmpty();
    for (ChartAxisId id : {ChartAxisId::Left, ChartAxisId::Right, ChartAxisId::Bottom}) {
        const bool blank = empty && (id != ChartAxisId::Bottom || emptyBottom_);
        QCPAxis* a = Axis(id);
        a->setTicks(!blank);
        a->setTickLabels(!blank);
        a->grid()->setVisible(State(id).grid && !blank);
    }
    seriesLayer_->setVisible(!empty);
}

QFont Chart::EmptyNoteFont() const
{
    QFont font = this->font();
    // A font sized in pixels reports a point size of -1, so the note falls back to 11 points.
    font.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 1.2 : 11);
    return font;
}

QRect Chart::EmptyNoteRect() const
{
    if (emptyNote_.isEmpty())
        return {};
    // Uses the same font, rectangle and alignment as DrawEmptyNote, so it matches the painted
    // text. It is empty when there is no note.
    return QFontMetrics(EmptyNoteFont())
        .boundingRect(axisRect()->rect(), Qt::AlignCenter, emptyNote_);
}

void Chart::DrawEmptyNote(QCPPainter* painter)
{
    if (emptyNote_.isEmpty())
        return;
    // save and restore keep the painter state intact for the rest of this layer's drawing.
    painter->save();
    painter->setFont(EmptyNoteFont());
    painter->setPen(axisTextColor_);
    painter->drawText(axisRect()->rect(), Qt::AlignCenter, emptyNote_);
    painter->restore();
}

void Chart::AddOwnLayers()
{
    // The plot, as QObject parent, owns both layerables.
    new ChartLineLayer(this);
    new ChartOverlayLayer(this);
}

void Chart::AddLegendItem(QCPAbstractPlottable* plottable)
{
    legend->addItem(new CheckLegendItem(legend, plottable, this));
}

void Chart::RemoveLegendItem(QCPAbstractPlottable* plottable)
{
    if (auto* item = LegendItemOf(legend, plottable))
        legend->removeItem(item);
}

void Chart::LegendItemClicked(QCPAbstractLegendItem* item)
{
    auto* check = dynamic_cast<CheckLegendItem*>(item);
    // Clicks are ignored when check boxes are off or the item is not a CheckLegendItem. Every
    // series drawn by that plottable is toggled.
    if (!check || !legendCheckBoxes_)
        return;
    for (auto& s : series_)
        if (s->Plottable() == check->plottable())
            ToggleLegendCheckBox(*s);
}

// ---- Title

void Chart::SetTitle(const QString& text, const QString& name)
{
    // Created hidden and outside the layout; SetTitleVisible adds it. The text is kept whole for
    // FitTitle to fit again at every width.
    if (!title_) {
        title_ = new QCPTextElement(this, text);
        title_->setVisible(false);
    }
    titleText_ = text;
    titleName_ = name;
    FitTitle(width());
}

QString Chart::ShownTitle() const
{
    return title_ ? title_->text() : QString();
}

void Chart::FitTitle(int width)
{
    if (!title_)
        return;
    // The title stands between the chart's margins; a chart not laid out
    // yet keeps it whole until it is.
    constexpr int Margins = 24;
    // Fitted to the width less 24 pixels.
    title_->setText(width <= 0 ? titleText_
                               : FitName(titleText_, titleName_, QFontMetricsF(title_->font()),
                                         width - Margins));
}

void Chart::SetTitleVisible(bool visible)
{
    // Creates an empty title first, so that title_ exists.
    if (!title_)
        SetTitle(QString());
    // Being in the layout is what counts as visible.
    if (visible == bool(title_->layout()))
        return;
    if (visible) {
        // A new row 0 puts the title above the plot. Taking it out with simplify removes the
        // emptied row again.
        plotLayout()->insertRow(0);
        plotLayout()->addElement(0, 0, title_);
    } else {
        plotLayout()->take(title_);
        plotLayout()->simplify();
    }
    title_->setVisible(visible);
}

QFont Chart::TitleFont() const
{
    return title_ ? title_->font() : font();
}

void Chart::SetTitleColor(const QColor& c)
{
    if (!title_)
        SetTitle(QString());
    title_->setTextColor(c);
}

// ---- Foot

void Chart::SetFoot(const QString& text)
{
    // Created hidden. Empty text removes it from the layout.
    if (!foot_) {
        foot_ = new QCPTextElement(this, text, font());
        foot_->setVisible(false);
    }
    foot_->setText(text);
    const bool visible = !text.isEmpty();
    if (visible == bool(foot_->layout()))
        return;
    if (visible) {
        // Appended as the last row, so the foot and legend rows stand in the order they were
        // shown.
        const int row = plotLayout()->rowCount();
        plotLayout()->addElement(row, 0, foot_);
        // The tiny stretch gives the row only its own height; the plot keeps the rest.
        plotLayout()->setRowStretchFactor(row, 0.001);
    } else {
        plotLayout()->take(foot_);
        plotLayout()->simplify();
    }
    foot_->setVisible(visible);
}

QString Chart::Foot() const
{
    return foot_ ? foot_->text() : QString();
}

void Chart::SetFootColor(const QColor& c)
{
    if (!foot_)
        SetFoot(QString());
    foot_->setTextColor(c);
}

// ---- Colours

void Chart::SetPanelColor(const QColor& c)
{
    panelColor_ = c;
    UpdateBackground(size());
}

void Chart::SetGradient(const ChartGradient& g)
{
    gradient_ = g;
    UpdateBackground(size());
}

void Chart::UpdateBackground(const QSize& size)
{
    if (!gradient_.visible) {
        setBackground(QBrush(panelColor_));
        return;
    }
    // Clamped to at least 1 pixel, so the gradient's end points differ. Render passes the export
    // size here instead of the widget's.
    const double w = std::max(1, size.width()), h = std::max(1, size.height());
    QGradientStops stops{{0.0, gradient_.start}, {1.0, gradient_.end}};
    QBrush brush;
    // Unknown directions fall to the default, top to bottom.
    switch (GradientDirection(gradient_.direction)) {
    case GradientDirection::BottomTop: {
        QLinearGradient lg(0, h, 0, 0);
        lg.setStops(stops);
        brush = QBrush(lg);
        break;
    }
    case GradientDirection::LeftRight: {
        QLinearGradient lg(0, 0, w, 0);
        lg.setStops(stops);
        brush = QBrush(lg);
        break;
    }
    case GradientDirection::RightLeft: {
        QLinearGradient lg(w, 0, 0, 0);
        lg.setStops(stops);
        brush = QBrush(lg);
        break;
    }
    case GradientDirection::FromCenter: {
        // Centred, with a radius of half the diagonal so it reaches the corners.
        QRadialGradient rg(w / 2, h / 2, std::hypot(w, h) / 2);
        rg.setStops(stops);
        brush = QBrush(rg);
        break;
    }
    case GradientDirection::FromTopLeft: {
        QLinearGradient lg(0, 0, w, h);
        lg.setStops(stops);
        brush = QBrush(lg);
        break;
    }
    case GradientDirection::FromBottomLeft: {
        QLinearGradient lg(0, h, w, 0);
        lg.setStops(stops);
        brush = QBrush(lg);
        break;
    }
    default: {
        QLinearGradient lg(0, 0, 0, h);
        lg.setStops(stops);
        brush = QBrush(lg);
        break;
    }
    }
    setBackground(brush);
}

void Chart::SetBackWallColor(const QColor& c)
{
    // The colour is kept while transparent, so turning transparency off brings it back.
    backWallColor_ = c;
    axisRect()->setBackground(backWallTransparent_ ? QBrush(Qt::NoBrush) : QBrush(c));
}

void Chart::SetBackWallTransparent(bool transparent)
{
    backWallTransparent_ = transparent;
    SetBackWallColor(backWallColor_);
}

void Chart::ApplyLook(const ChartLook& look)
{
    SetPanelColor(ColorFromSetting(look.panel));
    SetGradient({look.gradientVisible, ColorFromSetting(look.gradientStart),
                 ColorFromSetting(look.gradientEnd), look.gradientDirection});
    SetBackWallColor(ColorFromSetting(look.plotBack));
    SetBackWallTransparent(look.backTransparent);
    SetGridColor(ColorFromSetting(look.grid));
    SetAxisTextColor(ColorFromSetting(look.axis));
    // The title colour changes only when the look carries one.
    if (look.title)
        SetTitleColor(ColorFromSetting(*look.title));
    cursorColor_ = ColorFromSetting(look.cursor);
}

// ---- Legend

void Chart::SetLegendVisible(bool visible)
{
    // Being in the layout is what counts as visible; the row is appended at the bottom.
    if (visible == bool(legendRow_->layout()))
        return;
    if (visible) {
        const int row = plotLayout()->rowCount();
        plotLayout()->addElement(row, 0, legendRow_);
        plotLayout()->setRowStretchFactor(row, 0.001);
    } else {
        plotLayout()->take(legendRow_);
        plotLayout()->simplify();
    }
    legend->setVisible(visible);
}

bool Chart::LegendVisible() const
{
    return legend->visible();
}

void Chart::FitLegend(int width)
{
    // As many entries a row as the width takes, the rest in further rows,
    // so that no entry is cut off at the chart's edge.
    if (!legend->visible() || width <= 0)
        return;
    // Item widths come from minimumOuterSizeHint.
    std::vector<int> widths; // the grid's empty cells left out
    for (int i = 0; i < legend->itemCount(); ++i)
        if (QCPAbstractLegendItem* item = legend->item(i))
            widths.push_back(item->minimumOuterSizeHint().width());
    const int n = int(widths.size());
    if (n == 0)
        return;
    const QMargins m = legend->margins();
    // The width of a layout filling columns first: item i goes to column i mod columns, and each
    // column is as wide as its widest item.
    auto need = [&](int columns) {
        int total = m.left() + m.right() + (columns - 1) * legend->columnSpacing();
        for (int c = 0; c < columns; ++c) {
            int widest = 0;
            for (int i = c; i < n; i += columns)
                widest = std::max(widest, widths[size_t(i)]);
            total += widest;
        }
        return total;
    };
    int columns = n;
    // Items of 100, 80 and 60 pixels with spacing 10 and zero margins, in a width of 200: three
    // columns need 260; two need 100 + 80 + 10 = 190 ≤ 196, so two are used.
    while (columns > 1 && need(columns) > width - 4)
        --columns;
    // Rearranges only when the wrap or the column count differ.
    if (legend->wrap() != columns || legend->columnCount() > columns) {
        legend->setWrap(columns);
        legend->setFillOrder(QCPLegend::foColumnsFirst, true);
    }
}

void Chart::SetLegendColor(const QColor& c)
{
    legend->setBrush(QBrush(c));
}

void Chart::ToggleLegendCheckBox(ChartSeries& s)
{
    s.SetVisible(!s.Visible());
    RequestRedraw();
}

QRect Chart::LegendItemRect(const ChartSeries& s) const
{
    // Empty while the legend is hidden or the series has no entry. Otherwise the entry's rectangle
    // as last laid out.
    if (auto* item = LegendItemOf(legend, s.Plottable()); item && legend->visible())
        return item->outerRect();
    return {};
}

void Chart::Redraw()
{
    // FitAxes then recomputes ranges, room and alignment before the repaint.
    overlayLines_.clear(); // a redraw removes the transient lines
    FitAxes();
    UpdateBackground(size());
    if (DrawLater())
        return;
    // rpQueuedRefresh repaints the widget on its next paint event rather than at once.
    if (width() > 0 && height() > 0) // a chart of no size (the logo) is only ever rendered
        replot(rpQueuedRefresh);
}

bool Chart::DrawLater()
{
    // Defers only when drawWhenShown_ is set and the chart is hidden, and records that a draw is
    // pending.
    if (!drawWhenShown_ || isVisible())
        return false;
    drawPending_ = true;
    return true;
}

void Chart::RequestRedraw()
{
    // When any receiver is connected, the redraw is left to it; otherwise it happens here at once.
    if (isSignalConnected(QMetaMethod::fromSignal(&Chart::RedrawRequested)))
        emit RedrawRequested();
    else
        Redraw();
}

void Chart::RepaintLayer(QCPLayer* layer)
{
    // A layer of a chart not drawn yet replots the whole chart: a hidden one
    // leaves that to its drawing when shown.
    if (DrawLater())
        return;
    // A buffered layer repaints alone. A layer in logical mode replots the whole chart, as
    // QCPLayer::replot does.
    if (width() > 0 && height() > 0)
        layer->replot();
}

void Chart::SetVerticalLines(int group, std::vector<double> values, const QColor& colour, int width,
                             bool clipToPlot, Qt::PenStyle style, bool thinWhenDense)
{
    // Replaces the group entirely, creating it when new.
    LineGroup& g = lineGroups_[group];
    g = LineGroup{std::move(values), colour, width, clipToPlot, style, thinWhenDense};
    RepaintLayer(linesLayer_);
}

int Chart::DrawnVerticalLines(int group) const
{
    // Both values are from the last paint; an unknown group gives 0.
    auto it = lineGroups_.find(group);
    return it == lineGroups_.end() ? 0 : it->second.drawn;
}

int Chart::VerticalLinesAlpha(int group) const
{
    auto it = lineGroups_.find(group);
    return it == lineGroups_.end() ? 0 : it->second.alpha;
}

void Chart::SetMarks(int group, std::vector<ChartMark> marks, const QColor& labelBack)
{
    // An existing group keeps its visibility.
    MarkGroup& g = markGroups_[group];
    g.marks = std::move(marks);
    g.back = labelBack;
    RepaintLayer(linesLayer_);
}

void Chart::SetMarksVisible(int group, bool visible)
{
    // Creates the group if it is missing.
    markGroups_[group].visible = visible;
    RepaintLayer(linesLayer_);
}

void Chart::ClearMarks(int group)
{
    // Repaints only when a group was removed.
    if (markGroups_.erase(group))
        RepaintLayer(linesLayer_);
}

std::vector<ChartMark> Chart::Marks(int group) const
{
    auto it = markGroups_.find(group);
    return it == markGroups_.end() ? std::vector<ChartMark>{} : it->second.marks;
}

bool Chart::MarksVisible(int group) const
{
    auto it = markGroups_.find(group);
    return it != markGroups_.end() && it->second.visible;
}

void Chart::DrawMarks(QCPPainter* painter)
{
    markLabelRects_.clear();
    const QRectF plot = axisRect()->rect();
    QFont font = this->font();
    font.setPixelSize(10);
    // Metrics are taken for the painter's device, so sizes match the screen or the picture being
    // recorded.
    const QFontMetricsF fm(font, painter->device());
    struct Label {
        QRectF natural;
        const ChartMark* mark;
        QColor back;
    };
    std::vector<Label> labels;
    painter->save();
    painter->setClipRect(plot);
    for (const auto& [group, g] : markGroups_) {
        if (!g.visible)
            continue;
        for (const ChartMark& m : g.marks) {
            // Marks with a non-finite position, or outside the plot horizontally, are skipped.
            if (!std::isfinite(m.x) || !std::isfinite(m.top))
                continue;
            const double x = xAxis->coordToPixel(m.x);
            if (x < plot.left() || x > plot.right())
                continue;
            // The stem starts at zero, or at the axis bottom when that lies above zero: a range of
            // 5..50 starts it at 5.
            const double base = yAxis->coordToPixel(std::max(0.0, yAxis->range().lower));
            const double top = yAxis->coordToPixel(m.top);
            painter->setPen(QPen(m.colour, 2, Qt::SolidLine, Qt::FlatCap));
            painter->drawLine(QLineF(x, base, x, top));
            // The label box is the text width plus 6 pixels and the line height plus 2. It sits
            // centred above the stem's top.
            const double w = fm.horizontalAdvance(m.label) + 6, h = fm.height() + 2;
            // Pointing into g.marks holds while painting, since markGroups_ is not changed here.
            labels.push_back({QRectF(x - w / 2, top - h, w, h), &m, g.back});
        }
    }
    painter->restore();
    std::vector<QRectF> natural;
    natural.reserve(labels.size());
    for (const Label& l : labels)
        natural.push_back(l.natural);
    // A little inside the plot, off its frame.
    markLabelRects_ = SpreadLabels(natural, plot.adjusted(2, 2, -2, -2));
    painter->save();
    painter->setFont(font);
    // Labels are drawn after the clip is restored, so a spread label may extend past the plot.
    for (size_t i = 0; i < labels.size(); ++i) {
        const QRectF& r = markLabelRects_[i];
        painter->setPen(QPen(Qt::gray, 1));
        painter->setBrush(labels[i].back);
        painter->drawRect(r);
        painter->setPen(Qt::black);
        painter->drawText(r, Qt::AlignCenter | Qt::TextDontClip, labels[i].mark->label);
    }
    painter->restore();
}

void Chart::ClearVerticalLines(int group)
{
    if (lineGroups_.erase(group))
        RepaintLayer(linesLayer_);
}

std::vector<double> Chart::VerticalLines(int group) const
{
    auto it = lineGroups_.find(group);
    return it == lineGroups_.end() ? std::vector<double>{} : it->second.values;
}

void Chart::SetOwnLineBuffers(bool verticalLines, bool overlay)
{
    // Buffered layers repaint alone. In logical mode RepaintLayer replots the whole chart.
    linesLayer_->setMode(verticalLines ? QCPLayer::lmBuffered : QCPLayer::lmLogical);
    cursorLayer_->setMode(overlay ? QCPLayer::lmBuffered : QCPLayer::lmLogical);
}

void Chart::SetOverlayLine(int id, int pixelX, const QColor& colour, int width, Qt::PenStyle style)
{
    overlayLines_[id] = OverlayLine{pixelX, colour, width, style};
    // overlayRepaints_ counts every overlay repaint requested.
    ++overlayRepaints_;
    RepaintLayer(cursorLayer_);
}

void Chart::RemoveOverlayLine(int id)
{
    if (overlayLines_.erase(id)) {
        ++overlayRepaints_;
        RepaintLayer(cursorLayer_);
    }
}

void Chart::ClearOverlay()
{
    if (overlayLines_.empty())
        return;
    overlayLines_.clear();
    ++overlayRepaints_;
    RepaintLayer(cursorLayer_);
}

std::optional<int> Chart::OverlayLineX(int id) const
{
    auto it = overlayLines_.find(id);
    if (it == overlayLines_.end())
        return std::nullopt;
    return it->second.x;
}

void Chart::SetPointCircle(int id, const ChartSeries* series, int index, int radius,
                           const QColor& colour)
{
    // A null series or a negative index removes the circle. Nothing is repainted when there was no
    // circle to remove.
    if (!series || index < 0) {
        if (!pointCircles_.erase(id))
            return;
    } else {
        pointCircles_[id] = PointCircle{series, index, radius, colour};
    }
    ++overlayRepaints_;
    RepaintLayer(cursorLayer_);
}

std::vector<QPointF> Chart::PointPixels(const ChartSeries& s) const
{
    // Uses the series' own key and value axes. A value that is not a number gives non-finite
    // pixels, which callers skip.
    std::vector<QPointF> points;
    const QCPAbstractPlottable* p = s.Plottable();
    const QCPAxis* key = p->keyAxis();
    const QCPAxis* value = p->valueAxis();
    points.reserve(size_t(s.Count()));
    for (int i = 0; i < s.Count(); ++i)
        points.emplace_back(key->coordToPixel(s.XValue(i)), value->coordToPixel(s.YValue(i)));
    return points;
}

int FindNearestPoint(std::span<const QPointF> points, QPoint p)
{
    // Distances are taken between rounded pixels. A point 10000 pixels or more away is never
    // chosen, and on a tie the first point wins. The result is -1 when no point qualifies.
    int best = 10000;
    int nearest = -1;
    for (size_t i = 0; i < points.size(); ++i) {
        if (!std::isfinite(points[i].x()) || !std::isfinite(points[i].y()))
            continue; // a point without a value cannot be pointed at
        const double dx = std::fabs(std::round(points[i].x()) - p.x());
        const double dy = std::fabs(std::round(points[i].y()) - p.y());
        const int d = int(std::nearbyint(std::sqrt(dx * dx + dy * dy)));
        if (d < best) {
            best = d;
            nearest = int(i);
        }
    }
    return nearest;
}

// ---- Output

QImage Chart::ToImage()
{
    // A chart of no size gives a null image. RGB32 drops the alpha channel.
    if (width() <= 0 || height() <= 0)
        return {};
    exporting_ = true;
    QImage image = toPixmap(width(), height()).toImage().convertToFormat(QImage::Format_RGB32);
    exporting_ = false;
    return image;
}

bool Chart::SaveImage(const QString& fileName, const char* format, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Every reason names the file, as the writer's do.
    const QImage image = ToImage();
    // Each error names the file, and error is written only on failure.
    if (image.isNull())
        return fail(
            QStringLiteral("Cannot write the file %1: the chart has no size.").arg(fileName));
    // Encoded first, then written as every file of the program is.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoded in memory first, so a failed encoding writes no file.
    if (!image.save(&buffer, format))
        return fail(QStringLiteral("Cannot write the file %1: the image could not be encoded.")
                        .arg(fileName));
    const FileStatus st =
        WriteFileAtomic(fileName.toStdString(), std::string_view(bytes.constData(), bytes.size()));
    if (!st.ok)
        return fail(QString::fromStdString(st.message));
    return true;
}

void Chart::CopyToClipboard()
{
    const QImage image = ToImage();
    if (!image.isNull())
        QGuiApplication::clipboard()->setImage(image);
}

void Chart::Render(QPainter& painter, const QRectF& target)
{
    // Draws the chart at the target size into a QPicture, then scales that into the painter.
    const int w = std::max(1, int(std::lround(target.width())));
    const int h = std::max(1, int(std::lround(target.height())));
    QPicture picture;
    DrawnLegend rendered;
    {
        QCPPainter p(&picture);
        // Vectorized painting without caching, for output that is drawn on a page.
        p.setMode(QCPPainter::pmVectorized);
        p.setMode(QCPPainter::pmNoCaching);
        exporting_ = true;
        // Paper cannot be clicked: the legend goes without its check boxes.
        const bool checkBoxes = std::exchange(legendCheckBoxes_, false);
        UpdateBackground(QSize(w, h));
        FitLegend(w);
        FitTitle(w);
        // A value axis' title longer than its axis at this size would run off
        // the chart: it is set smaller for the copy.
        const QRect screenViewport = viewport();
        // A temporary viewport of the copy's size gives the axis rectangle the copy's height. A
        // 9-point title 300 pixels long beside a plot 200 pixels high shrinks to 6 points, but
        // never below 5.
        setViewport(QRect(0, 0, w, h));
        updateLayout();
        std::vector<std::pair<QCPAxis*, QFont>> titleFonts;
        for (QCPAxis* a : {yAxis, yAxis2}) {
            const int room = axisRect()->height();
            const QFont font = a->labelFont();
            const int length = QFontMetrics(font).horizontalAdvance(a->label());
            if (!a->visible() || a->label().isEmpty() || room <= 0 || length <= room)
                continue;
            titleFonts.emplace_back(a, font);
            QFont smaller = font;
            smaller.setPointSizeF(std::max(5.0, font.pointSizeF() * room / length));
            a->setLabelFont(smaller);
        }
        setViewport(screenViewport);
        toPainter(&p, w, h);
        // The legend geometry recorded while drawing the copy is saved here. It is put back after
        // the on-screen fitting below.
        rendered = legendDrawn_;
        // Every setting changed for the copy is put back in turn: title fonts, check boxes, the
        // export flag, then legend, title and background at the widget size.
        for (const auto& [axis, font] : titleFonts)
            axis->setLabelFont(font);
        legendCheckBoxes_ = checkBoxes;
        exporting_ = false;
        FitLegend(width());
        FitTitle(width());
        UpdateBackground(size());
        p.end();
    }
    updateLayout(); // back to the on-screen geometry for the pixel mapping
    legendDrawn_ = rendered;
    painter.save();
    painter.translate(target.topLeft());
    // Rounding made w and h whole pixels; this scale maps them back onto the exact target.
    painter.scale(target.width() / w, target.height() / h);
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

} // namespace qen::platform
