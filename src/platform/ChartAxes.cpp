// A chart's axes and scales: automatic and manual limits, round ticks,
// the room beside the value axes lined up between stacked charts, paging,
// zoom and the mapping between pixels and values.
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

// Decimals that show every multiple of step exactly.
int StepDecimals(double step)
{
    // Tries 0 to 9 decimals and takes the first at which the scaled step is an integer within a
    // relative tolerance. For a step of 0.25, 0.25 and 2.5 fail and 25 passes, so the result is 2.
    // A step that never scales to an integer, such as a third, gives 10.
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
    // A positive increment is still passed through RoundTickStep. For example, 3 yields ticks
    // every 2.
    double increment = 0; // 0: a fifth of the shown span
    TickFormat format = TickFormat::Whole;
    // Set by getTickStep. Both getTickLabel and Chart::TickDecimals read it, so labels use the
    // decimals of the step computed last.
    int decimals = 0; // of the last ticks made

  protected:
    // Records the step and its decimals as a side effect. getTickLabel depends on step_ and
    // decimals having been set here for the same range.
    double getTickStep(const QCPRange& range) override
    {
        const double step = RoundTickStep(increment > 0 ? increment : range.size() / 5.0);
        step_ = step;
        decimals = StepDecimals(step);
        return step;
    }
    // Four sub ticks split each step into five parts.
    int getSubTickCount(double) override { return 4; }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override
    {
        // The tolerance scales with the step. With a step of 0.1, a tick at -1e-17 becomes 0.
        if (std::fabs(tick) < step_ * 1e-6) // no "-0" from rounding
            tick = 0;
        std::string text = FormatFixed(tick, decimals);
        if (format == TickFormat::Grouped) {
            // Commas go in every three digits left of the decimal point, stopping before the sign.
            // "-12345.67" gives "-12,345.67", and "1234567" gives "1,234,567" in two insertions.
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
    // The zero-snapping threshold in getTickLabel. It stays 1 until the first step is computed.
    double step_ = 1;
};

// Lets manual limits be entered in either order. Also handles pixel corners whose values run
// opposite to the screen on upward axes.
QCPRange Ordered(double a, double b)
{
    return a <= b ? QCPRange(a, b) : QCPRange(b, a);
}

// A flat range such as 5..5 becomes 4..6. An inverted range also becomes lower±1.
QCPRange Widened(QCPRange r)
{
    if (!(r.upper > r.lower)) // a flat series still gets a visible axis span
        return {r.lower - 1, r.lower + 1};
    return r;
}

} // namespace

// Scales rough into [1, 10) by its power of ten and picks the multiple nearest on a log scale. For
// rough 30: power is 10, f is 3, and 2.5 is nearest, giving 25. Zero, negative, NaN and infinite
// input give 1.
double RoundTickStep(double rough)
{
    if (!(rough > 0) || !std::isfinite(rough))
        return 1;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    const double f = rough / power;
    double best = 1;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        // With this rule, rough 3 gives 2 while rough 30 gives 25.
        if (m == 2.5 && power < 10) // 2.5, 0.25 ... would need a decimal more
            continue;
        // The comparison is strict, so on a tie the smaller multiple tried first is kept.
        if (std::fabs(std::log(m / f)) < std::fabs(std::log(best / f)))
            best = m;
    }
    return best * power;
}

// Pads the data by 4% of its span on each side, but never below zero when the data are
// non-negative. lo 10, hi 110 gives 6..114, while lo 2, hi 102 gives 0..106. Flat data get no
// padding here; ApplyAxes widens them afterwards.
std::pair<double, double> AutomaticValueSpan(double lo, double hi)
{
    constexpr double Margin = 0.04; // of the data's span, each side
    const double m = hi > lo ? (hi - lo) * Margin : 0;
    return {lo >= 0 ? std::max(0.0, lo - m) : lo - m, hi + m};
}

// ---- Axes

QCPAxis* Chart::Axis(ChartAxisId id) const
{
    // Any id other than Left and Right maps to the bottom xAxis. xAxis2 is never returned.
    switch (id) {
    case ChartAxisId::Left:
        return yAxis;
    case ChartAxisId::Right:
        return yAxis2;
    default:
        return xAxis;
    }
}

// Same mapping as Axis: any id other than Left and Right selects the bottom state.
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

// Reuses the non-const overload. It only returns a reference, so nothing is modified.
const Chart::AxisState& Chart::State(ChartAxisId id) const
{
    return const_cast<Chart*>(this)->State(id);
}

