#pragma once
// The family of analysis windows. A window declares what it is (caption,
// profile page, results-file types, whether it has charts, blood-pressure
// buttons or a measurement mode), declares its choices and implements its
// computation and its presentation; the family holds the choices, runs the
// pipeline (inputs -> choices loaded -> compute -> profile -> show ->
// choices stored) and owns every command the windows share: the toolbar
// with the eight window buttons, the menus, Save As, Print, Preview with its
// busy guard, Printer Setup, the two charts as bitmap files, on the
// clipboard and in their editors, the display profiles and Preferences,
// Help, About, the navigation protocol, the SP/MP/DP/PP buttons and the
// measurement mode.
// HACKING.md ("The analysis-window family") shows how a window is built.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QPointer>

#include "model/AnalysisInput.h"
#include "platform/Prompts.h"
#include "platform/ReportForm.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "state/WindowInputs.h"
#include "window/WindowChoices.h"

class QAction;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;

namespace qen::platform
{
class Chart;
class ChartSeries;
} // namespace qen::platform

namespace qen
{

enum class AnalysisKind { Statistics, Segmented, Trend, Histogram, Poincare, AR, FFT };

// What the analysis windows call on the main window.
class MainWindowCommands
{
  public:
    virtual ~MainWindowCommands() = default;
    // The Analyse command of a window: its check (a refusal beeps and says
    // why), then the window in front of the time-domain view.
    virtual void OpenAnalysis(AnalysisKind kind) = 0;
    virtual void Timedomainplot1Click() = 0;
    virtual void FileOpen() = 0;
    virtual void FileExit() = 0;
    virtual void RepaintMainChart() = 0;
    // The logo chart every report copies into its head; null when there is none.
    virtual const platform::Chart* LogoChart() const { return nullptr; }
};

// The eight window buttons that every toolbar holds, in this order, button k
// at WindowButtonLeft(k): the time-domain view, then the seven analysis
// windows.
struct WindowButton {
    const char* name;
    std::optional<AnalysisKind> kind; // none: back to the time-domain view
    const char* hint;                 // on an analysis window: two lines, the first its caption
    const char* mainText;             // on the main window
    const char* mainHint;
};
inline constexpr int WindowButtonCount = 8;
inline constexpr int WindowButtonsLeft = 576;
inline constexpr int WindowButtonWidth = 40;
const std::array<WindowButton, WindowButtonCount>& WindowButtons();
constexpr int WindowButtonLeft(int k)
{
    return WindowButtonsLeft + k * WindowButtonWidth;
}
// Where the row of window buttons ends.
constexpr int WindowButtonsRight()
{
    return WindowButtonLeft(WindowButtonCount);
}

enum class WindowButtonStyle { MainWindow, AnalysisWindow };
// The eight buttons as children of parent, at the top given and of the
// height given, with the captions of the style; the caller connects them.
std::array<QToolButton*, WindowButtonCount>
CreateWindowButtons(QWidget* parent, int top, int height, WindowButtonStyle style);

// The main window in use (set by the main window).
extern MainWindowCommands* MainCommands;

// A refused Analyse command: its message box.
struct Refusal {
    platform::MsgKind kind;
    std::string text;
};

// Who asks before a window opens: the main window's Analyse commands, or an
// analysis window's button, whose texts are shorter (and whose segment
// message is its first line unless the window shows the long ones).
enum class CheckWording { Menu, WindowButton, WindowButtonFirstLine };

// The checks before a window opens.
std::optional<Refusal> AnalyseCheck(AnalysisKind kind, CheckWording wording = CheckWording::Menu);

// How to create each analysis window; its window registers it (an empty
// factory takes a window out again).
using AnalysisWindowFactory = std::function<QWidget*()>;
void RegisterAnalysisWindow(AnalysisKind kind, AnalysisWindowFactory factory);
bool HasAnalysisWindow(AnalysisKind kind);

// Runs the check (beep and message when refused), creates the window, runs
// its pipeline and shows it as a maximised child of the MDI area. Returns the
// new window or null.
QWidget* OpenAnalysisWindow(QMdiArea* area, AnalysisKind kind);

// Starts the help program of the edition (1: QZ), or says it is not installed.
void RunHelpProgram(uint8_t edition);

// The folder results are saved in (UsableResultsDir); when the results
// folder is gone, the user is told once a run where they go instead.
std::string ResultsFolder();

// A chart as a bitmap file of its on-screen size, asked for with the "Save
// to Bitmap" dialog in the results folder; a failure is shown. True when the
// dialog was confirmed (the caller repaints its charts then).
bool SaveChartBitmap(platform::Chart& chart);

// ---- Inputs ------------------------------------------------------------------

// Choices every window shares, range-checked: a hand-edited settings file
// cannot give a series or a decimal count outside its range. Each has one
// store the windows read: the blood-pressure series common slot 106, which
// SelectedBP follows; the decimals DecimalsBasic and DecimalsExtended (read
// from slots 6 and 7 at start-up), which the slots follow. The setters keep
// the two together.
int SelectedBPSetting();          // 1..4 (0 and others read as 1)
int ClampDecimals(int64_t value); // 0..10
int BasicDecimals();              // 0..10
int ExtendedDecimals();           // 0..10
void SetSelectedBP(int bp);
void SetDecimals(int basic, int extended);
// The fill of a profile's pattern choice (0 Solid, 1 None, 2 Horizontal,
// 3 Vertical, 4 Diagonal, 5 Back. Diagonal, 6 Cross, 7 Diagonal Cross);
// anything else fills solid.
Qt::BrushStyle ProfilePattern(int64_t index);

// ---- Reports -------------------------------------------------------------------

// One printout of a window: how it is filled for a paper, and the busy flag
// that keeps a second preview of it from starting while one is open.
class WindowReport
{
  public:
    using Fill = std::function<platform::ReportForm(platform::ReportPaper)>;
    explicit WindowReport(Fill fill) : fill_(std::move(fill)) {}

