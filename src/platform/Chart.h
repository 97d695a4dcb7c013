#pragma once
// The chart component every window draws with: series of several kinds on
// left/right/bottom axes, grid, panel and plot colours with a gradient
// background, a legend whose check boxes hide series, paging, zoom to a
// pixel rectangle, pixel <-> value mapping, vertical lines kept after every
// redraw, cursor and marker lines on an overlay that repaints without a
// full redraw, bitmap and clipboard export, and drawing into a report page.
//
// A full redraw happens only through Redraw() (and Qt's own resize of the
// widget); owners that keep state "per redraw" call Redraw() themselves and
// run their step after it. RedrawRequested() tells the owner that the user
// changed the chart (legend check box, mouse zoom) and a redraw is due.
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <QPointer>
#include <qcustomplot.h>

#include "base/ChartLook.h"

namespace qen::platform
{

enum class ChartAxisId { Left, Right, Bottom };

enum class SeriesKind {
    Line,     // antialiased line
    FastLine, // plain line for long series (adaptive sampling)
    Area,     // line filled down to the zero line
    Bar,
    Point,    // markers only
    ErrorBar, // markers with vertical error bars
};

// Index list of the gradient directions the display profiles store.
enum class GradientDirection {
    TopBottom = 0,
    BottomTop,
    LeftRight,
    RightLeft,
    FromCenter,
    FromTopLeft,
    FromBottomLeft,
};

struct ChartGradient {
    bool visible = false;
    QColor start, end;
    int direction = 0; // GradientDirection index; other values draw top-bottom
};

class Chart;

// The note of a chart of a series the recording has no readings of.
inline constexpr char NoReadingsNote[] = "no readings";

// How the tick labels of an axis read.
enum class TickFormat {
    General, // up to six significant digits
    Whole,   // "###0": whole numbers (decimals only where the tick step needs them)
    Grouped, // "#,##0": the same, thousands grouped by ","
};

// A vertical mark from the bottom of the value axis up to `top`, with its
// label above it. The labels of a chart's marks never overlap: a label that
// would cover another moves down along its mark, and all stay inside the
// plot rectangle.
struct ChartMark {
    double x = 0, top = 0;
    QString label;
    QColor colour;
};

// One series of a chart. The chart owns it; the handle stays valid for the
// chart's life.
class ChartSeries
{
  public:
    ChartSeries(Chart& chart, SeriesKind kind, QCPAbstractPlottable* plottable,
                QCPErrorBars* errorBars);

    SeriesKind Kind() const { return kind_; }
    // The series' name; setting it also sets the title.
    QString Name() const;
    void SetName(const QString& name);
    // The text of its legend entry.
    QString Title() const;
    void SetTitle(const QString& title);

    // Keys ascending.
    void SetData(std::span<const double> x, std::span<const double> y);
    // Evenly spaced samples: point i at x0 + i*dx.
    void SetSamples(std::span<const float> y, double x0, double dx);
    void AddXY(double x, double y);
    // Error-bar series: one error per point (drawn as +/- error).
    void SetErrors(std::span<const double> errors);
    void Clear();
    int Count() const;
    double XValue(int i) const;
    double YValue(int i) const;

    void SetColor(const QColor& c);
    QColor Color() const;
    void SetPenWidth(int w);
    int PenWidth() const;
    void SetBrushStyle(Qt::BrushStyle style); // area and bar fill
    void SetBarWidth(double width);           // bar: in key units
    void SetPointSize(double pixels);         // point and error-bar markers

    void SetVisible(bool visible);
    bool Visible() const;
    void SetShowInLegend(bool show);
    bool ShowInLegend() const { return inLegend_; }

    ChartAxisId ValueAxis() const;
    QCPAbstractPlottable* Plottable() const { return plottable_; }

    // Takes over the look, legend title, visibility and points of another
    // series of the same kind (name and value axis stay as they are).
    void Assign(const ChartSeries& source);