// Turning automatic off leaves the stored limits and increment as they were. Resetting zoom_ makes
// the next ApplyAxes use the new setting. Nothing is redrawn here.
void Chart::SetAxisAutomatic(ChartAxisId axis, bool automatic, double increment)
{
    AxisState& s = State(axis);
    s.automatic = automatic;
    if (automatic)
        s.increment = increment > 0 && std::isfinite(increment) ? increment : 0;
    zoom_.reset();
}

// The limits are stored unchecked. ApplyAxes orders and widens them when applying.
void Chart::SetAxisLimits(ChartAxisId axis, double min, double max, double increment)
{
    AxisState& s = State(axis);
    s.automatic = false;
    s.min = min;
    s.max = max;
    s.increment = increment > 0 && std::isfinite(increment) ? increment : 0;
    zoom_.reset();
}

// ApplyAxes uses this key only when it lies strictly inside the shown key range. The automatic
// value range then ignores data before it.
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
    // This is the axis range as last applied, whether from a page, a zoom, the data or the limits,
    // not the stored minimum.
    return Axis(axis)->range().lower;
}
double Chart::AxisMaximum(ChartAxisId axis) const
{
    return Axis(axis)->range().upper;
}

double Chart::AxisIncrement(ChartAxisId axis) const
{
    // The stored increment; 0 means the axis chooses its own step.
    return State(axis).increment;
}

void Chart::SetAxisLabelDecimals(ChartAxisId axis, int decimals)
{
    QCPAxis* a = Axis(axis);
    // Negative decimals select QCustomPlot's general format with 6 significant digits. Other
    // tickers use these settings; RoundTicker ignores them because its getTickLabel ignores the
    // format arguments.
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
    // Only the value axes can reserve room.
    if (axis == ChartAxisId::Bottom)
        return;
    AxisRoom& room = axis == ChartAxisId::Left ? leftRoom_ : rightRoom_;
    room.reserved = true;
    room.labels = labelsSize;
    room.title = titleSize;
    QCPAxisRect* r = axisRect();
    // Clears automatic margins on that side, so the margin FitAxisRoom computes is not overridden
    // by the layout.
    r->setAutoMargins(r->autoMargins() & ~(axis == ChartAxisId::Left ? QCP::msLeft : QCP::msRight));
    FitAxisRoom(axis);
}

void Chart::SetRoundTicks(ChartAxisId axis, TickFormat format)
{
    State(axis).roundTicks = format;
    // Takes effect immediately on the ticker; the ranges are unchanged until the next ApplyAxes.
    ApplyTicker(axis);
}

int Chart::TickDecimals(ChartAxisId axis) const
{
    const QCPAxis* a = Axis(axis);
    // RoundTicker reports the decimals of its last generated ticks. A fixed ticker's decimals are
    // capped at 6. Otherwise the step is estimated from a fifth of the range: 0..1 gives a step of
    // 0.2 and 1 decimal.
    if (const auto round = a->ticker().dynamicCast<RoundTicker>())
        return round->decimals;
    if (const auto fixed = a->ticker().dynamicCast<QCPAxisTickerFixed>())
        return std::min(StepDecimals(fixed->tickStep()), 6);
    return StepDecimals(RoundTickStep(a->range().size() / 5.0));
}

void Chart::AlignPlotWith(Chart& other)
{
    // Links both charts to each other. Linking twice adds a duplicate entry, which is harmless
    // because ApplyRoom takes a maximum. QPointer lets a deleted partner be skipped.
    if (&other == this)
        return;
    aligned_.emplace_back(&other);
    other.aligned_.emplace_back(this);
}

bool Chart::ApplyRoom()
{
    // -1 marks a side this chart has not reserved. Each reserved side becomes the widest margin
    // reserved by this chart or any partner: a left margin of 60 here and 80 in a partner gives
    // both 80. Returns whether the margins changed.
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
    // Partners are replotted only when their own margins changed, they have a size, and their
    // drawing is not deferred while hidden.
    ApplyRoom();
    // A partner whose room changes with ours draws again.
    for (const QPointer<Chart>& c : aligned_)
        if (c && c->ApplyRoom() && c->width() > 0 && c->height() > 0 && !c->DrawLater())
            c->replot(rpQueuedRefresh);
}

int Chart::AxisLabelsWidth(ChartAxisId axis) const
{
    // The widest tick label measured by the last FitAxisRoom. It is 0 for the bottom axis and
    // before any measurement.
    return axis == ChartAxisId::Left    ? leftRoom_.labelsWidth
           : axis == ChartAxisId::Right ? rightRoom_.labelsWidth
                                        : 0;
}

