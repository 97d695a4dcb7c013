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

// Decimals that show every multiple of step exactly.
int StepDecimals(double step)
{
    for (int d = 0; d < 10; ++d) {
        const double scaled = step * std::pow(10.0, d);
        if (std::fabs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled))
            return d;
    }
    return 10;
}

// Ticks at multiples of a round step, labelled with the decimals the step
// needs and, for TickFormat::Grouped, thousands grouped.
class RoundTicker final : public QCPAxisTicker
{
  public:
    double increment = 0; // 0: a fifth of the shown span
    TickFormat format = TickFormat::Whole;
    int decimals = 0; // of the last ticks made

  protected:
    double getTickStep(const QCPRange& range) override
    {
        const double step = RoundTickStep(increment > 0 ? increment : range.size() / 5.0);
        step_ = step;
        decimals = StepDecimals(step);
        return step;
    }
    int getSubTickCount(double) override { return 4; }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override
    {
        if (std::fabs(tick) < step_ * 1e-6) // no "-0" from rounding
            tick = 0;
        std::string text = FormatFixed(tick, decimals);
        if (format == TickFormat::Grouped) {
            const size_t sign = text[0] == '-' ? 1 : 0;
            size_t end = text.find('.');
            if (end == std::string::npos)
                end = text.size();
            for (size_t at = end; at > sign + 3; at -= 3)
                text.insert(at - 3, 1, ',');
        }
        return QString::fromStdString(text);
    }

  private:
    double step_ = 1;
};

} // namespace

double RoundTickStep(double rough)
{
    if (!(rough > 0) || !std::isfinite(rough))
        return 1;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    const double f = rough / power;
    double best = 1;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (m == 2.5 && power < 10) // 2.5, 0.25 ... would need a decimal more
            continue;
        if (std::fabs(std::log(m / f)) < std::fabs(std::log(best / f)))
            best = m;
    }
    return best * power;
}

std::vector<QRect> ColumnRects(int left, std::span<const int> top, int bottom)
{
    std::vector<QRect> rects;
    struct Step {
        int start, top;
    };
    std::vector<Step> steps; // each taller than the one before it
    const int n = int(top.size());
    for (int i = 0; i <= n; ++i) {
        const int t = i < n ? std::min(top[size_t(i)], bottom) : bottom;
        int start = i;
        // A step taller than this column ends here, down to where this
        // column or the step before it takes over.
        while (!steps.empty() && steps.back().top < t) {
            const Step s = steps.back();
            steps.pop_back();
            const int below = steps.empty() ? t : std::min(t, steps.back().top);
            rects.emplace_back(left + s.start, s.top, i - s.start, below - s.top);
            start = s.start;
        }
        if (t < bottom && (steps.empty() || steps.back().top > t))
            steps.push_back({start, t});
    }
    return rects;
}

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
    explicit ChartLineLayer(Chart* chart)
        : QCPLayerable(chart, QStringLiteral("lines")), chart_(chart)
    {
    }

  protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override
    {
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
                if (x == last) // a line already stands on this pixel
                    continue;
                last = x;
                xs.push_back(x);
            }
            size_t every = 1;
            QColor colour = lines.colour;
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
            lines.drawn = 0;
            for (size_t i = 0; i < xs.size(); i += every, ++lines.drawn)
                painter->drawLine(QLineF(xs[i], plot.top(), xs[i], plot.bottom()));
            lines.alpha = colour.alpha();
        }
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
    CheckLegendItem(QCPLegend* legend, QCPAbstractPlottable* plottable, Chart* chart)
        : QCPAbstractLegendItem(legend), plottable_(plottable), chart_(chart)
    {
    }
    QCPAbstractPlottable* plottable() const { return plottable_; }

  protected:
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
        painter->setPen(QPen(colour, std::max(2.0, plottable_->pen().widthF())));
        painter->drawLine(QLineF(x, cy, x + icon.width(), cy));
        x += icon.width() + mParentLegend->iconTextPadding();
        painter->setFont(BoldFont());
        painter->setPen(colour);
        painter->drawText(QRect(x, r.top(), r.right() - x + 1, r.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, plottable_->name());
    }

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
    if (!legend)
        return nullptr;
    for (int i = 0; i < legend->itemCount(); ++i)
        if (auto* item = dynamic_cast<CheckLegendItem*>(legend->item(i));
            item && item->plottable() == p)
            return item;
    return nullptr;
}

QCPRange Ordered(double a, double b)
{
    return a <= b ? QCPRange(a, b) : QCPRange(b, a);
}

} // namespace

std::pair<double, double> AutomaticValueSpan(double lo, double hi)
{
    constexpr double Margin = 0.04; // of the data's span, each side
    const double m = hi > lo ? (hi - lo) * Margin : 0;
    return {lo >= 0 ? std::max(0.0, lo - m) : lo - m, hi + m};
}

namespace
{

QCPRange Widened(QCPRange r)
{
    if (!(r.upper > r.lower)) // a flat series still gets a visible axis span
        return {r.lower - 1, r.lower + 1};
    return r;
}

// Bars narrower than a pixel (a spectrum of tens of thousands of lines):
// drawing every bar sets the same pixels as one bar per pixel column that
// spans the bars standing in it, at a fraction of the cost. Vector output
// (reports) keeps every bar.
class ChartBars final : public QCPBars
{
  public:
    using QCPBars::QCPBars;