    // The points an automatic value axis spans in place of the drawn ones:
    // a curve resampled from beats spans the beats' readings, never the
    // spline's overshoot between them. Those with keys in the shown span
    // count, and the nearest on either side, between which the curve at the
    // span's ends runs. Keys ascending; without points (and after
    // ClearAxisPoints) the drawn points count, with an empty set none.
    void SetAxisPoints(std::vector<float> keys, std::vector<float> values);
    void ClearAxisPoints();
    bool HasAxisPoints() const { return bool(axisPoints_); }

    // Value span of the points with keys in `keys` (or of its axis points);
    // remembered until the data or the key span change, so repeated redraws
    // do not rescan.
    std::optional<QCPRange> ValueRangeIn(const QCPRange& keys) const;

  private:
    QCPDataContainer<QCPGraphData>* GraphData() const;
    QCPDataContainer<QCPBarsData>* BarsData() const;
    // The points to change, this series' alone; null for a series of the
    // other kind.
    QCPDataContainer<QCPGraphData>* OwnGraphData(bool keepPoints);
    void Changed();

    struct RangeCache {
        long revision = -1;
        QCPRange keys;
        std::optional<QCPRange> values;
    };
    long revision_ = 0;
    mutable RangeCache rangeCache_;
    struct AxisPoints {
        std::vector<float> keys, values;
    };
    std::shared_ptr<const AxisPoints> axisPoints_; // shared with report copies

    Chart& chart_;
    SeriesKind kind_;
    QString name_;
    QCPAbstractPlottable* plottable_;
    QCPErrorBars* errorBars_;
    bool inLegend_ = true;
    bool pointsShared_ = false; // other charts may draw the same points
};

// The span an automatic value axis gives data from lo to hi: a small margin
// above and below, so that no peak lies on the frame, never below 0 for data
// that is not.
std::pair<double, double> AutomaticValueSpan(double lo, double hi);

class Chart : public QCustomPlot
{
    Q_OBJECT
  public:
    explicit Chart(QWidget* parent = nullptr);
    ~Chart() override;

    // ---- Series
    ChartSeries& AddSeries(SeriesKind kind, const QString& name,
                           ChartAxisId valueAxis = ChartAxisId::Left);
    int SeriesCount() const { return int(series_.size()); }
    ChartSeries& Series(int i) { return *series_.at(size_t(i)); }
    const ChartSeries& Series(int i) const { return *series_.at(size_t(i)); }
    ChartSeries* FindSeries(const QString& name);

