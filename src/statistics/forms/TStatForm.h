#pragma once
// The Statistics window: the summary statistics of the analysed range for
// RRI, SBP, MBP, DBP and PP in three grids ("All Data", "Segmented Data",
// "File Info"), the Decimal Places command, its results file and its report
// with a small RR-interval time diagram. A member of the analysis-window
// family: it declares its computation (the statistics engine over the range)
// and its presentation; the family runs the rest.
#include "statistics/StatResults.h"
#include "window/AnalysisWindow.h"

class QLabel;

namespace qen
{

namespace platform
{
class Chart;
class ChartSeries;
class TStringAlignGrid;
} // namespace platform

class TStatForm : public TAnalysisWindow
{
    Q_OBJECT
  public:
    explicit TStatForm(QWidget* parent = nullptr);

    // Components.
    QLabel* Panel1 = nullptr; // "All Data"
    QLabel* Panel2 = nullptr; // "Segmented Data"
    QLabel* Panel3 = nullptr; // "File Info"
    platform::TStringAlignGrid* SGrid1 = nullptr;
    platform::TStringAlignGrid* SGrid2 = nullptr;
    platform::TStringAlignGrid* SGrid3 = nullptr;
    platform::Chart* Chart1 = nullptr; // never shown; the report's time diagram
    platform::ChartSeries* Series1 = nullptr;

    // The Decimal Places command.
    void DecimalPlaces1Click();
    // Fills Chart1 with the whole resampled RR-interval record and the
    // segment marks (before every report).
    void DrawTimeDiagram();

    // What the window computed at its creation.
    const StatisticsRows& rows() const { return rows_; }
    StatisticsFileInfo fileInfo() const;
    // The Decimal Places settings in force.
    static StatDecimals decimals() { return {BasicDecimals(), ExtendedDecimals()}; }

  protected:
    void Compute(const WindowInputs& in) override;
    void Show() override;
    void ApplyProfile() override;
    std::string ResultsText(int filterIndex) override;
    platform::ReportForm FillReport(platform::ReportPaper paper) override;
    bool LongSegmentMessages() const override { return true; }
    // The layout is fixed at creation (`Velikost` does nothing).
    void LayOut() override {}

  private:
    void PlaceControls();

    StatisticsRows rows_;
    std::string sampleCount_; // beats of the range, as the engine writes them
};

// Registers the window with the main window's Analyse command; the Decimal
// Places dialog is made now, owned by owner.
void RegisterStatisticsWindow(QWidget* owner);

} // namespace qen