    // The form of the current ReportFormat (0 A4, else Letter), filled anew.
    platform::ReportForm Form() const;
    bool Print();
    bool Preview(QWidget* parent);
    bool PreviewBusy() const { return busy_; }

  private:
    Fill fill_;
    bool busy_ = false;
};

// ---- The family ----------------------------------------------------------------

// The commands of a further printout (the Trend window's statistics report):
// two File menu items after Print Preview and two toolbar buttons.
struct ReportCommandNames {
    QString printItem, printCaption;     // e.g. "PrintTrendStatistics1", "Print Trend Statistics"
    QString previewItem, previewCaption; // e.g. "PrintPreviewTrendStatistics1", ...
    QString printButton, printHint;      // e.g. "SpeedButton3", "Print Trend Statistics"
    QString previewButton, previewHint;
    int printLeft = 0, previewLeft = 0; // toolbar positions; 0: no button
};

// What a window is. Everything but kind and caption is optional.
struct AnalysisWindowSpec {
    AnalysisKind kind = AnalysisKind::Statistics;
    QString caption;         // window title ("Statistics")
    int preferencesPage = 0; // page of the display-profile dialog; 0: no Preferences
    // Save As: the save dialog's file types ("Statistics files (*.txt)");
    // the chosen one's 1-based index is passed to ResultsText.
    QStringList resultsFilters;
    // Charts: bitmap, clipboard and editor commands for the RRI and BP charts.
    bool chartCommands = false;
    // The look of both charts on the window's profile page (SettingsSlots.h,
    // e.g. &trend::Look), applied with the profile; null: the window's own.
    const ChartLookSlots* chartLook = nullptr;
    QString saveRRICaption = QStringLiteral("Save RRI as BMP File");
    QString saveBPCaption = QStringLiteral("Save BP as BMP File");
    QString copyRRICaption = QStringLiteral("Copy RRI to Clipboard");
    QString copyBPCaption = QStringLiteral("Copy BP to Clipboard");
    QString printerSetupCaption = QStringLiteral("P&rinter Setup");
    // The SP, MP, DP, PP buttons (SelectedBP), from this toolbar position on.
    bool bpButtons = false;
    int bpButtonsLeft = 440;
    // The BP chart's bottom axis is a scale of the readings too (not time
    // or frequency): without readings it goes with the value axis.
    bool bpReadingsOnBottomAxis = false;
    // The measurement toggle sbValues at this toolbar position.
    bool measurement = false;
    int measurementLeft = 540;
};

class TAnalysisWindow : public QMainWindow
{
    Q_OBJECT
  public:
    explicit TAnalysisWindow(AnalysisWindowSpec spec, QWidget* parent = nullptr);
    ~TAnalysisWindow() override;

