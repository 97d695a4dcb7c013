#pragma once
// The Autoregressive Spectrum window: Burg spectra of the RR intervals and
// of the chosen blood-pressure series over the selection, with the five
// frequency bands as areas, the band result tables on the charts (they can
// be dragged), the LF/HF ratio panels, a cross cursor with its read-out, the
// model order, normalised units, the band limits, and its results file and
// report. A member of the analysis-window family.
#include <array>

#include "spectra/ArResults.h"
#include "spectra/ArSpectrum.h"
#include "spectra/forms/SpectrumWindow.h"
#include "spectra/forms/TYScARForm.h"

class QFrame;
class QLabel;
class QSpinBox;

namespace qen
{

namespace platform
{
class Chart;
class ChartSeries;
class TStringAlignGrid;
} // namespace platform

class TARAnForm : public TSpectrumWindow
{
    Q_OBJECT
  public:
    explicit TARAnForm(QWidget* parent = nullptr);

    // Components: the side panel (Panel3).
    QSpinBox* SpinEdit1 = nullptr; // "AR Model Order"
    QFrame* Panel8 = nullptr;      // RRI ratios
    QFrame* Panel10 = nullptr;     // BP ratios
    QLabel* LabelLFHF = nullptr;   // RRI: LF/HF, CCV LF, CCV HF, lf/(lf+hf), hf/(lf+hf)
    QLabel* LabelCCVLF2 = nullptr;
    QLabel* LabelCCVHF2 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* LabelLFHF1 = nullptr; // BP, the same
    QLabel* LabelCCVLF = nullptr;
    QLabel* LabelCCVHF = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label9 = nullptr;        // the BP name over its ratios
    QLabel* Label2 = nullptr;        // "<BP> Sp. Density:"
    QLabel* spectrumlabel = nullptr; // RRI density under the cursor
    QLabel* Label4 = nullptr;        // BP density under the cursor
    QLabel* freqlabel = nullptr;     // frequency under the cursor
    // The charts, their spectra and band areas (ULF .. VHF).
    platform::Chart* ChartAR = nullptr;
    platform::Chart* Chart2 = nullptr; // its foot: the order line
    platform::ChartSeries* Series1 = nullptr;
    platform::ChartSeries* Series6 = nullptr;
    std::array<platform::ChartSeries*, BandCount> RRIAreas{};
    std::array<platform::ChartSeries*, BandCount> BPAreas{};
    platform::TStringAlignGrid* ARStringGrid = nullptr;
    platform::TStringAlignGrid* BPStringGrid = nullptr;

    // The window's choices (kept in CommonSettings).
    int ModelOrder = 10;
    bool NormalizedUnits = false;
    bool ShowAreas = true;
    bool ShowResults = true;
    bool SpectrumGrid = true;
    double NuLowLimit = 0; // Hz

    // The current axis limits in display units, one per row of the Axis
    // Scale dialog.
    const TYScARForm::Limits& axisLimits() const { return limits_; }

    // Commands.
    void YAxisScaleClick(); // sbYscale, YAxisScale1
    void AreaLimitsClick();
    void SeyIndex1Click(); // "Order"
    void ResetTablePosition1Click();

    const ArResult& result() const { return result_; }
    ArFileInfo fileInfo() const;
    // Draws or clears the cross cursor at x, y of a chart (as the mouse does).
    void CursorAt(platform::Chart* chart, const QPoint& pos);

  protected:
    void Compute(const WindowInputs& in) override;
    void Show() override;
    void ApplyProfile() override;
    void ProfileApplied() override;
    std::string ResultsText(int filterIndex) override;
    int ResultsFilterIndex() const override;
    void ResultsFilterChosen(int filterIndex) override;
    platform::ReportForm FillReport(platform::ReportPaper paper) override;
    platform::Chart* RRIChart() const override { return ChartAR; }
    platform::Chart* BPChart() const override { return Chart2; }
    void SelectedBPChanged() override;
    void LayOut() override;
    void CursorMoved(platform::Chart* chart, const QPoint& pos) override { CursorAt(chart, pos); }

  private:
    // The axis limits and the n.u. limit from the settings; the spectrum
    // cursor starts again on no line.
    void ReadSettings();
    void Redo(); // compute again on the window's inputs and redraw
    void FillTable(platform::TStringAlignGrid* grid, const ArChannel& ch);
    void FillRatios(const ArChannel& ch, const std::array<QLabel*, 5>& labels);
    void ApplyAxes();
    void PlaceTables();

    ArResult result_;
    TYScARForm::Limits limits_{};
    double rangeStart_ = 0;
};

// Registers the window with the main window's Analyse command; the band
// limits, model order and Axis Scale dialogs are made now, owned by owner.
void RegisterARWindow(QWidget* owner);

} // namespace qen