  protected:
    void draw(QCPPainter* painter) override
    {
        const QCPAxis* key = mKeyAxis.data();
        if (!key || !mValueAxis || mDataContainer->isEmpty() || mBarsGroup || mBarBelow ||
            mBarAbove || key->orientation() != Qt::Horizontal || !selection().isEmpty() ||
            painter->modes().testFlag(QCPPainter::pmVectorized)) {
            QCPBars::draw(painter);
            return;
        }
        QCPBarsDataContainer::const_iterator begin, end;
        getVisibleDataBounds(begin, end);
        if (begin == end || getBarRect(begin->key, begin->value).width() >= 1) {
            QCPBars::draw(painter);
            return;
        }
        painter->setBrush(mBrush);
        painter->setPen(mPen);
        applyDefaultAntialiasingHint(painter);
        QRectF column;
        int at = 0;
        bool open = false;
        for (auto it = begin; it != end; ++it) {
            if (!std::isfinite(it->key) || !std::isfinite(it->value))
                continue;
            const QRectF bar = getBarRect(it->key, it->value);
            const int x = int(std::floor(bar.center().x()));
            if (open && x == at) {
                column = QRectF(
                    QPointF(std::min(column.left(), bar.left()), std::min(column.top(), bar.top())),
                    QPointF(std::max(column.right(), bar.right()),
                            std::max(column.bottom(), bar.bottom())));
                continue;
            }
            if (open)
                painter->drawPolygon(QPolygonF(column));
            column = bar;
            at = x;
            open = true;
        }
        if (open)
            painter->drawPolygon(QPolygonF(column));
    }
};

// An area over more lines than pixel columns (a spectrum's band of
// thousands of lines): the graph reduces its line to a few points per pixel
// column (adaptive sampling) and fills the polygon under it, antialiased,
// which costs as much as the polygon's zigzag edges are long. The area shows
// as each column filled from the zero line up to the highest point of that
// reduced line in it, its line drawn over the top: filled so, a column's
// pixels cost one span per row of a rectangle. Vector output (reports) and
// areas of fewer points than columns fill the polygon as it is.
class ChartArea final : public QCPGraph
{
  public:
    using QCPGraph::QCPGraph;

  protected:
    void drawFill(QCPPainter* painter, QVector<QPointF>* lines) const override
    {
        const QCPAxis* key = mKeyAxis.data();
        const QCPAxis* value = mValueAxis.data();
        const QRect plot = clipRect();
        if (!lines || lines->size() < 2 || !key || !value || mChannelFillGraph ||
            key->orientation() != Qt::Horizontal || key->rangeReversed() ||
            value->rangeReversed() || value->scaleType() != QCPAxis::stLinear ||
            painter->modes().testFlag(QCPPainter::pmVectorized) || plot.isEmpty() ||
            painter->brush().style() == Qt::NoBrush || painter->brush().color().alpha() == 0) {
            QCPGraph::drawFill(painter, lines);
            return;
        }
        // The graph reduces its line where its points are at least twice
        // the pixels they span, and only there are they many per column.
        QCPGraphDataContainer::const_iterator begin, end;
        getVisibleDataBounds(begin, end, QCPDataRange(0, dataCount()));
        const double span =
            begin == end
                ? 0
                : std::fabs(key->coordToPixel((end - 1)->key) - key->coordToPixel(begin->key));
        const QPointF first = lines->constFirst(), last = lines->constLast();
        const int from = std::max(int(std::floor(first.x())), plot.left());
        const int to = std::min(int(std::floor(last.x())), plot.right());
        if (!mAdaptiveSampling || double(end - begin) < 2 * span + 2 || to < from) {
            QCPGraph::drawFill(painter, lines);
            return;
        }
        // The highest point (smallest y) of the line in each column.
        std::vector<double> high(size_t(to - from + 1), std::numeric_limits<double>::infinity());
        for (qsizetype i = 0; i + 1 < lines->size(); ++i) {
            const QPointF a = lines->at(i), b = lines->at(i + 1);
            if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) ||
                !std::isfinite(b.y()) || b.x() < a.x()) {
                QCPGraph::drawFill(painter, lines);
                return;
            }
            const int c0 = std::max(int(std::floor(a.x())), from);
            const int c1 = std::min(int(std::floor(b.x())), to);
            const double slope = b.x() > a.x() ? (b.y() - a.y()) / (b.x() - a.x()) : 0;
            for (int c = c0; c <= c1; ++c) {
                const double xa = std::max(a.x(), double(c)), xb = std::min(b.x(), double(c + 1));
                const double ya = a.y() + slope * (xa - a.x()), yb = a.y() + slope * (xb - a.x());
                double& h = high[size_t(c - from)];
                h = std::min({h, ya, yb});
            }
        }
        // Rows whose centres lie under the line and above the zero line, as
        // an aliased polygon fill takes them.
        const double zero =
            std::clamp(value->coordToPixel(0), double(plot.top()), double(plot.bottom() + 1));
        const int bottom = int(std::ceil(zero - 0.5));
        // A line under the zero line fills upwards: the polygon as it is.
        if (std::any_of(high.begin(), high.end(),
                        [zero](double h) { return std::isfinite(h) && h > zero; })) {
            QCPGraph::drawFill(painter, lines);
            return;
        }
        std::vector<int> top(high.size());
        for (size_t i = 0; i < high.size(); ++i)
            top[i] = std::isfinite(high[i])
                         ? std::max(int(std::ceil(std::max(high[i], double(plot.top())) - 0.5)),
                                    plot.top())
                         : bottom;
        painter->setAntialiasing(false);
        const std::vector<QRect> rects = ColumnRects(from, top, bottom);
        painter->drawRects(rects.data(), int(rects.size()));
    }
};

} // namespace

namespace
{

// Points of their own for x and y.
template <class DataType>
QSharedPointer<QCPDataContainer<DataType>> NewPoints(std::span<const double> x,
                                                     std::span<const double> y)
{
    // Reserved, not sized: points are written once, not zeroed first.
    QVector<DataType> d;
    d.reserve(static_cast<qsizetype>(x.size()));
    for (size_t i = 0; i < x.size(); ++i)
        d.emplaceBack(x[i], y[i]);
    auto points = QSharedPointer<QCPDataContainer<DataType>>::create();
    points->set(d, true);
    return points;
}

} // namespace

// ---- ChartSeries -----------------------------------------------------------

ChartSeries::ChartSeries(Chart& chart, SeriesKind kind, QCPAbstractPlottable* plottable,
                         QCPErrorBars* errorBars)
    : chart_(chart), kind_(kind), name_(plottable->name()), plottable_(plottable),
      errorBars_(errorBars)
{
}

QString ChartSeries::Name() const
{
    return name_;
}

void ChartSeries::SetName(const QString& name)
{
    name_ = name;
    plottable_->setName(name);
}

QString ChartSeries::Title() const
{
    return plottable_->name();
}
void ChartSeries::SetTitle(const QString& title)
{
    plottable_->setName(title);
}

QCPDataContainer<QCPGraphData>* ChartSeries::GraphData() const
{
    if (auto* g = qobject_cast<QCPGraph*>(plottable_))
        return g->data().data();
    return nullptr;
}

QCPDataContainer<QCPBarsData>* ChartSeries::BarsData() const
{
    if (auto* b = qobject_cast<QCPBars*>(plottable_))
        return b->data().data();
    return nullptr;
}