    // ---- Axes
    // Automatic: the axis spans the data of the visible series (the value
    // axes: within the shown time span, with AutomaticValueSpan's margins),
    // with ticks every `increment` when
    // one is given. Manual: the given limits; an increment of 0 lets the axis
    // choose its ticks.
    void SetAxisAutomatic(ChartAxisId axis, bool automatic, double increment = 0);
    void SetAxisLimits(ChartAxisId axis, double min, double max, double increment = 0);
    // An automatic value axis spans only the points from this key of the
    // bottom axis on (-inf: all shown), so that what lies below it (a
    // spectrum's lines next to 0 Hz) does not flatten the rest.
    void SetAutomaticSpanFrom(ChartAxisId valueAxis, double key);
    bool AxisAutomatic(ChartAxisId axis) const;
    double AxisMinimum(ChartAxisId axis) const; // as shown after the last redraw
    double AxisMaximum(ChartAxisId axis) const;
    double AxisIncrement(ChartAxisId axis) const; // 0 = chosen by the axis
    // Tick labels with this many decimals; below 0 (the default) the
    // shortest general form.
    void SetAxisLabelDecimals(ChartAxisId axis, int decimals);
    void SetAxisTitle(ChartAxisId axis, const QString& title);
    QString AxisTitle(ChartAxisId axis) const;
    void SetAxisVisible(ChartAxisId axis, bool visible);
    bool AxisVisible(ChartAxisId axis) const;
    // Space reserved beside a value axis for its labels and title, so that
    // stacked charts line up their plot rectangles. Tick labels wider than
    // labelsSize get the room they need (at every redraw), so that the axis
    // title never leaves the widget.
    void SetAxisSizes(ChartAxisId axis, int labelsSize, int titleSize);
    // Width in pixels of the widest tick label of a value axis with
    // reserved sizes, as of the last redraw, SetAxisSizes or FitAxes.
    int AxisLabelsWidth(ChartAxisId axis) const;
    // Ticks at round values (RoundTickStep of the axis increment, or of a
    // fifth of the shown span when the axis has none) instead of multiples
    // of the increment itself, labelled in format; the limits stay.
    void SetRoundTicks(ChartAxisId axis, TickFormat format);
    // Decimals of the tick labels of an axis as of the last redraw (the
    // editor shows the limits with them).
    int TickDecimals(ChartAxisId axis) const;
    // The plot rectangles of this chart and other start and end at the same
    // x (the wider label room of the two on each side), through every
    // redraw of either: stacked charts that share a time axis line up.
    void AlignPlotWith(Chart& other);
    // The axes' ranges and label room as the next redraw sets them, without
    // drawing: stacked charts can then reserve the room the widest needs.
    void FitAxes();
    void SetGridVisible(ChartAxisId axis, bool visible);
    bool GridVisible(ChartAxisId axis) const;
    void SetGridColor(const QColor& c);     // all axes
    void SetAxisTextColor(const QColor& c); // labels and titles of all axes
    QColor AxisTextColor() const { return axisTextColor_; }

    // ---- A chart with nothing to show says so: while it has a note, the
    // note stands in the middle of the plot, no series is drawn and the
    // value axes (with bottomToo the bottom axis as well, where it is a
    // scale of the same values) show neither ticks, labels nor grid: no
    // made-up scale. An empty note shows the chart as it is.
    void SetEmptyNote(const QString& note, bool bottomToo = false);
    QString EmptyNote() const { return emptyNote_; }
    // Where the note stands (chart pixels); empty without a note.
    QRect EmptyNoteRect() const;

    // ---- Title
    // The title names `name` (the recording) in text: the name is shortened
    // in its middle where the whole title would not fit the chart's width,
    // again at every size, on screen and on paper. Title() is the whole text,
    // ShownTitle() the one drawn.
    void SetTitle(const QString& text, const QString& name = {});
    QString Title() const { return titleText_; }
    QString TitleName() const { return titleName_; }
    QString ShownTitle() const;
    void SetTitleVisible(bool visible);
    void SetTitleColor(const QColor& c);
    QColor TitleColor() const { return title_ ? title_->textColor() : QColor(); }
    bool TitleVisible() const { return title_ && title_->layout(); }
    QFont TitleFont() const;

    // ---- Foot: a line under the plot, shown while it has a text
    void SetFoot(const QString& text);
    QString Foot() const;
    void SetFootColor(const QColor& c);
    QColor FootColor() const { return foot_ ? foot_->textColor() : QColor(); }

    // ---- Colours
    void SetPanelColor(const QColor& c);
    QColor PanelColor() const { return panelColor_; }
    void SetGradient(const ChartGradient& g);
    const ChartGradient& Gradient() const { return gradient_; }
    void SetBackWallColor(const QColor& c);
    QColor BackWallColor() const { return backWallColor_; }
    void SetBackWallTransparent(bool transparent);
    bool BackWallTransparent() const { return backWallTransparent_; }

    // The look a display profile gives a chart, in one step: panel,
    // gradient, back wall, grid, axis and title colours; the cursor colour
    // is kept for the owner's cursor line.
    void ApplyLook(const ChartLook& look);
    QColor CursorColor() const { return cursorColor_; }