void Chart::FitAxisRoom(ChartAxisId id)
{
    AxisRoom& room = id == ChartAxisId::Left ? leftRoom_ : rightRoom_;
    // Must run after ApplyAxes, because the labels are generated from the axis' current range and
    // ticker.
    if (id == ChartAxisId::Bottom || !room.reserved)
        return;
    // The tick labels of the axis' current range, as the axis will make them.
    const QCPAxis* a = Axis(id);
    room.labelsWidth = 0;
    if (a->visible() && a->tickLabels()) {
        QVector<double> ticks;
        QVector<QString> labels;
        const QString format = a->numberFormat();
        // The first character of the number format is passed as the format character; an empty
        // format falls back to 'g'.
        a->ticker()->generate(a->range(), locale(), format.isEmpty() ? QLatin1Char('g') : format[0],
                              a->numberPrecision(), ticks, nullptr, &labels);
        const QFontMetrics fm(a->tickLabelFont());
        for (const QString& label : labels)
            room.labelsWidth = std::max(
                room.labelsWidth, fm.boundingRect(0, 0, 0, 0, Qt::TextDontClip, label).width());
    }
    // Tick marks and paddings come on top of the reserved label and title room.
    constexpr int Extra = 25;
    // Reserved labels of 40, measured labels of 52 and a title of 20 give 52 + 20 + 25 = 97.
    int margin = std::max(room.labels, room.labelsWidth) + room.title + Extra;
    // A hidden axis keeps the formula result alone.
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
    // This chart's own margin. ApplyRoom then widens it to the largest among the aligned partners.
    room.margin = margin;
    ApplyRoom();
}

void Chart::SetGridVisible(ChartAxisId axis, bool visible)
{
    // ApplyEmptyNote combines this flag with the empty note, so a blanked axis keeps its grid
    // hidden.
    State(axis).grid = visible;
    ApplyEmptyNote();
}
bool Chart::GridVisible(ChartAxisId axis) const
{
    return State(axis).grid;
}

void Chart::SetGridColor(const QColor& c)
{
    // Includes the secondary axes, so a later use of xAxis2 matches the others.
    for (QCPAxis* a : {xAxis, yAxis, xAxis2, yAxis2}) {
        QPen pen = a->grid()->pen();
        pen.setColor(c);
        a->grid()->setPen(pen);
    }
}

void Chart::SetAxisTextColor(const QColor& c)
{
    // Kept for the empty note, which is drawn in this colour.
    axisTextColor_ = c;
    for (QCPAxis* a : {xAxis, yAxis, xAxis2, yAxis2}) {
        a->setTickLabelColor(c);
        a->setLabelColor(c);
    }
}

// ---- Paging

void Chart::SetPointsPerPage(int points)
{
    // A negative count becomes 0, which turns paging off. The page goes back to the first.
    pointsPerPage_ = std::max(0, points);
    page_ = 1;
}

int Chart::PageCount() const
{
    // Counted from the first series only. 25 points at 10 per page gives ceil(25/10) = 3 pages,
    // and no points still gives 1 page.
    if (pointsPerPage_ <= 0 || series_.empty())
        return 1;
    const int n = series_.front()->Count();
    return std::max(1, (n + pointsPerPage_ - 1) / pointsPerPage_);
}

void Chart::SetPage(int page)
{
    // PageCount is at least 1, so the clamp range is never empty.
    page_ = std::clamp(page, 1, PageCount());
}

// ---- Zoom

void Chart::ZoomToPixelRect(const QRect& rect)
{
    // The corners as given: normalising a QRect would move them by a pixel.
    const QRect& r = rect;
    // Converts the corners with the current mappings of all three axes. The pixel bottom is the
    // smaller value on an upward axis, which Ordered handles. The stored zoom takes effect at the
    // next ApplyAxes.
    ZoomState z;
    z.bottom = Ordered(xAxis->pixelToCoord(r.left()), xAxis->pixelToCoord(r.right()));
    z.left = Ordered(yAxis->pixelToCoord(r.bottom()), yAxis->pixelToCoord(r.top()));
    z.right = Ordered(yAxis2->pixelToCoord(r.bottom()), yAxis2->pixelToCoord(r.top()));
    zoom_ = z;
}

void Chart::UndoZoom()
{
    // The ranges return to the page, data or limits at the next ApplyAxes.
    zoom_.reset();
}