QCPDataContainer<QCPGraphData>* ChartSeries::OwnGraphData(bool keepPoints)
{
    auto* g = qobject_cast<QCPGraph*>(plottable_);
    if (!g)
        return nullptr;
    if (pointsShared_) {
        // Another chart may draw these points: the change goes to a copy.
        g->setData(keepPoints ? QSharedPointer<QCPGraphDataContainer>::create(*g->data())
                              : QSharedPointer<QCPGraphDataContainer>::create());
        pointsShared_ = false;
    }
    return g->data().data();
}

void ChartSeries::Changed()
{
    ++revision_;
    chart_.SeriesChanged();
}

void ChartSeries::SetAxisPoints(std::vector<float> keys, std::vector<float> values)
{
    const size_t n = std::min(keys.size(), values.size());
    keys.resize(n);
    values.resize(n);
    axisPoints_ =
        std::make_shared<const AxisPoints>(AxisPoints{std::move(keys), std::move(values)});
    Changed();
}

void ChartSeries::ClearAxisPoints()
{
    axisPoints_.reset();
    Changed();
}

std::optional<QCPRange> ChartSeries::ValueRangeIn(const QCPRange& keys) const
{
    if (rangeCache_.revision == revision_ && rangeCache_.keys == keys)
        return rangeCache_.values;
    std::optional<QCPRange> values;
    if (axisPoints_) {
        const std::vector<float>& k = axisPoints_->keys;
        const auto lo = std::lower_bound(k.begin(), k.end(), keys.lower,
                                         [](float a, double b) { return double(a) < b; });
        const auto hi = std::upper_bound(lo, k.end(), keys.upper,
                                         [](double a, float b) { return a < double(b); });
        const size_t from = std::max<ptrdiff_t>(0, lo - k.begin() - 1);
        const size_t to = std::min(k.size(), size_t(hi - k.begin()) + 1);
        if (from < to) {
            const auto v = axisPoints_->values.begin();
            const auto [mn, mx] = std::minmax_element(v + ptrdiff_t(from), v + ptrdiff_t(to));
            values = QCPRange(*mn, *mx);
        }
    } else {
        bool found = false;
        const QCPRange r = plottable_->getValueRange(found, QCP::sdBoth, keys);
        if (found)
            values = r;
    }
    rangeCache_ = {revision_, keys, values};
    return values;
}

void ChartSeries::SetData(std::span<const double> x, std::span<const double> y)
{
    const size_t n = std::min(x.size(), y.size());
    if (auto* graph = qobject_cast<QCPGraph*>(plottable_)) {
        graph->setData(NewPoints<QCPGraphData>(x.first(n), y.first(n)));
        pointsShared_ = false;
    } else if (auto* bars = qobject_cast<QCPBars*>(plottable_)) {
        bars->setData(NewPoints<QCPBarsData>(x.first(n), y.first(n)));
    }
    Changed();
}

namespace
{

// The points of evenly spaced samples that charts hold, by where the samples
// were and how they were spaced. A chart given the same samples again (an
// analysis window drawing the record the time view shows) draws the same
// points rather than a copy of a day's samples; a chart that then changes
// its points changes a copy of its own (OwnGraphData).
struct HeldSamples {
    const float* at;
    size_t count;
    double x0, dx;
    QWeakPointer<QCPGraphDataContainer> points;
};

std::vector<HeldSamples>& SamplesHeld()
{
    static std::vector<HeldSamples> held;
    return held;
}

// The points are exactly those of the samples now: the samples' memory may
// have been filled again since.
bool PointsOf(const QCPGraphDataContainer& points, std::span<const float> y, double x0, double dx)
{
    if (size_t(points.size()) != y.size())
        return false;
    auto p = points.constBegin();
    for (size_t i = 0; i < y.size(); ++i, ++p) {
        const double v = double(y[i]);
        if (p->key != x0 + double(i) * dx ||
            !(p->value == v || (std::isnan(v) && std::isnan(p->value))))
            return false;
    }
    return true;
}

QSharedPointer<QCPGraphDataContainer> HeldPointsOf(std::span<const float> y, double x0, double dx)
{
    std::vector<HeldSamples>& held = SamplesHeld();
    std::erase_if(held, [](const HeldSamples& h) { return h.points.isNull(); });
    for (const HeldSamples& h : held)
        if (h.at == y.data() && h.count == y.size() && h.x0 == x0 && h.dx == dx)
            if (QSharedPointer<QCPGraphDataContainer> points = h.points.toStrongRef();
                points && PointsOf(*points, y, x0, dx))
                return points;
    return {};
}

} // namespace

void ChartSeries::SetSamples(std::span<const float> y, double x0, double dx)
{
    auto* graph = qobject_cast<QCPGraph*>(plottable_);
    if (graph && !y.empty()) {
        if (QSharedPointer<QCPGraphDataContainer> held = HeldPointsOf(y, x0, dx)) {
            if (held != graph->data())
                graph->setData(held);
        } else {
            // Points once handed out are never changed: new ones each time.
            auto points = QSharedPointer<QCPGraphDataContainer>::create();
            QVector<QCPGraphData> d(static_cast<qsizetype>(y.size()));
            for (size_t i = 0; i < y.size(); ++i)
                d[qsizetype(i)] = QCPGraphData(x0 + double(i) * dx, double(y[i]));
            points->set(d, true);
            graph->setData(points);
            SamplesHeld().push_back({y.data(), y.size(), x0, dx, points.toWeakRef()});
        }
        pointsShared_ = true;
    } else if (auto* g = OwnGraphData(false)) {
        g->clear();
    } else if (auto* b = BarsData()) {
        QVector<QCPBarsData> d(static_cast<qsizetype>(y.size()));
        for (size_t i = 0; i < y.size(); ++i)
            d[qsizetype(i)] = QCPBarsData(x0 + double(i) * dx, double(y[i]));
        b->set(d, true);
    }
    Changed();
}

void ChartSeries::AddXY(double x, double y)
{
    if (auto* g = OwnGraphData(true))
        g->add(QCPGraphData(x, y));
    else if (auto* b = BarsData())
        b->add(QCPBarsData(x, y));
    Changed();
}

void ChartSeries::SetErrors(std::span<const double> errors)
{
    if (!errorBars_)
        return;
    QVector<double> e(errors.begin(), errors.end());
    errorBars_->setData(e);
    Changed();
}

void ChartSeries::Clear()
{
    if (auto* g = OwnGraphData(false))
        g->clear();
    else if (auto* b = BarsData())
        b->clear();
    if (errorBars_)
        errorBars_->data()->clear();
    Changed();
}

