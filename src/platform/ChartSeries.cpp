// A chart's series: the plottables of each kind (bars and areas drawn a
// pixel column at a time), their points, shared between charts given the
// same samples, and their look; copies of them for reports.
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

namespace
{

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
        chart_.AddLegendItem(plottable_);
    else
        chart_.RemoveLegendItem(plottable_);
}

ChartAxisId ChartSeries::ValueAxis() const
{
    return plottable_->valueAxis() == chart_.yAxis2 ? ChartAxisId::Right : ChartAxisId::Left;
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
    AddLegendItem(plottable);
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