void Chart::SetMouseZoomPan(bool on)
{
    mouseZoomPan_ = on;
    // Only the rectangle zoom mode is switched here.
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
    // Only reached after a zoom or an undo. A drag of 2 pixels or less returns without redrawing.
    RequestRedraw();
}

// ---- Geometry

QRect Chart::PlotRect() const
{
    // The plot area in widget pixels as last laid out.
    return axisRect()->rect();
}

double Chart::PixelToValue(ChartAxisId axis, double pixel) const
{
    // Uses the axis' current range and plot rectangle. Render restores the on-screen layout
    // afterwards, so this mapping stays valid.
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
        // An existing RoundTicker is reused, with only its increment and format updated.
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
            // ssNone keeps the given step exactly, rather than letting the ticker rescale it.
            current->setScaleStrategy(QCPAxisTickerFixed::ssNone);
            a->setTicker(current);
        }
        current->setTickStep(s.increment);
    } else if (current) {
        // A fixed ticker that is no longer wanted is swapped for the default ticker.
        a->setTicker(QSharedPointer<QCPAxisTicker>::create());
    }
}

void Chart::ApplyAxes()
{
    // Time axis: the page, the zoom, the data or the manual limits.
    QCPRange keys = xAxis->range();
    // The key range is chosen in priority order: page, then zoom, then automatic data, then manual
    // limits.
    const ChartSeries* first = series_.empty() ? nullptr : series_.front().get();
    if (pointsPerPage_ > 0 && first && first->Count() > 0) {
        const int n = first->Count();
        // Clamped again, because the data may have shrunk since SetPage.
        page_ = std::clamp(page_, 1, PageCount());
        // At 10 per page, page 3 covers the points from index 20 to index 29.
        const int from = (page_ - 1) * pointsPerPage_;
        const int to = from + pointsPerPage_ - 1;
        const double x0 = first->XValue(from);
        // dx is the average key spacing. With 25 points at keys 0..24, dx is 1, and page 3 ends at
        // 20 + 9 = 29 even though index 29 does not exist.
        const double dx = n > 1 ? (first->XValue(n - 1) - first->XValue(0)) / (n - 1) : 1.0;
        // The last page keeps a full page's scale.
        const double x1 = to < n ? first->XValue(to) : x0 + (pointsPerPage_ - 1) * dx;
        keys = Widened(QCPRange(x0, x1));
    } else if (zoom_) {
        keys = zoom_->bottom;
    } else if (bottom_.automatic) {
        // The union of the key ranges of visible, non-empty series. If none has keys, the axis
        // keeps its previous range.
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
    // Called after the range is set, so the choice of fixed or round ticks sees the current zoom
    // and paging.
    ApplyTicker(ChartAxisId::Bottom);

    // Value axes: automatic ones span the visible series over the shown keys.
    for (ChartAxisId id : {ChartAxisId::Left, ChartAxisId::Right}) {
        const AxisState& st = State(id);
        QCPAxis* a = Axis(id);
        QCPRange r = a->range();
        // While paging, the zoom is ignored for the value axes as it is for the keys.
        if (zoom_ && pointsPerPage_ == 0) {
            r = id == ChartAxisId::Left ? zoom_->left : zoom_->right;
        } else if (st.automatic) {
            QCPRange spanned = keys;
            // A spanFrom key inside the shown keys drops the earlier data from the value span.
            if (st.spanFrom > keys.lower && st.spanFrom < keys.upper)
                spanned.lower = st.spanFrom;
            bool any = false;
            QCPRange all;
            for (auto& s : series_) {
                // Only series drawn against this value axis count toward its span.
                if (!s->Visible() || s->Count() == 0 || s->Plottable()->valueAxis() != a)
                    continue;
                const std::optional<QCPRange> v = s->ValueRangeIn(spanned);
                if (!v)
                    continue;
                all = any ? QCPRange(std::min(all.lower, v->lower), std::max(all.upper, v->upper))
                          : *v;
                any = true;
            }
            // If no series has values in the span, the axis keeps its previous range.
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
    // The order matters here. Ranges and tickers come first, then the legend's wrapping for the
    // current width. The axis room is measured from the new ticks, and the partners are aligned to
    // it last.
    ApplyAxes();
    FitLegend(width());
    FitAxisRoom(ChartAxisId::Left);
    FitAxisRoom(ChartAxisId::Right);
    AlignPlots();
}

} // namespace qen::platform