    const AnalysisWindowSpec& spec() const { return spec_; }
    AnalysisKind kind() const { return spec_.kind; }

    // The pipeline at creation: inputs -> choices loaded -> Compute -> profile
    // -> Show -> choices stored.
    void Start();
    // The same again for the current recording and range.
    void Recompute();

    // ---- Components
    QToolBar* toolBar() const { return toolBar_; }
    QWidget* toolStrip() const { return strip_; }
    QToolButton* windowButton(int k) const { return windowButtons_[size_t(k)]; }
    QToolButton* toolButton(const QString& name) const;
    QAction* action(const QString& name) const;
    QMenu* fileMenu() const { return fileMenu_; }
    QMenu* optionsMenu() const { return optionsMenu_; }
    QMenu* helpMenu() const { return helpMenu_; }
    // The window's own menu (Show), placed between File and Options.
    QMenu* AddOwnMenu(const QString& title, const QString& name);
    // A toolbar button of the window at x (the file buttons stand at 8..139,
    // the window buttons from 576 on). A command of the bundled icon set
    // (known by its hint) shows its icon, the same in every window.
    static constexpr int ToolSize = 24;
    QToolButton* AddToolButton(const QString& name, const QString& text, const QString& hint,
                               int left, int width = ToolSize);
    QToolButton* bpButton(int bp) const; // 1 SP .. 4 PP
    QToolButton* measurementButton() const { return measureButton_; }
    const WindowInputs& inputs() const { return inputs_; }

    // ---- Commands (also bound to the toolbar and the menus)
    // The window buttons: back to the time-domain view (also Close), or
    // another analysis window in place of this one after the button's check.
    void sbTDClick();
    void OpenOther(AnalysisKind kind);
    void SbOpenClick();
    void FileExitItemClick();
    void HelpContents1Click();
    void About1Click();
    void Standard1Click();
    void Presentation2Click();
    void Custom2Click();
    void Preferences1Click();
    void FileSaveAsItemClick();
    void SbPrintClick();
    void sbPreviewClick();
    void FilePrintSetupItemClick();
    void SaveAsBMP1Click();
    void SaveAsBMP2Click();
    void CopytoClipboard1Click();
    void CopytoClipboard2Click();
    void RRIChartEditor1Click();
    void BPChartEditor1Click();
    void SelectBP(int bp); // the SP .. PP buttons
    void SetMeasuring(bool on);

    // Ends the window after the current event.
    void Release();

    WindowReport& report() { return report_; }
    // A further printout with its own commands and busy guard.
    WindowReport& AddReport(WindowReport::Fill fill, const ReportCommandNames& names);
    bool Measuring() const { return measuring_; }
    int NearestPoint() const { return nearest_; }

  protected:
    // ---- What a window implements
    // The computation: from the inputs into the window's results.
    virtual void Compute(const WindowInputs& in) = 0;
    // Fills the window's controls from its results (no arithmetic).
    virtual void Show() = 0;
    // Applies the current display profile to the window's own controls; the
    // family has set the profile ticks and Preferences before.
    virtual void ApplyProfile() {}
    // After a profile command (Standard, Presentation, Custom, Preferences
    // confirmed): what the window redraws besides ApplyProfile.
    virtual void ProfileApplied() {}
    // The results file; filterIndex is the save dialog's chosen type
    // (1-based). Only the text: the family repaints the charts around it.
    virtual std::string ResultsText(int filterIndex) { return {}; }
    // Called before the save dialog and after a type was chosen.
    virtual int ResultsFilterIndex() const { return 1; }
    virtual void ResultsFilterChosen(int filterIndex) {}
    // The report on a paper: a new form with ReportFrame's head (its logo
    // ReportLogo()) and foot.
    virtual platform::ReportForm FillReport(platform::ReportPaper paper);
    // The RRI and BP charts of the chart commands.
    virtual platform::Chart* RRIChart() const { return nullptr; }
    virtual platform::Chart* BPChart() const { return nullptr; }
    // SelectedBP changed (SelectedBP and slot 106 are already set).
    virtual void SelectedBPChanged() {}
    // Whether the range holds a reading of the blood-pressure series the BP
    // chart shows (the selected one unless the window says otherwise).
    virtual bool BPChartHasReadings() const;
    // Measurement mode: switched, and the point under the mouse changed.
    virtual void MeasuringChanged(bool on) {}
    virtual void NearestPointChanged(int index) {}
    // The Statistics window shows the two-line segment messages.
    virtual bool LongSegmentMessages() const { return false; }
    // Lays the window's controls out on client() when it changes size (`Velikost`).
    virtual void LayOut() {}
    // The window is about to hand over to another view, window or file
    // (not on Exit or its own close).
    virtual void HandingOver() {}

