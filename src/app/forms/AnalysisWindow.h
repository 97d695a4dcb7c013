#pragma once
// The family of analysis windows: the main window's Analyse commands with
// their checks, the registry of window factories, and the navigation
// protocol every analysis window follows (another window, back to the time
// domain, Open, Exit, Help, display profiles), written once here.
#include <array>
#include <functional>
#include <optional>
#include <string>

#include <QMainWindow>

#include "platform/Prompts.h"

class QMdiArea;
class QToolBar;
class QToolButton;

namespace qen
{

enum class AnalysisKind { Statistics, Segmented, Trend, Histogram, Poincare, AR, FFT };

// What the analysis windows call on the main window.
class MainWindowCommands
{
  public:
    virtual ~MainWindowCommands() = default;
    virtual void Statistics1Click() = 0;
    virtual void EBars1Click() = 0;
    virtual void Trend1Click() = 0;
    virtual void Histogram1Click() = 0;
    virtual void sbScatClick() = 0;
    virtual void ARClick() = 0;
    virtual void FFT1Click() = 0;
    virtual void Timedomainplot1Click() = 0;
    virtual void FileOpen() = 0;
    virtual void FileExit() = 0;
    virtual void RepaintMainChart() = 0;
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

// The checks of the main window's Analyse commands.
std::optional<Refusal> AnalyseCheck(AnalysisKind kind);

// How to create each analysis window; its issue registers it.
using AnalysisWindowFactory = std::function<QWidget*()>;
void RegisterAnalysisWindow(AnalysisKind kind, AnalysisWindowFactory factory);
bool HasAnalysisWindow(AnalysisKind kind);

// Runs the check (beep and message when refused) and creates the window
// as a maximised child of the MDI area. Returns the new window or null.
QWidget* OpenAnalysisWindow(QMdiArea* area, AnalysisKind kind);

// Starts the help program, or says it is not installed.
void RunHelpProgram();

// Base of the analysis windows: toolbar with the eight window buttons and
// Open/Exit, and the handlers of the navigation protocol.
class TAnalysisWindow : public QMainWindow
{
    Q_OBJECT
  public:
    TAnalysisWindow(AnalysisKind kind, QWidget* parent = nullptr);

    AnalysisKind kind() const { return kind_; }
    QToolBar* toolBar() const { return toolBar_; }
    QToolButton* windowButton(int k) const { return windowButtons_[size_t(k)]; }

    // Navigation (each ends the window unless it stays with a message).
    void sbTDClick();
    void sbStatisticsClick();
    void sbEBarsClick();
    void SbTrendClick();
    void sbhistogramClick();
    void sbScatClick();
    void SbARClick();
    void sbFFTClick();
    void SbOpenClick();
    void FileExitItemClick();
    void HelpContents1Click();
    void About1Click();
    void Standard1Click();
    void Presentation2Click();
    void Custom2Click();

    // Ends the window after the current event.
    void Release();

  protected:
    // Re-applies the display profile (and redraws where the window does).
    virtual void ApplyProfile() {}
    // The Statistics window shows the two-line segment messages.
    virtual bool LongSegmentMessages() const { return false; }

  private:
    void WindowButtonClick(const WindowButton& button);
    void OpenOther(AnalysisKind kind);
    void SetDesktop(uint8_t desktop);

    AnalysisKind kind_;
    QToolBar* toolBar_ = nullptr;
    std::array<QToolButton*, WindowButtonCount> windowButtons_{};
};

} // namespace qen