int ChartSeries::Count() const
{
    if (auto* g = GraphData())
        return g->size();
    if (auto* b = BarsData())
        return b->size();
    return 0;
}

double ChartSeries::XValue(int i) const
{
    if (auto* g = GraphData())
        return g->at(i)->key;
    if (auto* b = BarsData())
        return b->at(i)->key;
    return 0;
}

double ChartSeries::YValue(int i) const
{
    if (auto* g = GraphData())
        return g->at(i)->value;
    if (auto* b = BarsData())
        return b->at(i)->value;
    return 0;
}

void ChartSeries::SetColor(const QColor& c)
{
    QPen pen = plottable_->pen();
    pen.setColor(c);
    plottable_->setPen(pen);
    if (kind_ == SeriesKind::Area || kind_ == SeriesKind::Bar) {
        QBrush brush = plottable_->brush();
        brush.setColor(c);
        plottable_->setBrush(brush);
    }
    if (auto* g = qobject_cast<QCPGraph*>(plottable_);
        g && g->scatterStyle().shape() != QCPScatterStyle::ssNone) {
        QCPScatterStyle s = g->scatterStyle();
        s.setPen(QPen(c));
        s.setBrush(c);
        g->setScatterStyle(s);
    }
    if (errorBars_)
        errorBars_->setPen(QPen(c, pen.widthF()));
}

QColor ChartSeries::Color() const
{
    return plottable_->pen().color();
}

void ChartSeries::SetPenWidth(int w)
{
    QPen pen = plottable_->pen();
    pen.setWidth(w);
    plottable_->setPen(pen);
    if (errorBars_) {
        QPen e = errorBars_->pen();
        e.setWidth(w);
        errorBars_->setPen(e);
    }
}

int ChartSeries::PenWidth() const
{
    return plottable_->pen().width();
}

void ChartSeries::SetBrushStyle(Qt::BrushStyle style)
{
    QBrush brush = plottable_->brush();
    brush.setStyle(style);
    if (brush.color() == Qt::black && Color() != Qt::black)
        brush.setColor(Color());
    plottable_->setBrush(brush);
}

void ChartSeries::SetBarWidth(double width)
{
    if (auto* b = qobject_cast<QCPBars*>(plottable_))
        b->setWidth(width);
}

void ChartSeries::SetPointSize(double pixels)
{
    if (auto* g = qobject_cast<QCPGraph*>(plottable_)) {
        QCPScatterStyle s = g->scatterStyle();
        s.setSize(pixels);
        g->setScatterStyle(s);
    }
}

void ChartSeries::SetVisible(bool visible)
{
    plottable_->setVisible(visible);
    if (errorBars_)
        errorBars_->setVisible(visible);
}

bool ChartSeries::Visible() const
{
    return plottable_->visible();
}

void ChartSeries::SetShowInLegend(bool show)
{
    if (show == inLegend_)
        return;
    inLegend_ = show;
    if (show)
        chart_.legend->addItem(new CheckLegendItem(chart_.legend, plottable_, &chart_));
    else if (auto* item = LegendItemOf(chart_.legend, plottable_))
        chart_.legend->removeItem(item);
}

ChartAxisId ChartSeries::ValueAxis() const
{
    return plottable_->valueAxis() == chart_.yAxis2 ? ChartAxisId::Right : ChartAxisId::Left;
}

// ---- Chart -------------------------------------------------------------------

Chart::Chart(QWidget* parent) : QCustomPlot(parent)
{
    // Redraws happen when asked for: drop the replot the base queued.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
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
    legendRow_->setColumnStretchFactors({1, 0.001, 1});
    legendRow_->setMargins(QMargins(0, 0, 0, 3)); // off the chart's bottom edge
    legend->setFillOrder(QCPLegend::foColumnsFirst);
    legend->setBorderPen(Qt::NoPen);
    legend->setIconSize(16, 10);
    legend->setColumnSpacing(14);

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
    linesLayer_->setMode(QCPLayer::lmBuffered);
    // Cursor and marker lines share the buffered top layer with the zoom rectangle.
    cursorLayer_ = layer(QStringLiteral("overlay"));
    cursorLayer_->setMode(QCPLayer::lmBuffered);
    new ChartLineLayer(this);
    new ChartOverlayLayer(this);

    connect(this, &QCustomPlot::afterReplot, this, [this] { ++fullRedraws_; });
    connect(this, &QCustomPlot::afterLayout, this, [this] {
        legendDrawn_ = legend->visible()
                           ? DrawnLegend{legend->outerRect(), legend->minimumOuterSizeHint()}
                           : DrawnLegend{};
    });
    connect(this, &QCustomPlot::legendClick, this,
            [this](QCPLegend*, QCPAbstractLegendItem* item, QMouseEvent*) {
                auto* check = dynamic_cast<CheckLegendItem*>(item);
                if (!check || !legendCheckBoxes_)
                    return;
                for (auto& s : series_)
                    if (s->Plottable() == check->plottable())
                        ToggleLegendCheckBox(*s);
            });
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

ChartSeries& Chart::AddSeries(SeriesKind kind, const QString& name, ChartAxisId valueAxis)
{
    QCPAxis* value = valueAxis == ChartAxisId::Right ? yAxis2 : yAxis;
    if (valueAxis == ChartAxisId::Right)
        yAxis2->setVisible(true);
    QCPAbstractPlottable* plottable = nullptr;
    QCPErrorBars* errorBars = nullptr;
    if (kind == SeriesKind::Bar) {
        auto* bars = new ChartBars(xAxis, value);
        bars->setWidthType(QCPBars::wtPlotCoords);
        bars->setWidth(1);
        bars->setBrush(QBrush(Qt::black, Qt::SolidPattern));
        plottable = bars;
    } else {
        auto* graph =
            kind == SeriesKind::Area ? new ChartArea(xAxis, value) : new QCPGraph(xAxis, value);
        graph->setAdaptiveSampling(true);
        graph->setAntialiased(kind == SeriesKind::Line);
        if (kind == SeriesKind::Area)
            graph->setBrush(QBrush(Qt::black, Qt::SolidPattern));
        if (kind == SeriesKind::Point || kind == SeriesKind::ErrorBar) {
            graph->setLineStyle(QCPGraph::lsNone);
            graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 5));
        }
        if (kind == SeriesKind::ErrorBar) {
            errorBars = new QCPErrorBars(xAxis, value);
            errorBars->setDataPlottable(graph);
            errorBars->setErrorType(QCPErrorBars::etValueError);
        }
        plottable = graph;
    }
    plottable->setName(name);
    plottable->setPen(QPen(Qt::black, 1));
    plottable->setLayer(seriesLayer_);
    if (errorBars)
        errorBars->setLayer(seriesLayer_);
    legend->addItem(new CheckLegendItem(legend, plottable, this));
    series_.push_back(std::make_unique<ChartSeries>(*this, kind, plottable, errorBars));
    SeriesChanged();
    return *series_.back();
}

