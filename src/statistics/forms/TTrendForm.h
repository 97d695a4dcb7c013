#pragma once
// The Trend window: straight-line trends of the RR interval (upper chart)
// and of the chosen blood-pressure series (lower chart) over the whole
// record, over the analysed range and over every whole time segment, with
// their coefficients A, B, R*R and SEE in the side panels; a measurement
// mode reads the coefficients of the segment under the mouse. Its results
// file and two reports (graphics, and the segment statistics). A member of
// the analysis-window family: it adds its computation, its charts and
// panels, its Show toggles and the measurement read-out.
#include <array>

#include "statistics/TrendCompute.h"
#include "statistics/TrendResults.h"
#include "window/AnalysisWindow.h"

class QLabel;

namespace qen
{

namespace platform
{
class Chart;
class ChartSeries;
} // namespace platform

class TTrendForm : public TAnalysisWindow
{
    Q_OBJECT
  public:
    explicit TTrendForm(QWidget* parent = nullptr);

    // The coefficient labels of one fit in one panel: A, B, R*R, SEE, and
    // their captions.
    struct FitLabels {
        std::array<QLabel*, 4> caption{};
        std::array<QLabel*, 4> value{};
    };
    enum Group { WholeGroup, ZoomedGroup, MeasuredGroup };

    // Components (index 0 the RRI panel, 1 the BP panel).
    platform::Chart* ChartTrend = nullptr; // RRI
    platform::Chart* Chart2 = nullptr;     // blood pressure
    // Per chart: source, whole, zoomed, segments, measurement points.
    struct TrendSeries {
        platform::ChartSeries* source = nullptr;
        platform::ChartSeries* whole = nullptr;
        platform::ChartSeries* zoomed = nullptr;
        platform::ChartSeries* segments = nullptr;
        platform::ChartSeries* points = nullptr;
    };
    TrendSeries rriSeries, bpSeries;
    QWidget* Panel3 = nullptr;                        // RRI, left
    QWidget* Panel9 = nullptr;                        // BP, right
    QLabel* Label54 = nullptr;                        // "RRI"
    QLabel* Label3 = nullptr;                         // the blood-pressure series' name
    std::array<std::array<FitLabels, 3>, 2> labels{}; // [panel][group]
    std::array<QLabel*, 2> LabelNear{};               // the measured segment's number

    // What the window shows (CommonSettings trend::shown::*).
    struct Shown {
        bool whole = true, zoomed = true, segmented = false, source = true, marks = false,
             grid = false;
    };
    const Shown& shown() const { return shown_; }
    const TrendResult& result() const { return result_; }
    TrendFileInfo fileInfo() const;

    // Draws the charts and fills the panels from the result (`NarisiTrend`).
    void DrawTrend();

  protected:
    void Compute(const WindowInputs& in) override;
    void Show() override;
    void ApplyProfile() override;
    void ProfileApplied() override { DrawTrend(); }
    std::string ResultsText(int filterIndex) override;
    platform::ReportForm FillReport(platform::ReportPaper paper) override;
    platform::Chart* RRIChart() const override { return ChartTrend; }
    platform::Chart* BPChart() const override { return Chart2; }
    void SelectedBPChanged() override { DrawTrend(); }
    void MeasuringChanged(bool on) override;
    void NearestPointChanged(int index) override;
    void LayOut() override;

  private:
    void UpdateShown();
    void SetFitLabels(int panel, Group group, const LineFit& fit);
    void FillSource(TrendSeries& s, SeriesId id);
    void SetAxes();
    bool RangeTrendAvailable() const;
    platform::ReportForm StatisticsReport(platform::ReportPaper paper);

    TrendResult result_;
    Shown user_;  // as the user chose it: the choices, kept for the next window
    Shown shown_; // as drawn: the measurement mode overrides two flags
    std::array<QToolButton*, 5> toggleButtons_{};
    std::array<QAction*, 5> toggleItems_{};
    SeriesId bpSourceShown_ = SeriesId::RRI;
    bool rriSourceFilled_ = false;
};

// Registers the window with the main window's Analyse command.
void RegisterTrendWindow();

} // namespace qen
