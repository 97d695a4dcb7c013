#pragma once
// The Segmented statistics window: per time segment of the range the mean,
// SD and their error bars for RRI (upper chart) and the selected
// blood-pressure series (lower chart), SDANN and SDNN index in two side
// panels, a measurement mode that reads out the segment nearest the mouse,
// a t-test mode that compares two picked segments, the results file and
// two reports (the charts with the indices and the t-test, and the table of
// every segment). A member of the analysis-window family.
#include <array>

#include "statistics/SegResults.h"
#include "window/AnalysisWindow.h"

class QCheckBox;
class QCPItemText;
class QLabel;
class QPlainTextEdit;

namespace qen
{

namespace platform
{
class Chart;
class ChartSeries;
} // namespace platform
struct StatgrQRContent;

class TSegStatForm : public TAnalysisWindow
{
    Q_OBJECT
  public:
    explicit TSegStatForm(QWidget* parent = nullptr);

    // The six show flags, in the order of their buttons and menu items.
    enum ShowFlag { MeanSD, MeanPlusSD, Mean, SD, Source, SegmentMarks, ShowFlagCount };

    // Components.
    platform::Chart* ChartEBars = nullptr; // RRI
    platform::Chart* Chart2 = nullptr;     // the selected blood-pressure series
    struct ChartSeriesSet {
        platform::ChartSeries* source = nullptr;     // "Source"
        platform::ChartSeries* meanPlusSD = nullptr; // bars up to the mean
        platform::ChartSeries* whisker = nullptr;    // their SD whiskers
        platform::ChartSeries* meanSD = nullptr;     // mean - SD .. mean + SD
        platform::ChartSeries* mean = nullptr;
        platform::ChartSeries* sd = nullptr;
        platform::ChartSeries* points = nullptr; // the segment means while a mode is on
        std::array<QCPItemText*, 2> groups{};    // "Group 1", "Group 2"
    };
    ChartSeriesSet rriSeries, bpSeries;
    QWidget* Panel3 = nullptr;  // RRI read-outs (left)
    QWidget* Panel19 = nullptr; // blood-pressure read-outs (right)
    QWidget* Panel13 = nullptr; // the t-test panel, over Panel19 in the t-test mode
    QWidget* Panel33 = nullptr; // covers Panel3 in the t-test mode
    // The values of the side panels (left RRI, right blood pressure).
    struct SidePanel {
        QLabel* heading = nullptr;
        QLabel* count = nullptr;
        QLabel* sdann = nullptr;
        QLabel* sdnnIndex = nullptr;
        QLabel* tCaption = nullptr;
        QLabel* t = nullptr;
        // "Nearest Point", "Time", "Mean Value", "Std. Dev. (STD)",
        // "Std. Err. (SE)", "95 % Conf. I.", "99 % Conf. I.".
        std::array<QLabel*, 7> readCaptions{};
        std::array<QLabel*, 7> readValues{};
    };
    SidePanel left, right;
    // The t-test panel's values.
    QLabel* LabelNearest = nullptr;
    QLabel* Labelnearest1 = nullptr;
    QLabel* Labeltime1 = nullptr;
    QLabel* Labelnearest2 = nullptr;
    QLabel* Labeltime2 = nullptr;
    QLabel* LabelTValue = nullptr; // "T value RRI"
    QLabel* Label41 = nullptr;     // "T value " + the blood-pressure name
    QLabel* LabelTTest = nullptr;
    QLabel* LabelTtest2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    std::array<QToolButton*, ShowFlagCount> showButtons{};
    std::array<QAction*, ShowFlagCount> showItems{};
    QAction* Grid1 = nullptr;
    QToolButton* sbtTest = nullptr;
    QCheckBox* CheckSGAuto = nullptr;

    // Commands.
    void sbtTestClick();
    void ChartMouseDown(Qt::MouseButton button);

    // What the window shows.
    bool ShowFlagOn(ShowFlag flag) const;
    bool TTestMode() const { return tTestMode_; }
    int SegmentCount() const { return int(result_.segments.grid.count); }
    const SegmentStatisticsResult& segments() const { return result_.segments; }
    SegmentedContent content() const;
    // The segment table report (the graphics report is report()).
    WindowReport& tableReport() { return *tableReport_; }

  protected:
    void Compute(const WindowInputs& in) override;
    void Show() override;
    void ApplyProfile() override;
    void ProfileApplied() override;
    std::string ResultsText(int filterIndex) override;
    platform::ReportForm FillReport(platform::ReportPaper paper) override;
    platform::Chart* RRIChart() const override { return ChartEBars; }
    platform::Chart* BPChart() const override { return Chart2; }
    void SelectedBPChanged() override;
    void MeasuringChanged(bool on) override;
    void NearestPointChanged(int index) override;
    void LayOut() override;
    void HandingOver() override;

  private:
    void BuildPanels();
    void FillChart(ChartSeriesSet& set, SeriesId id);
    void ScaleValueAxes();
    void PlaceGroupMarks();
    void DiscardStaleTest();
    void SetReadOutsShown(bool shown);
    void ResetTestLabels();
    void EnterMode();
    void LeaveMode();
    int BP() const;
    platform::ReportForm FillTableReport(platform::ReportPaper paper);
    StatgrQRContent reportContent() const;

    StatisticsResult result_;
    SegmentGrid grid_;
    std::array<AxisScale, 2> valueScale_{};  // RRI, blood pressure: as last set
    std::array<bool, ShowFlagCount> show_{}; // the show choices
    bool gridVisible_ = true;
    bool autoScale_ = false; // the Y axes span what is shown
    int penWidth_ = 1;
    bool tTestMode_ = false;
    bool rriFilled_ = false;
    WindowReport* tableReport_ = nullptr;
};

// Registers the window with the main window's Analyse command.
void RegisterSegmentedWindow(QWidget* owner);

} // namespace qen
