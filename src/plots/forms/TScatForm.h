#pragma once
// The Poincare window: the RR intervals (left) and the blood-pressure series
// of the SP/MP/DP/PP buttons (right), each value against the next, with the
// line of identity and a cross line through the centroid, the SD1 and SD2
// segments and the SD ellipse; two panels under the plots show SD1, SD2,
// their normalised values, SD1/SD2, CSI, CVI, centroid, ellipse area, R^2
// and SEE. A member of the analysis-window family: it declares its
// computation (ComputePoincare over the range) and its presentation; every
// switch stores itself and recomputes the window.
#include <array>

#include "plots/ScatCompute.h"
#include "plots/ScatResults.h"
#include "window/AnalysisWindow.h"

class QCheckBox;
class QLabel;
class QSpinBox;

namespace qen
{

namespace platform
{
class Chart;
class ChartSeries;
} // namespace platform

class TScatForm : public TAnalysisWindow
{
    Q_OBJECT
  public:
    explicit TScatForm(QWidget* parent = nullptr);

    // ---- Components
    QToolButton* sbPointsPlot = nullptr; // points
    QToolButton* sbLinePlot = nullptr;   // line of identity and cross line
    QToolButton* sbSDA = nullptr;        // SD segments
    QToolButton* sbEll = nullptr;        // ellipse
    QLabel* Label1 = nullptr;            // "Points Size:"
    QSpinBox* SpinEdit1 = nullptr;
    QCheckBox* CheckSGAuto = nullptr;
    QAction* PointsPlot = nullptr; // the Show menu
    QAction* LinePlot = nullptr;
    QAction* SDA = nullptr;
    QAction* Ellipse = nullptr;
    QAction* Grid1 = nullptr;
    QWidget* Panel3 = nullptr;         // holds the two charts
    platform::Chart* Chart3 = nullptr; // RRI
    platform::Chart* Chart2 = nullptr; // blood pressure
    QWidget* Panel22 = nullptr;        // holds the two result panels
    QWidget* PanelL = nullptr;         // RRI results
    QWidget* PanelR = nullptr;         // blood-pressure results

    // The series of one plot, in the order Series1..Series10 (Chart3) and
    // Series11..Series20 (Chart2) of the form.
    struct PlotSeries {
        platform::ChartSeries* points = nullptr;   // Series1 / Series11
        platform::ChartSeries* identity = nullptr; // Series2 / Series12
        platform::ChartSeries* sd1 = nullptr;      // Series3 / Series13
        platform::ChartSeries* sd2 = nullptr;      // Series4 / Series14
        platform::ChartSeries *upperRising = nullptr, *lowerRising = nullptr,
                              *upperFalling = nullptr, *lowerFalling = nullptr; // 5, 7, 8, 9
        platform::ChartSeries* cross = nullptr;                                 // Series10 / 20
    };
    const PlotSeries& rriSeries() const { return rri_; }
    const PlotSeries& bpSeries() const { return bp_; }

    // A result panel's value label for a row (ScatRow) of panel 0 (PanelL)
    // or 1 (PanelR), and its caption.
    QLabel* ValueLabel(int panel, ScatRow row) const;
    QLabel* CaptionLabel(int panel, ScatRow row) const;

    // What the last computation left.
    const ScatResult& result() const { return result_; }
    const ScatRows& rows() const { return rows_; }
    ScatFileInfo fileInfo() const;

    // The cross cursor's position (chart pixels, both charts), if shown.
    std::optional<QPoint> CrossAt() const { return cross_; }

  protected:
    void Compute(const WindowInputs& in) override;
    void Show() override;
    void ApplyProfile() override;
    void ProfileApplied() override { Recompute(); }
    std::string ResultsText(int filterIndex) override;
    platform::ReportForm FillReport(platform::ReportPaper paper) override;
    platform::Chart* RRIChart() const override { return Chart3; }
    platform::Chart* BPChart() const override { return Chart2; }
    void SelectedBPChanged() override { Recompute(); }
    void LayOut() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowPlot(platform::Chart& chart, const PlotSeries& s, SeriesId id);
    void ShowPanel(int panel, SeriesId id);
    void ChartMouseMove(platform::Chart* chart, const QPoint& pos);
    void SetCross(std::optional<QPoint> at);

    PlotSeries rri_, bp_;
    int LayOutPanel(int panel);
    void PlacePanels();
    std::array<std::array<QLabel*, ScatRowCount>, 2> values_{};
    std::array<std::array<QLabel*, ScatRowCount>, 2> captions_{};
    std::array<QWidget*, 2> crossOverlays_{};
    std::optional<QPoint> cross_;
    ScatResult result_;
    ScatRows rows_{};
    // The switches, the point size and the scaling mode (kept in the settings).
    bool showPoints_ = true, showSlope_ = false, showSD_ = false, showEllipse_ = false;
    bool showGrid_ = false, autoScale_ = false;
    int pointSize_ = 10;
};

// Registers the window with the main window's Poincare command.
void RegisterPoincareWindow();

} // namespace qen
