#pragma once
// The Histogram window: the class histograms of the analysed beats, RR
// intervals in the upper chart and one blood-pressure series (or all four)
// in the lower one, each with its normal curve, statistics marks and class
// table, and a results grid that floats over the charts and can be dragged.
// Its Set Class Interval command, results file and report. A member of the
// analysis-window family: it declares its computation (ComputeHistogram)
// and its presentation; the family runs the rest.
#include <array>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QSize>

#include "plots/HistCompute.h"
#include "plots/HistResults.h"
#include "window/AnalysisWindow.h"

class QAction;
class QCPAbstractItem;
class QLabel;
class QSpinBox;
class QToolButton;

namespace qen
{

namespace platform
{
class Chart;
class ChartSeries;
class TStringAlignGrid;
} // namespace platform

// What the Histogram windows of one main window share: whether the class
// tables are shown. Off at start, kept from one window to the next, never
// stored.
class HistSession : public QObject
{
    Q_OBJECT
  public:
    using QObject::QObject;
    bool showTable = false;
};

// A plot the floating results table may cover, with the bars drawn in it,
// in the window's pixels.
struct PlotBars {
    QRect plot;
    std::vector<QRectF> bars;
    QRectF note; // a "no readings" note, if any
};

// Where a table of `size` covers the least: each plot's upper corners, a
// few pixels in, score the bar area they cover, many times the area they
// take outside their plot (axis labels, titles) and far more that of a note;
// `fallback` where no plot has room.
QPoint LeastCoveringCorner(QSize size, const std::vector<PlotBars>& plots, QPoint fallback);

class THistForm : public TAnalysisWindow
{
    Q_OBJECT
  public:
    explicit THistForm(HistSession* session = nullptr, QWidget* parent = nullptr);

    // Components.
    platform::Chart* ChartHist = nullptr;         // RR intervals
    platform::Chart* Chart2 = nullptr;            // blood pressure
    platform::TStringAlignGrid* SGrid1 = nullptr; // RRI class table
    platform::TStringAlignGrid* SGrid2 = nullptr; // blood-pressure class table
    platform::TStringAlignGrid* RGrid2 = nullptr; // results grid
    QSpinBox* SpinEdit1 = nullptr;                // bar width, %
    // Bars and normal curve of series k (0 RRI .. 4 PP).
    std::array<platform::ChartSeries*, SeriesCount> bars{};
    std::array<platform::ChartSeries*, SeriesCount> curves{};

    // Commands.
    void SetBarWidth1Click();
    void ResetResultsPosition1Click();

    // Display state.
    bool ShowBars() const { return showBars_; }
    bool ShowGauss() const { return showGauss_; }
    bool ShowStatistics() const { return showStatistics_; }
    bool ShowTable() const { return session_->showTable; }
    bool ShowAllBP() const { return showAllBP_; }
    bool ShowResults() const { return showResults_; }
    bool ShowGrid() const { return showGrid_; }
    // Marks set m (0 RRI, 1..4 SBP..PP, 5 the medians of all four) shown.
    bool MarksShown(int m) const;
    std::vector<QString> MarkLabels(int m) const;

    const HistResult& result() const { return result_; }
    // HistClassWidth: the widths in use, ms and mmHg.
    double RRIClassWidth() const { return rriWidth_; }
    double BPClassWidth() const { return bpWidth_; }
    HistFileInfo fileInfo() const;

  protected:
    void Compute(const WindowInputs& in) override;
    void Show() override;
    void ApplyProfile() override;
    void ProfileApplied() override;
    std::string ResultsText(int filterIndex) override;
    platform::ReportForm FillReport(platform::ReportPaper paper) override;
    platform::Chart* RRIChart() const override { return ChartHist; }
    platform::Chart* BPChart() const override { return Chart2; }
    void SelectedBPChanged() override;
    bool BPChartHasReadings() const override;
    void LayOut() override;
    // The results grid where it covers least of the bars: a top corner of
    // one of the plots, off the axes' labels.
    void PlaceResults();
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ReadClassWidths();
    void Redisplay(); // NarisiHist: what is shown
    void SelectAllBP();
    void BarWidthChanged();
    void ApplyBarWidths();
    void FillTables();
    // The chart that holds marks set m (one mark group each, numbered m).
    platform::Chart& MarksChart(int m) const;

    QPointer<HistSession> session_;
    HistResult result_;
    int32_t selCount_ = 0; // S: the total the bars are scaled to
    double rriWidth_ = DefaultRRIClassWidth, bpWidth_ = DefaultBPClassWidth;
    bool widthsRead_ = false;
    bool showBars_ = true, showGauss_ = true, showStatistics_ = false, showGrid_ = false;
    bool showAllBP_ = false, showResults_ = false;
    int barWidthPercent_ = 100;
    QColor markBack_ = QColor(0xFF, 0xFF, 0xE1);
    // Dragging the results grid.
    bool dragging_ = false;
    bool resultsPlaced_ = false; // by the user: kept until the next layout
    QPoint grab_;
    QAction* barPlot_ = nullptr;
    QAction* gaussFit_ = nullptr;
    QAction* statistics_ = nullptr;
    QAction* table_ = nullptr;
    QAction* results_ = nullptr;
    QAction* grid_ = nullptr;
    QToolButton* allButton_ = nullptr;
};

// The computation's parameters for the window's inputs and class widths
// (ms, mmHg): the value axes' ranges and the medians of the analysed beats.
HistParams HistParamsOf(const WindowInputs& in, double rriClassWidth, double bpClassWidth);
// The input the window analyses: paging without zoom scales the bars to the
// whole record.
AnalysisInput HistAnalysed(const WindowInputs& in);

// Registers the window with the main window's Analyse command; the class
// interval dialog is made now, owned by owner.
void RegisterHistogramWindow(QWidget* owner);

} // namespace qen