ChartSeries* Chart::FindSeries(const QString& name)
{
    for (auto& s : series_)
        if (s->Name() == name)
            return s.get();
    return nullptr;
}

// ---- Axes

QCPAxis* Chart::Axis(ChartAxisId id) const
{
    switch (id) {
    case ChartAxisId::Left:
        return yAxis;
    case ChartAxisId::Right:
        return yAxis2;
    default:
        return xAxis;
    }
}

Chart::AxisState& Chart::State(ChartAxisId id)
{
    switch (id) {
    case ChartAxisId::Left:
        return left_;
    case ChartAxisId::Right:
        return right_;
    default:
        return bottom_;
    }
}

const Chart::AxisState& Chart::State(ChartAxisId id) const
{
    return const_cast<Chart*>(this)->State(id);
}

void Chart::SetAxisAutomatic(ChartAxisId axis, bool automatic, double increment)
{
    AxisState& s = State(axis);
    s.automatic = automatic;
    if (automatic)
        s.increment = increment > 0 && std::isfinite(increment) ? increment : 0;
    zoom_.reset();
}

void Chart::SetAxisLimits(ChartAxisId axis, double min, double max, double increment)
{
    AxisState& s = State(axis);
    s.automatic = false;
    s.min = min;
    s.max = max;
    s.increment = increment > 0 && std::isfinite(increment) ? increment : 0;
    zoom_.reset();
}

void Chart::SetAutomaticSpanFrom(ChartAxisId valueAxis, double key)
{
    State(valueAxis).spanFrom = key;
}

bool Chart::AxisAutomatic(ChartAxisId axis) const
{
    return State(axis).automatic;
}
double Chart::AxisMinimum(ChartAxisId axis) const
{
    return Axis(axis)->range().lower;
}
double Chart::AxisMaximum(ChartAxisId axis) const
{
    return Axis(axis)->range().upper;
}

double Chart::AxisIncrement(ChartAxisId axis) const
{
    return State(axis).increment;
}

void Chart::SetAxisLabelDecimals(ChartAxisId axis, int decimals)
{
    QCPAxis* a = Axis(axis);
    if (decimals < 0) {
        a->setNumberFormat(QStringLiteral("gbd"));
        a->setNumberPrecision(6);
    } else {
        a->setNumberFormat(QStringLiteral("f"));
        a->setNumberPrecision(decimals);
    }
}

void Chart::SetAxisTitle(ChartAxisId axis, const QString& title)
{
    Axis(axis)->setLabel(title);
}
QString Chart::AxisTitle(ChartAxisId axis) const
{
    return Axis(axis)->label();
}
void Chart::SetAxisVisible(ChartAxisId axis, bool visible)
{
    Axis(axis)->setVisible(visible);
}
bool Chart::AxisVisible(ChartAxisId axis) const
{
    return Axis(axis)->visible();
}

void Chart::SetAxisSizes(ChartAxisId axis, int labelsSize, int titleSize)
{
    if (axis == ChartAxisId::Bottom)
        return;
    AxisRoom& room = axis == ChartAxisId::Left ? leftRoom_ : rightRoom_;
    room.reserved = true;
    room.labels = labelsSize;
    room.title = titleSize;
    QCPAxisRect* r = axisRect();
    r->setAutoMargins(r->autoMargins() & ~(axis == ChartAxisId::Left ? QCP::msLeft : QCP::msRight));
    FitAxisRoom(axis);
}

void Chart::SetRoundTicks(ChartAxisId axis, TickFormat format)
{
    State(axis).roundTicks = format;
    ApplyTicker(axis);
}

int Chart::TickDecimals(ChartAxisId axis) const
{
    const QCPAxis* a = Axis(axis);
    if (const auto round = a->ticker().dynamicCast<RoundTicker>())
        return round->decimals;
    if (const auto fixed = a->ticker().dynamicCast<QCPAxisTickerFixed>())
        return std::min(StepDecimals(fixed->tickStep()), 6);
    return StepDecimals(RoundTickStep(a->range().size() / 5.0));
}

void Chart::AlignPlotWith(Chart& other)
{
    if (&other == this)
        return;
    aligned_.emplace_back(&other);
    other.aligned_.emplace_back(this);
}

bool Chart::ApplyRoom()
{
    int left = leftRoom_.reserved ? leftRoom_.margin : -1;
    int right = rightRoom_.reserved ? rightRoom_.margin : -1;
    for (const QPointer<Chart>& c : aligned_) {
        if (!c)
            continue;
        if (c->leftRoom_.reserved)
            left = std::max(left, c->leftRoom_.margin);
        if (c->rightRoom_.reserved)
            right = std::max(right, c->rightRoom_.margin);
    }
    QMargins m = axisRect()->margins();
    if (left >= 0 && leftRoom_.reserved)
        m.setLeft(left);
    if (right >= 0 && rightRoom_.reserved)
        m.setRight(right);
    if (m == axisRect()->margins())
        return false;
    axisRect()->setMargins(m);
    return true;
}

void Chart::AlignPlots()
{
    ApplyRoom();
    // A partner whose room changes with ours draws again.
    for (const QPointer<Chart>& c : aligned_)
        if (c && c->ApplyRoom() && c->width() > 0 && c->height() > 0 && !c->DrawLater())
            c->replot(rpQueuedRefresh);
}

int Chart::AxisLabelsWidth(ChartAxisId axis) const
{
    return axis == ChartAxisId::Left    ? leftRoom_.labelsWidth
           : axis == ChartAxisId::Right ? rightRoom_.labelsWidth
                                        : 0;
}

