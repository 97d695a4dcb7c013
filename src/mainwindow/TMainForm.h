#pragma once
// The main window: an MDI frame whose children are the analysis windows;
// behind them, filling the client area, the time-domain view. It owns the
// menus and the toolbar and runs start-up and shutdown.
#include <array>
#include <map>
#include <memory>

#include <QMainWindow>

#include "window/AnalysisWindow.h"
#include "window/Desktops.h"

class QAction;
class QMdiArea;
class QMenu;
class QTimer;
class QToolButton;

namespace qen
{

class TimeDomainView;
class TIntroPanel;
class TIntroHintPanel;
class TYscDlgForm;
class TPatientDlgForm;
class TMarkerDlgForm;
class RangeCommands;
class TimedQR;
class FileOpening;
namespace convert
{
class TCSVFileDlgForm;
class TCHTFileDlgForm;
class TTXTFileDlgForm;
class TOUTFileDlgForm;
} // namespace convert

class TMainForm : public QMainWindow, public MainWindowCommands, public ProfilePreview
{
    Q_OBJECT
  public:
    // How long the program is idle (no window opened, no load) before the
    // memory that closed windows and loads freed goes back to the system.
    static constexpr int FreeMemoryIdleMs = 30000;

    // Builds the window from the current globals; FormCreate starts the program.
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    QMdiArea* mdiArea() const { return mdiArea_; }
    TimeDomainView* timeView() const { return timeView_; }
    QAction* action(const QString& name) const;
    QToolButton* windowButton(int k) const { return windowButtons_[size_t(k)]; }
    TIntroPanel* intro() const { return intro_; }
    TIntroHintPanel* introHint() const { return introHint_; }
    RangeCommands* rangeCommands() const { return rangeCommands_; }
    FileOpening* opening() const { return opening_.get(); }

    // Step 19 of the start-up: the parameters name a recording to load.
    void LoadCommandLine(const QStringList& parameters);

    // Start-up: flavour 'c' standard edition, 'h' QZ edition; programFolder
    // is where the executable lies (the program folder unless the registry
    // names another).
    void FormCreate(char flavour, const QString& programFolder = {});

    // Commands the analysis windows call; OpenAnalysis is also the Analyse
    // menu's and the window buttons' command.
    void OpenAnalysis(AnalysisKind kind) override;
    void Timedomainplot1Click() override;
    void FileOpen() override;
    void FileExit() override;
    void RepaintMainChart() override;
    const platform::Chart* LogoChart() const override;

    // The main window's small commands.
    void Yscale1Click();
    void System1Click();
    void sbPatientClick();
    void HelpContents1Click();
    void sbExecTALClick();
    void sbShowMarClick();
    void SpeedButton1Click();
    void RRIChartEditor1Click();
    void BPChartEditor1Click();
    void About2Click();

    // Live preview of the Time Diagram page of the profile dialog.
    void PreviewSeriesColour(int series, int64_t colour) override;
    void PreviewPanelColour(int64_t colour) override;
    void PreviewGradientStart(int64_t colour) override;
    void PreviewGradientVisible(bool visible) override;
    void PreviewGradientDirection(int direction) override;
    void PreviewGridColour(int64_t colour) override;
    void PreviewAxisColour(int64_t colour) override;
    void PreviewMarkerColour(int marker, int64_t colour) override;
    void PreviewCursorColour(int64_t colour) override;
    void PreviewSegmentColour(int64_t colour) override;
    void PreviewRRIPenWidth(int width) override;

    // Enables the commands that need a recording.
    void SetRecordingCommandsEnabled(bool enabled);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildMenus();
    void BuildToolbar();
    void LayOutNow();
    // The memory freed so far goes back to the system once the program has
    // been FreeMemoryIdleMs without an opening or a load: a window opened
    // again before then reuses it as it is.
    void ReturnFreeMemoryWhenIdle();
    void UpdateAnalyseAvailability();
    QAction* AddAction(QMenu* menu, const QString& name, const QString& caption,
                       void (TMainForm::*handler)(), const QString& shortcut = {});
    void RepaintCharts();
    void RegisterConverters();

    QMdiArea* mdiArea_ = nullptr;
    TimeDomainView* timeView_ = nullptr;
    TIntroPanel* intro_ = nullptr;
    TIntroHintPanel* introHint_ = nullptr;
    TDesktopForm* desktopForm_ = nullptr;
    TYscDlgForm* yscDlg_ = nullptr;
    TPatientDlgForm* patientDlg_ = nullptr;
    TMarkerDlgForm* markerDlg_ = nullptr;
    RangeCommands* rangeCommands_ = nullptr;
    std::unique_ptr<TimedQR> timedQR_;
    std::unique_ptr<FileOpening> opening_;
    convert::TCSVFileDlgForm* csvDlg_ = nullptr;
    convert::TCHTFileDlgForm* chtDlg_ = nullptr;
    convert::TTXTFileDlgForm* txtDlg_ = nullptr;
    convert::TOUTFileDlgForm* outDlg_ = nullptr;
    std::map<QString, QAction*> actions_;
    std::map<AnalysisKind, QAction*> analyseItems_;
    std::array<QToolButton*, WindowButtonCount> windowButtons_{};
    QTimer* freeMemoryTimer_ = nullptr;
    bool closing_ = false;
    bool recordingShown_ = false; // a recording is loaded and its commands are on
};

} // namespace qen