    // ---- Legend (below the plot, one row)
    void SetLegendVisible(bool visible);
    bool LegendVisible() const;
    void SetLegendColor(const QColor& c);
    // Legend entries with a check box that shows or hides their series.
    void SetLegendCheckBoxes(bool on) { legendCheckBoxes_ = on; }
    bool LegendCheckBoxes() const { return legendCheckBoxes_; }
    // As a click on the check box of the series' legend entry.
    void ToggleLegendCheckBox(ChartSeries& s);
    // Screen rectangle of a series' legend entry (empty when it has none).
    QRect LegendItemRect(const ChartSeries& s) const;
    // The legend at the last drawing, on screen or rendered (pixels of that
    // drawing; empty when hidden): where it stood, and the size its entries
    // needed, which is larger when some were cut off.
    struct DrawnLegend {
        QRect rect;
        QSize needed;
    };
    DrawnLegend LegendDrawn() const { return legendDrawn_; }

    // ---- Paging: a page shows PointsPerPage points of the first series;
    // 0 turns paging off. Pages are numbered from 1.
    void SetPointsPerPage(int points);
    int PointsPerPage() const { return pointsPerPage_; }
    int Page() const { return page_; }
    void SetPage(int page); // clamped to 1..PageCount()
    int PageCount() const;

    // ---- Zoom
    // The axes show the values under the pixel rectangle (widget coordinates).
    void ZoomToPixelRect(const QRect& r);
    void UndoZoom();
    bool Zoomed() const { return zoom_.has_value(); }
    // Mouse zoom (drag a rectangle down-right; up-left undoes) and panning
    // with the right button held.
    void SetMouseZoomPan(bool on);

    // ---- Geometry (valid after a redraw)
    QRect PlotRect() const;
    double PixelToValue(ChartAxisId axis, double pixel) const;
    double ValueToPixel(ChartAxisId axis, double value) const;

    // ---- Drawing
    void Redraw();
    int FullRedrawCount() const { return fullRedraws_; }
    int OverlayRepaintCount() const { return overlayRepaints_; }
    void RequestRedraw(); // the owner's redraw if it listens, else our own
    // While on, a hidden chart does not draw: Redraw() applies the axes, and
    // the drawing waits until the chart is shown, once at its shown size
    // however often it was redrawn or resized before (a window that fills
    // its charts before it is first shown).
    void SetDrawWhenShown(bool on) { drawWhenShown_ = on; }

    // Vertical lines at values of the bottom axis, kept through redraws and
    // repainted on their own layer. clipToPlot false lets lines whose value
    // lies outside the axis stand where they fall, outside the plot.
    // With thinWhenDense lines closer than a few pixels are drawn only
    // every so many, and lighter the denser they stand, so that what lies
    // under them stays visible at any count.
    void SetVerticalLines(int group, std::vector<double> values, const QColor& colour,
                          int width = 1, bool clipToPlot = true, Qt::PenStyle style = Qt::SolidLine,
                          bool thinWhenDense = false);
    void ClearVerticalLines(int group);
    std::vector<double> VerticalLines(int group) const;
    // Of a group as last drawn: how many lines, and their colour's alpha.
    int DrawnVerticalLines(int group) const;
    int VerticalLinesAlpha(int group) const;

    // Labelled marks (see ChartMark) in groups that are shown or hidden
    // together; the labels are drawn on `labelBack` with a grey frame.
    void SetMarks(int group, std::vector<ChartMark> marks, const QColor& labelBack);
    void SetMarksVisible(int group, bool visible);
    void ClearMarks(int group);
    std::vector<ChartMark> Marks(int group) const;
    bool MarksVisible(int group) const;
    // Where the labels of the shown marks stood at the last drawing
    // (widget pixels), in group and mark order.
    std::vector<QRectF> MarkLabelRects() const { return markLabelRects_; }

    // The vertical lines and the overlay keep paint buffers of their own
    // (the default), so that they repaint without redrawing the series. A
    // chart that shows few or none draws them with the rest: fewer paint
    // buffers, less memory and a quicker first paint.
    void SetOwnLineBuffers(bool verticalLines, bool overlay);