void Chart::FitAxisRoom(ChartAxisId id)
{
    AxisRoom& room = id == ChartAxisId::Left ? leftRoom_ : rightRoom_;
    if (id == ChartAxisId::Bottom || !room.reserved)
        return;
    // The tick labels of the axis' current range, as the axis will make them.
    const QCPAxis* a = Axis(id);
    room.labelsWidth = 0;
    if (a->visible() && a->tickLabels()) {
        QVector<double> ticks;
        QVector<QString> labels;
        const QString format = a->numberFormat();
        a->ticker()->generate(a->range(), locale(), format.isEmpty() ? QLatin1Char('g') : format[0],
                              a->numberPrecision(), ticks, nullptr, &labels);
        const QFontMetrics fm(a->tickLabelFont());
        for (const QString& label : labels)
            room.labelsWidth = std::max(
                room.labelsWidth, fm.boundingRect(0, 0, 0, 0, Qt::TextDontClip, label).width());
    }
    // Tick marks and paddings come on top of the reserved label and title room.
    constexpr int Extra = 25;
    int margin = std::max(room.labels, room.labelsWidth) + room.title + Extra;
    if (a->visible()) {
        // Never less than the axis itself takes: ticks, labels, title, paddings.
        int need =
            std::max({0, a->tickLengthOut(), a->subTickLengthOut()}) + a->padding() + a->offset();
        if (a->tickLabels())
            need += std::max(room.labels, room.labelsWidth) + a->tickLabelPadding();
        if (!a->label().isEmpty())
            need += QFontMetrics(a->labelFont())
                        .boundingRect(0, 0, 0, 0,
                                      Qt::TextDontClip | Qt::AlignHCenter | Qt::AlignVCenter,
                                      a->label())
                        .height() +
                    a->labelPadding();
        margin = std::max(margin, need);
    }
    room.margin = margin;
    ApplyRoom();
}

void Chart::SetGridVisible(ChartAxisId axis, bool visible)
{
    State(axis).grid = visible;
    ApplyEmptyNote();
}
bool Chart::GridVisible(ChartAxisId axis) const
{
    return State(axis).grid;
}

void Chart::SetEmptyNote(const QString& note, bool bottomToo)
{
    emptyNote_ = note;
    emptyBottom_ = bottomToo;
    ApplyEmptyNote();
}

void Chart::ApplyEmptyNote()
{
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
    font.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 1.2 : 11);
    return font;
}

QRect Chart::EmptyNoteRect() const
{
    if (emptyNote_.isEmpty())
        return {};
    return QFontMetrics(EmptyNoteFont())
        .boundingRect(axisRect()->rect(), Qt::AlignCenter, emptyNote_);
}

void Chart::DrawEmptyNote(QCPPainter* painter)
{
    if (emptyNote_.isEmpty())
        return;
    painter->save();
    painter->setFont(EmptyNoteFont());
    painter->setPen(axisTextColor_);
    painter->drawText(axisRect()->rect(), Qt::AlignCenter, emptyNote_);
    painter->restore();
}

void Chart::SetGridColor(const QColor& c)
{
    for (QCPAxis* a : {xAxis, yAxis, xAxis2, yAxis2}) {
        QPen pen = a->grid()->pen();
        pen.setColor(c);
        a->grid()->setPen(pen);
    }
}

void Chart::SetAxisTextColor(const QColor& c)
{
    axisTextColor_ = c;
    for (QCPAxis* a : {xAxis, yAxis, xAxis2, yAxis2}) {
        a->setTickLabelColor(c);
        a->setLabelColor(c);
    }
}

// ---- Title

void Chart::SetTitle(const QString& text, const QString& name)
{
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
    title_->setText(width <= 0 ? titleText_
                               : FitName(titleText_, titleName_, QFontMetricsF(title_->font()),
                                         width - Margins));
}

