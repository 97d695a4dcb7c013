#pragma once
// The FFT spectrum window: the Fourier spectra of the selection for RRI and
// the chosen blood-pressure series in two charts (bars, line, smoothed line,
// band areas), the spectrum type and window function, normalised units,
// the band results tables over the charts, the ratio panels and the cursor
// read-out; its Axis Scale dialog, results files and report. A member of
// the analysis-window family: it declares its computation (FftSpectra) and
// its presentation; the family runs the rest.
#include <array>

#include "spectra/FftResults.h"
#include "spectra/FftSpectra.h"
#include "spectra/forms/SpectrumWindow.h"
#include "spectra/forms/TYScale3dForm.h"

class QComboBox;
class QFrame;
class QLabel;
class QSpinBox;
class QActionGroup;

namespace qen
{

namespace platform
{
class Chart;
class ChartSeries;
class TStringAlignGrid;
} // namespace platform

class TFFTAnForm : public TSpectrumWindow
{
    Q_OBJECT
  public:
    explicit TFFTAnForm(QWidget* parent = nullptr);
    ~TFFTAnForm() override;

    // The values of the window's choices (CommonSettings, common::fftwindow).
    struct Choices {
        int FFTSpectrumType = 3;
        int FFTWindowIndex = 0;
        bool ShowBars = true, ShowLine = false, ShowAreas = false, SpectrumGrid = false;
        bool Smoothing = false;
        int SmoothIndex = 10;
        int AreaSource = 0;
        bool ShowResults = true, NormalizedUnits = false;
        int LogType = 1, LogSpan = 2;
        bool MeanRemoval = true;
    };
    const Choices& chosen() const { return chosen_; }
    const FftResult& result() const { return result_; }
    const TYScale3dForm::Limits& axisLimits() const { return limits_; }
    FftFileInfo fileInfo() const;

    // ---- Components
    // Panel3: the choice column at the right.
    QToolButton *sbA = nullptr, *sbR = nullptr, *sbP = nullptr;
    QComboBox* ComboBox1 = nullptr; // window function
    QToolButton *sbYscale = nullptr, *sbNU = nullptr, *sbBarPlot = nullptr, *sbLinePlot = nullptr;
    QToolButton *sbSmootPlot = nullptr, *sbAreaPlot = nullptr, *sbRes = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QComboBox* ComboCalc = nullptr; // band source
    // Ratio panels: RRI and blood pressure.
    QLabel *LabelLFHF = nullptr, *LabelCCVLF2 = nullptr, *LabelCCVHF2 = nullptr, *Label13 = nullptr,
           *Label19 = nullptr;
    QLabel *LabelLFHF1 = nullptr, *LabelCCVLF = nullptr, *LabelCCVHF = nullptr, *Label27 = nullptr,
           *Label26 = nullptr;
    QLabel *Label12 = nullptr, *Label3 = nullptr;
    // Cursor read-out values and their captions.
    QLabel *freqLabel = nullptr, *SpectrumLabel = nullptr, *SmoothLabel = nullptr,
           *bSpectrumLabel = nullptr, *bSmoothLabel = nullptr;
    QLabel *Label17 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr,
           *Label9 = nullptr;
    platform::Chart* ChartFFT = nullptr;
    platform::Chart* Chart2 = nullptr;
    // Per chart: bars, line, the five band areas (ULF..VHF), smoothed line.
    struct ChartSeriesSet {
        platform::ChartSeries* bars = nullptr;
        platform::ChartSeries* line = nullptr;
        std::array<platform::ChartSeries*, BandCount> areas{};
        platform::ChartSeries* smoothed = nullptr;
    };
    ChartSeriesSet rriSeries, bpSeries;
    platform::TStringAlignGrid* FFTStringGrid = nullptr;
    platform::TStringAlignGrid* BPStringAlignGrid = nullptr;

    // ---- Commands
    void DrawFFT(); // computes and redraws from the current choices
    void YAxisScaleClick();
    void AreaLimitsClick(); // Area Limits, Set Limits
    void SeyIndex1Click();  // Set Index
    void SetShow(bool bars, bool line);
    void ResetTablePosition1Click();
    // The cursor read-out at a position of either chart.
    void ChartFFTMouseMove(platform::Chart* chart, const QPoint& pos);

  protected:
    void Compute(const WindowInputs& in) override;
    void Show() override;
    void ApplyProfile() override;
    void ProfileApplied() override;
    std::string ResultsText(int filterIndex) override;
    int ResultsFilterIndex() const override;
    void ResultsFilterChosen(int filterIndex) override;
    platform::ReportForm FillReport(platform::ReportPaper paper) override;
    platform::Chart* RRIChart() const override { return ChartFFT; }
    platform::Chart* BPChart() const override { return Chart2; }
    void SelectedBPChanged() override;
    void LayOut() override;
    void CursorMoved(platform::Chart* chart, const QPoint& pos) override
    {
        ChartFFTMouseMove(chart, pos);
    }

  private:
    void BuildToolbar();
    void BuildMenus();
    void BuildPanel();
    void BuildCharts();
    // The axis limits from the settings; the spectrum cursor starts again
    // on no line.
    void ReadAxisLimits();
    void BringControlsInLine();
    void ComputeSpectra();
    void FillCharts();
    void ScaleAxes();
    void ShowRatios();
    void FillTable(platform::TStringAlignGrid* grid, const FftChannel& c);
    void ShowResultsTables();
    void PlaceTables();
    SpectralInput MakeInput() const;

    Choices chosen_;
    FftSpectra spectra_; // its buffers serve every computation of the window
    FftResult result_;
    TYScale3dForm::Limits limits_{};
    QActionGroup* windowGroup_ = nullptr;
    QAction* grid1_ = nullptr; // disabled while the areas are shown
};

// Registers the window with the main window's Analyse command; the Axis
// Scale dialog is made now, owned by owner.
void RegisterFFTWindow(QWidget* owner);

} // namespace qen