    // Transient lines at a pixel x across the plot rectangle, on an overlay
    // that repaints without redrawing the series. A redraw removes them.
    void SetOverlayLine(int id, int pixelX, const QColor& colour, int width = 1,
                        Qt::PenStyle style = Qt::SolidLine);
    void RemoveOverlayLine(int id);
    void ClearOverlay();
    std::optional<int> OverlayLineX(int id) const;
    // A circle of `radius` pixels around point `index` of a series, on the
    // overlay; it follows the point through redraws. A negative index or a
    // null series removes it.
    void SetPointCircle(int id, const ChartSeries* series, int index, int radius,
                        const QColor& colour);
    // Widget pixel positions of the points of a series, after the last redraw.
    std::vector<QPointF> PointPixels(const ChartSeries& s) const;

    // ---- Output
    // The chart as shown on screen (without overlay lines), at its size.
    QImage ToImage();
    // Written through a temporary file; format "BMP" or "PNG". On failure
    // the target is left as it was and `error` (if given) says why, naming
    // the file.
    bool SaveImage(const QString& fileName, const char* format = "BMP", QString* error = nullptr);
    void CopyToClipboard();
    // Draws the chart as vectors into target, laid out at the target's size.
    void Render(QPainter& painter, const QRectF& target);

    // ---- Copies (reports)
    // Takes over the settings of another chart: axes, titles, grid, colours,
    // legend, paging, zoom and vertical lines; its series are not copied
    // (CloneSeriesToChart). A Redraw() afterwards applies the axes.
    void AssignSettings(const Chart& source);

  signals:
    void RedrawRequested();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void processRectZoom(QRect rect, QMouseEvent* event) override;

  private:
    void FitTitle(int width);
    // The layers the chart draws itself: vertical lines and marks, the overlay.
    void AddOwnLayers();
    // A series' legend entry (with its check box), and a click on one.
    void AddLegendItem(QCPAbstractPlottable* plottable);
    void RemoveLegendItem(QCPAbstractPlottable* plottable);
    void LegendItemClicked(QCPAbstractLegendItem* item);

    friend class ChartSeries;
    friend class ChartLineLayer;
    friend class ChartOverlayLayer;

    struct AxisState {
        bool automatic = true;
        double min = 0, max = 1, increment = 0;
        double spanFrom = -std::numeric_limits<double>::infinity();
        std::optional<TickFormat> roundTicks;
        bool grid = false;
    };
    struct LineGroup {
        std::vector<double> values;
        QColor colour;
        int width = 1;
        bool clip = true;
        Qt::PenStyle style = Qt::SolidLine;
        bool thin = false;
        int drawn = 0; // as last drawn
        int alpha = 255;
    };
    struct MarkGroup {
        std::vector<ChartMark> marks;
        QColor back;
        bool visible = true;
    };
    struct OverlayLine {
        int x = 0;
        QColor colour;
        int width = 1;
        Qt::PenStyle style = Qt::SolidLine;
    };
    struct AxisRoom {
        bool reserved = false; // SetAxisSizes was called
        int labels = 0, title = 0;
        int labelsWidth = 0; // widest tick label when last fitted
        int margin = 0;      // the room this chart's own labels need
    };
    struct ZoomState {
        QCPRange bottom, left, right;
    };
    struct PointCircle {
        const ChartSeries* series = nullptr;
        int index = -1;
        int radius = 0;
        QColor colour;
    };