void Chart::SetTitleVisible(bool visible)
{
    if (!title_)
        SetTitle(QString());
    if (visible == bool(title_->layout()))
        return;
    if (visible) {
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
    if (!foot_) {
        foot_ = new QCPTextElement(this, text, font());
        foot_->setVisible(false);
    }
    foot_->setText(text);
    const bool visible = !text.isEmpty();
    if (visible == bool(foot_->layout()))
        return;
    if (visible) {
        const int row = plotLayout()->rowCount();
        plotLayout()->addElement(row, 0, foot_);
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
    const double w = std::max(1, size.width()), h = std::max(1, size.height());
    QGradientStops stops{{0.0, gradient_.start}, {1.0, gradient_.end}};
    QBrush brush;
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
    if (look.title)
        SetTitleColor(ColorFromSetting(*look.title));
    cursorColor_ = ColorFromSetting(look.cursor);
}

// ---- Legend

void Chart::SetLegendVisible(bool visible)
{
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
    std::vector<int> widths; // the grid's empty cells left out
    for (int i = 0; i < legend->itemCount(); ++i)
        if (QCPAbstractLegendItem* item = legend->item(i))
            widths.push_back(item->minimumOuterSizeHint().width());
    const int n = int(widths.size());
    if (n == 0)
        return;
    const QMargins m = legend->margins();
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
    while (columns > 1 && need(columns) > width - 4)
        --columns;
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
    if (auto* item = LegendItemOf(legend, s.Plottable()); item && legend->visible())
        return item->outerRect();
    return {};
}

// ---- Paging

void Chart::SetPointsPerPage(int points)
{
    pointsPerPage_ = std::max(0, points);
    page_ = 1;
}

int Chart::PageCount() const
{
    if (pointsPerPage_ <= 0 || series_.empty())
        return 1;
    const int n = series_.front()->Count();
    return std::max(1, (n + pointsPerPage_ - 1) / pointsPerPage_);
}

void Chart::SetPage(int page)
{
    page_ = std::clamp(page, 1, PageCount());
}

// ---- Zoom

void Chart::ZoomToPixelRect(const QRect& rect)
{
    // The corners as given: normalising a QRect would move them by a pixel.
    const QRect& r = rect;
    ZoomState z;
    z.bottom = Ordered(xAxis->pixelToCoord(r.left()), xAxis->pixelToCoord(r.right()));
    z.left = Ordered(yAxis->pixelToCoord(r.bottom()), yAxis->pixelToCoord(r.top()));
    z.right = Ordered(yAxis2->pixelToCoord(r.bottom()), yAxis2->pixelToCoord(r.top()));
    zoom_ = z;
}

void Chart::UndoZoom()
{
    zoom_.reset();
}

void Chart::SetMouseZoomPan(bool on)
{
    mouseZoomPan_ = on;
    setSelectionRectMode(on ? QCP::srmZoom : QCP::srmNone);
}

void Chart::processRectZoom(QRect rect, QMouseEvent*)
{
    // Dragging toward the upper left undoes the zoom; a real rectangle zooms.
    if (rect.width() < 0 || rect.height() < 0)
        UndoZoom();
    else if (rect.width() > 2 && rect.height() > 2)
        ZoomToPixelRect(rect);
    else
        return;
    RequestRedraw();
}

void Chart::mousePressEvent(QMouseEvent* event)
{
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
        if (!zoom_)
            zoom_ = ZoomState{xAxis->range(), yAxis->range(), yAxis2->range()};
        auto shift = [](QCPAxis* a, QCPRange r, double dPixel) {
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
    if (panning_) {
        panning_ = false;
        emit mouseRelease(event);
        return;
    }
    QCustomPlot::mouseReleaseEvent(event);
}

// ---- Geometry

QRect Chart::PlotRect() const
{
    return axisRect()->rect();
}

double Chart::PixelToValue(ChartAxisId axis, double pixel) const
{
    return Axis(axis)->pixelToCoord(pixel);
}

double Chart::ValueToPixel(ChartAxisId axis, double value) const
{
    return Axis(axis)->coordToPixel(value);
}

// ---- Drawing

void Chart::ApplyTicker(ChartAxisId id)
{
    const AxisState& s = State(id);
    QCPAxis* a = Axis(id);
    // An automatic axis keeps an increment only when it was given one.
    const bool fixed =
        s.increment > 0 && !zoom_ && !(id == ChartAxisId::Bottom && pointsPerPage_ > 0);
    if (s.roundTicks) {
        auto round = a->ticker().dynamicCast<RoundTicker>();
        if (!round) {
            round = QSharedPointer<RoundTicker>::create();
            a->setTicker(round);
        }
        round->increment = fixed ? s.increment : 0;
        round->format = *s.roundTicks;
        return;
    }
    auto current = a->ticker().dynamicCast<QCPAxisTickerFixed>();
    if (fixed) {
        if (!current) {
            current = QSharedPointer<QCPAxisTickerFixed>::create();
            current->setScaleStrategy(QCPAxisTickerFixed::ssNone);
            a->setTicker(current);
        }
        current->setTickStep(s.increment);
    } else if (current) {
        a->setTicker(QSharedPointer<QCPAxisTicker>::create());
    }
}

void Chart::ApplyAxes()
{
    // Time axis: the page, the zoom, the data or the manual limits.
    QCPRange keys = xAxis->range();
    const ChartSeries* first = series_.empty() ? nullptr : series_.front().get();
    if (pointsPerPage_ > 0 && first && first->Count() > 0) {
        const int n = first->Count();
        page_ = std::clamp(page_, 1, PageCount());
        const int from = (page_ - 1) * pointsPerPage_;
        const int to = from + pointsPerPage_ - 1;
        const double x0 = first->XValue(from);
        const double dx = n > 1 ? (first->XValue(n - 1) - first->XValue(0)) / (n - 1) : 1.0;
        // The last page keeps a full page's scale.
        const double x1 = to < n ? first->XValue(to) : x0 + (pointsPerPage_ - 1) * dx;
        keys = Widened(QCPRange(x0, x1));
    } else if (zoom_) {
        keys = zoom_->bottom;
    } else if (bottom_.automatic) {
        bool any = false;
        QCPRange all;
        for (auto& s : series_) {
            if (!s->Visible() || s->Count() == 0)
                continue;
            bool found = false;
            const QCPRange r = s->Plottable()->getKeyRange(found);
            if (!found)
                continue;
            all = any ? QCPRange(std::min(all.lower, r.lower), std::max(all.upper, r.upper)) : r;
            any = true;
        }
        if (any)
            keys = Widened(all);
    } else {
        keys = Widened(Ordered(bottom_.min, bottom_.max));
    }
    xAxis->setRange(keys);
    ApplyTicker(ChartAxisId::Bottom);

    // Value axes: automatic ones span the visible series over the shown keys.
    for (ChartAxisId id : {ChartAxisId::Left, ChartAxisId::Right}) {
        const AxisState& st = State(id);
        QCPAxis* a = Axis(id);
        QCPRange r = a->range();
        if (zoom_ && pointsPerPage_ == 0) {
            r = id == ChartAxisId::Left ? zoom_->left : zoom_->right;
        } else if (st.automatic) {
            QCPRange spanned = keys;
            if (st.spanFrom > keys.lower && st.spanFrom < keys.upper)
                spanned.lower = st.spanFrom;
            bool any = false;
            QCPRange all;
            for (auto& s : series_) {
                if (!s->Visible() || s->Count() == 0 || s->Plottable()->valueAxis() != a)
                    continue;
                const std::optional<QCPRange> v = s->ValueRangeIn(spanned);
                if (!v)
                    continue;
                all = any ? QCPRange(std::min(all.lower, v->lower), std::max(all.upper, v->upper))
                          : *v;
                any = true;
            }
            if (any) {
                const auto [lo, hi] = AutomaticValueSpan(all.lower, all.upper);
                r = Widened(QCPRange(lo, hi));
            }
        } else {
            r = Widened(Ordered(st.min, st.max));
        }
        a->setRange(r);
        ApplyTicker(id);
    }
}

void Chart::FitAxes()
{
    ApplyAxes();
    FitLegend(width());
    FitAxisRoom(ChartAxisId::Left);
    FitAxisRoom(ChartAxisId::Right);
    AlignPlots();
}

void Chart::Redraw()
{
    overlayLines_.clear(); // a redraw removes the transient lines
    FitAxes();
    UpdateBackground(size());
    if (DrawLater())
        return;
    if (width() > 0 && height() > 0) // a chart of no size (the logo) is only ever rendered
        replot(rpQueuedRefresh);
}

bool Chart::DrawLater()
{
    if (!drawWhenShown_ || isVisible())
        return false;
    drawPending_ = true;
    return true;
}

void Chart::showEvent(QShowEvent* event)
{
    QCustomPlot::showEvent(event);
    if (std::exchange(drawPending_, false) && width() > 0 && height() > 0)
        replot(rpQueuedRefresh);
}

void Chart::RequestRedraw()
{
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
    if (width() > 0 && height() > 0)
        layer->replot();
}

void Chart::SetVerticalLines(int group, std::vector<double> values, const QColor& colour, int width,
                             bool clipToPlot, Qt::PenStyle style, bool thinWhenDense)
{
    LineGroup& g = lineGroups_[group];
    g = LineGroup{std::move(values), colour, width, clipToPlot, style, thinWhenDense};
    RepaintLayer(linesLayer_);
}

int Chart::DrawnVerticalLines(int group) const
{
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
    MarkGroup& g = markGroups_[group];
    g.marks = std::move(marks);
    g.back = labelBack;
    RepaintLayer(linesLayer_);
}

void Chart::SetMarksVisible(int group, bool visible)
{
    markGroups_[group].visible = visible;
    RepaintLayer(linesLayer_);
}

void Chart::ClearMarks(int group)
{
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
            if (!std::isfinite(m.x) || !std::isfinite(m.top))
                continue;
            const double x = xAxis->coordToPixel(m.x);
            if (x < plot.left() || x > plot.right())
                continue;
            const double base = yAxis->coordToPixel(std::max(0.0, yAxis->range().lower));
            const double top = yAxis->coordToPixel(m.top);
            painter->setPen(QPen(m.colour, 2, Qt::SolidLine, Qt::FlatCap));
            painter->drawLine(QLineF(x, base, x, top));
            const double w = fm.horizontalAdvance(m.label) + 6, h = fm.height() + 2;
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
    linesLayer_->setMode(verticalLines ? QCPLayer::lmBuffered : QCPLayer::lmLogical);
    cursorLayer_->setMode(overlay ? QCPLayer::lmBuffered : QCPLayer::lmLogical);
}

void Chart::SetOverlayLine(int id, int pixelX, const QColor& colour, int width, Qt::PenStyle style)
{
    overlayLines_[id] = OverlayLine{pixelX, colour, width, style};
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

void Chart::resizeEvent(QResizeEvent* event)
{
    if (event->size() != event->oldSize())
        overlayLines_.clear(); // their pixels no longer match the plot
    UpdateBackground(event->size());
    FitLegend(event->size().width());
    FitTitle(event->size().width());
    if (event->size().isEmpty() || DrawLater()) {
        setViewport(rect());
        return;
    }
    QCustomPlot::resizeEvent(event);
}

// ---- Output

QImage Chart::ToImage()
{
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
    const QImage image = ToImage();
    if (image.isNull())
        return fail(QStringLiteral("The chart has no size."));
    // Encoded first, then written as every file of the program is.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return fail(QStringLiteral("The image could not be written."));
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
    const int w = std::max(1, int(std::lround(target.width())));
    const int h = std::max(1, int(std::lround(target.height())));
    QPicture picture;
    DrawnLegend rendered;
    {
        QCPPainter p(&picture);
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
        rendered = legendDrawn_;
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
    painter.scale(target.width() / w, target.height() / h);
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

} // namespace qen::platform

namespace qen::platform
{
QColor ColorFromSetting(uint32_t color)
{
    const Rgb c = ColorToRgb(color);
    return QColor(c.r, c.g, c.b);
}
} // namespace qen::platform

// ---- Copies --------------------------------------------------------------------

namespace qen::platform
{

void ChartSeries::Assign(const ChartSeries& source)
{
    const QCPAbstractPlottable* from = source.plottable_;
    plottable_->setPen(from->pen());
    plottable_->setBrush(from->brush());
    plottable_->setAntialiased(from->antialiased());
    plottable_->setAntialiasedFill(from->antialiasedFill());
    if (auto* g = qobject_cast<QCPGraph*>(plottable_)) {
        if (const auto* sg = qobject_cast<const QCPGraph*>(from)) {
            g->setLineStyle(sg->lineStyle());
            g->setScatterStyle(sg->scatterStyle());
            g->setAdaptiveSampling(sg->adaptiveSampling());
            g->setData(QSharedPointer<QCPGraphDataContainer>::create(*sg->data()));
            pointsShared_ = false;
        }
    } else if (auto* b = qobject_cast<QCPBars*>(plottable_)) {
        if (const auto* sb = qobject_cast<const QCPBars*>(from)) {
            b->setWidth(sb->width());
            b->setWidthType(sb->widthType());
            b->setData(QSharedPointer<QCPBarsDataContainer>::create(*sb->data()));
        }
    }
    if (errorBars_ && source.errorBars_) {
        errorBars_->setPen(source.errorBars_->pen());
        errorBars_->setWhiskerWidth(source.errorBars_->whiskerWidth());
        errorBars_->setData(
            QSharedPointer<QCPErrorBarsDataContainer>::create(*source.errorBars_->data()));
    }
    axisPoints_ = source.axisPoints_;
    SetTitle(source.Title());
    SetVisible(source.Visible());
    SetShowInLegend(source.ShowInLegend());
    Changed();
}

void Chart::AssignSettings(const Chart& source)
{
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
        a->setRange(s->range());
    }
    axisTextColor_ = source.axisTextColor_;
    cursorColor_ = source.cursorColor_;
    axisRect()->setAutoMargins(source.axisRect()->autoMargins());
    axisRect()->setMargins(source.axisRect()->margins());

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
        SetFoot(QString());
    }

    panelColor_ = source.panelColor_;
    gradient_ = source.gradient_;
    backWallTransparent_ = source.backWallTransparent_;
    SetBackWallColor(source.backWallColor_);
    UpdateBackground(size());

    SetLegendVisible(source.LegendVisible());
    legend->setBrush(source.legend->brush());
    legend->setFont(source.legend->font());
    legend->setTextColor(source.legend->textColor());
    legendCheckBoxes_ = source.legendCheckBoxes_;

    pointsPerPage_ = source.pointsPerPage_;
    page_ = source.page_;
    zoom_ = source.zoom_;
    lineGroups_ = source.lineGroups_;
    markGroups_ = source.markGroups_;
    emptyNote_ = source.emptyNote_;
    emptyBottom_ = source.emptyBottom_;
    ApplyEmptyNote();
    for (ChartAxisId id : {ChartAxisId::Left, ChartAxisId::Right, ChartAxisId::Bottom})
        ApplyTicker(id);
    SeriesChanged();
}

void CloneSeriesToChart(Chart& target, const Chart& source)
{
    for (int i = 0; i < source.SeriesCount(); ++i) {
        const ChartSeries& from = source.Series(i);
        ChartSeries& copy =
            target.AddSeries(from.Kind(), from.Name() + QStringLiteral("copy"), from.ValueAxis());
        copy.Assign(from);
    }
}

} // namespace qen::platform