    // ---- What the family gives
    // The central area the window lays its controls on.
    QWidget* client() const { return client_; }
    // The logo every report copies into its head: the main window's logo
    // chart; null (the built-in logo curve) without a main window.
    const platform::Chart* ReportLogo() const;
    // The window's choices, declared once in its constructor. The family
    // loads them from their slots before Compute and after a profile
    // command (a choice kept in the profile is the new profile's), and
    // stores them after Show; a change through a control writes its slot.
    // The window declares and sets them; it cannot load or store them.
    WindowChoices& choices() { return choices_; }
    // Controls the measurement mode disables besides the family's commands.
    void LockWhileMeasuring(QWidget* control) { measureLocked_.emplace_back(control); }
    void LockWhileMeasuring(QAction* action) { measureLockedActions_.emplace_back(action); }
    // What a mode of the window (measurement, the t-test) does to the
    // commands: every one that would change the data or leave the window is
    // disabled while locked; Open stays.
    void LockCommands(bool on);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The series of measurement points: the nearest point of the RRI chart's
    // series to the mouse is circled on both charts, in the cursor colour of
    // the chart look (or the colour given when the window has no look).
    void SetMeasurementSeries(platform::ChartSeries* rriPoints, platform::ChartSeries* bpPoints,
                              const QColor& circle = Qt::black);
    // Applies the profile ticks and runs ApplyProfile.
    void ApplyDisplayProfile();
    // Whether the range holds a reading of s.
    bool RangeHasReadings(SeriesId s) const;
    // The BP chart says "no readings" while BPChartHasReadings is false,
    // instead of drawing a made-up scale; runs before every Show and
    // SelectedBPChanged.
    void NoteBPReadings();
    // Band limits confirmed in the window (Area Limits): kept for every later
    // window and in this one's inputs.
    void SetBandLimits(const TBandLimits& bands);

  private:
    void BuildToolBar();
    void BuildMenus();
    void SetDesktop(uint8_t desktop);
    void ProfileCommandDone();
    void SaveChartAsBitmap(platform::Chart* chart);
    // Both charts drawn anew (a transient cursor line goes), after a dialog
    // of the File menu.
    void RepaintCharts();
    void ChartMouseMove(platform::Chart* chart, const QPoint& pos);
    QAction* AddAction(QMenu* menu, const QString& name, const QString& caption,
                       void (TAnalysisWindow::*handler)(), const QString& shortcut = {});

    AnalysisWindowSpec spec_;
    WindowInputs inputs_;
    FamilyChoices choices_;
    WindowReport report_;
    QToolBar* toolBar_ = nullptr;
    QWidget* strip_ = nullptr;
    QWidget* client_ = nullptr;
    std::array<QToolButton*, WindowButtonCount> windowButtons_{};
    std::array<QToolButton*, 5> bpButtons_{};
    QToolButton* measureButton_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* optionsMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    bool measuring_ = false;
    int nearest_ = -1;
    platform::ChartSeries* measureRRI_ = nullptr;
    platform::ChartSeries* measureBP_ = nullptr;
    QColor circleColour_;
    std::vector<std::unique_ptr<WindowReport>> moreReports_;
    std::vector<QPointer<QWidget>> measureLocked_;
    std::vector<QPointer<QAction>> measureLockedActions_;
};

} // namespace qen