    QCPAxis* Axis(ChartAxisId id) const;
    AxisState& State(ChartAxisId id);
    const AxisState& State(ChartAxisId id) const;
    void ApplyAxes();
    void ApplyTicker(ChartAxisId id);
    void FitAxisRoom(ChartAxisId id);
    void AlignPlots();
    void FitLegend(int width);
    bool ApplyRoom(); // true when the margins changed
    void DrawMarks(QCPPainter* painter);
    void DrawEmptyNote(QCPPainter* painter);
    QFont EmptyNoteFont() const;
    void ApplyEmptyNote();
    void UpdateBackground(const QSize& size);
    void RepaintLayer(QCPLayer* layer);
    bool DrawLater(); // true: hidden, drawn when shown
    void SeriesChanged() { ++dataRevision_; }
    QCPLegend* BottomLegend() const { return legend; }

    std::vector<std::unique_ptr<ChartSeries>> series_;
    AxisState left_, right_, bottom_;
    AxisRoom leftRoom_, rightRoom_;
    std::map<int, LineGroup> lineGroups_;
    std::map<int, MarkGroup> markGroups_;
    std::vector<QRectF> markLabelRects_;
    DrawnLegend legendDrawn_;
    std::vector<QPointer<Chart>> aligned_;
    std::map<int, OverlayLine> overlayLines_;
    std::map<int, PointCircle> pointCircles_;
    QCPLayer* seriesLayer_ = nullptr;
    QCPLayer* linesLayer_ = nullptr;
    QCPLayer* cursorLayer_ = nullptr;
    QCPLayoutGrid* legendRow_ = nullptr;
    QCPTextElement* title_ = nullptr;
    QString titleText_, titleName_;
    QCPTextElement* foot_ = nullptr;
    QString emptyNote_;
    bool emptyBottom_ = false;
    QColor panelColor_ = Qt::white;
    QColor backWallColor_ = Qt::white;
    QColor axisTextColor_ = Qt::black;
    QColor cursorColor_ = Qt::black;
    bool backWallTransparent_ = false;
    ChartGradient gradient_;
    bool legendCheckBoxes_ = false;
    int pointsPerPage_ = 0;
    int page_ = 1;
    std::optional<ZoomState> zoom_;
    bool mouseZoomPan_ = false;
    bool panning_ = false;
    QPoint panLast_;
    bool exporting_ = false;
    int fullRedraws_ = 0;
    int overlayRepaints_ = 0;
    long dataRevision_ = 0;
    bool drawWhenShown_ = false;
    bool drawPending_ = false;
};

} // namespace qen::platform

namespace qen::platform
{
// Adds to target a copy of every series of source, in order: same kind,
// value axis, look, points, visibility and title, named the source's name +
// "copy".
// The copies belong to target and go with it.
void CloneSeriesToChart(Chart& target, const Chart& source);
} // namespace qen::platform

namespace qen::platform
{
// The round tick step nearest to `rough`: 1, 2 or 5 times a power of ten
// (2.5 times one from 10 on, whose ticks stay whole numbers).
double RoundTickStep(double rough);

// Rectangles, none overlapping another, that together fill column left + i
// from row top[i] down to, not including, row bottom (nothing where top[i]
// >= bottom): a histogram of columns in at most as many rectangles as it
// has columns, each as wide as the columns it spans allow.
std::vector<QRect> ColumnRects(int left, std::span<const int> top, int bottom);

// Label rectangles moved so that none overlaps another: taken from the
// highest down, each keeps its place when it is free, else moves down below
// the labels it would cover; all are kept inside bounds as far as they fit.
std::vector<QRectF> SpreadLabels(const std::vector<QRectF>& natural, const QRectF& bounds);
} // namespace qen::platform

namespace qen::platform
{
// The point nearest p among points (pixels): for each point in order d =
// round(sqrt(dx^2 + dy^2)) over whole-pixel distances, and the first point
// with d below the best so far wins, the best starting at 10000. -1 when
// there is no point or none nearer than 10000 pixels; points without a
// value (NaN) are passed over.
int FindNearestPoint(std::span<const QPointF> points, QPoint p);
} // namespace qen::platform

namespace qen::platform
{
// A stored 32-bit colour setting (red in the low byte, or a system colour).
QColor ColorFromSetting(uint32_t color);
} // namespace qen::platform
