/*
 * Wires the family of analysis windows. OpenAnalysisWindow runs AnalyseCheck, calls the factory
 * registered for the kind, and shows the window maximised in the MDI area. Each TAnalysisWindow
 * builds the eight window buttons from the shared table, plus menus. Its handlers forward to the
 * main window through the global MainCommands and then release the window, so moving to another
 * view replaces the current window. Desktop profiles go through the shared CurrentDesktop.
 */
#include "app/forms/AnalysisWindow.h"

#include <map>

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "app/RangeSelection.h"
#include "app/Variable.h"
#include "app/forms/About.h"
#include "app/mathpas.h"
#include "base/FileIO.h"
#include "platform/Services.h"

namespace qen
{

// Stays null until the main window sets it; most handlers then do nothing but release.
MainWindowCommands* MainCommands = nullptr;

namespace
{

std::map<AnalysisKind, AnalysisWindowFactory>& Factories()
{
    // A function-local static, so the map exists whenever RegisterAnalysisWindow is first called.
    static std::map<AnalysisKind, AnalysisWindowFactory> factories;
    return factories;
}

int64_t SegmentCount()
{
    return CountSegments(SegmentLength);
}

void Refuse(platform::MsgKind kind, const std::string& text)
{
    // Beeps, then shows text in a message of the given kind with only an OK button.
    platform::prompts().Beep();
    platform::prompts().Show({kind, {}, QString::fromStdString(text), platform::BtnOk});
}

} // namespace

const std::array<WindowButton, WindowButtonCount>& WindowButtons()
{
    // Order sets position: entry k sits at WindowButtonLeft(k), e.g. k = 2 at 576 + 2·40 = 656.
    // Entry 0 has no kind and leads back to the time-domain view.
    static constexpr std::array<WindowButton, WindowButtonCount> buttons = {{
        {"sbTD", std::nullopt, "RIZE Screen", "TD", "Time Domain"},
        {"sbStatistics", AnalysisKind::Statistics, "Statistics", "Stat", "Statistics"},
        {"sbEBars", AnalysisKind::Segmented, "Segmented\nStatistics", "Seg",
         "Segmented Statistics"},
        {"SbTrend", AnalysisKind::Trend, "Trend", "Trend", "Trend"},
        {"sbhistogram", AnalysisKind::Histogram, "Histogram", "Hist", "Histogram"},
        {"sbScat", AnalysisKind::Poincare, "Poincare\nPlot", "Poinc", "Poincare Plot"},
        {"SbAR", AnalysisKind::AR, "Autoregressive\nSpectrum", "AR", "Autoregressive Spectrum"},
        {"sbFFT", AnalysisKind::FFT, "FFT\nSpectrum", "FFT", "FFT Spectrum"},
    }};
    return buttons;
}

std::array<QToolButton*, WindowButtonCount> CreateWindowButtons(QWidget* parent, int top,
                                                                int height, WindowButtonStyle style)
{
    // Buttons belong to parent. The analysis style shows the first line of hint as text and the
    // whole hint as tooltip, e.g. "Segmented\nStatistics" shows "Segmented".
    std::array<QToolButton*, WindowButtonCount> created{};
    for (int k = 0; k < WindowButtonCount; ++k) {
        const WindowButton& b = WindowButtons()[size_t(k)];
        auto* button = new QToolButton(parent);
        button->setObjectName(QString::fromLatin1(b.name));
        if (style == WindowButtonStyle::MainWindow) {
            button->setText(QString::fromLatin1(b.mainText));
            button->setToolTip(QString::fromLatin1(b.mainHint));
        } else {
            button->setText(QString::fromLatin1(b.hint).section('\n', 0, 0));
            button->setToolTip(QString::fromLatin1(b.hint));
        }
        button->setGeometry(WindowButtonLeft(k), top, WindowButtonWidth, height);
        created[size_t(k)] = button;
    }
    return created;
}

std::optional<Refusal> AnalyseCheck(AnalysisKind kind)
{
    using platform::MsgKind;
    // Segmented refuses with Information when there are too few segments and with Warning when
    // there are too many. AR and FFT need SpectralSelectionOk. Every other kind passes.
    switch (kind) {
    case AnalysisKind::Segmented: {
        const auto c = CheckSegmentCount(SegmentCount());
        if (c == SegmentCountCheck::TooFew)
            return Refusal{MsgKind::Information, SegmentCountMessage(c)};
        if (c == SegmentCountCheck::TooMany)
            return Refusal{MsgKind::Warning, SegmentCountMessage(c)};
        return std::nullopt;
    }
    case AnalysisKind::AR:
        if (!SpectralSelectionOk())
            return Refusal{MsgKind::Warning,
                           "Selected file is too short for Spectrum Analysis!\r\n\r\n"
                           "Record Duration must be more than 32 seconds!"};
        return std::nullopt;
    case AnalysisKind::FFT:
        if (!SpectralSelectionOk())
            return Refusal{MsgKind::Warning, "Selected file is too short for FFT Analysis!\r\n\r\n"
                                             "Record Duration must be more than 32 seconds!"};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

void RegisterAnalysisWindow(AnalysisKind kind, AnalysisWindowFactory factory)
{
    // Registering a kind again replaces its earlier factory.
    Factories()[kind] = std::move(factory);
}

bool HasAnalysisWindow(AnalysisKind kind)
{
    return Factories().count(kind) > 0;
}

QWidget* OpenAnalysisWindow(QMdiArea* area, AnalysisKind kind)
{
    // The check comes before the factory lookup, so a refused command beeps and shows its message
    // even when no factory or area exists.
    if (auto refusal = AnalyseCheck(kind)) {
        Refuse(refusal->kind, refusal->text);
        return nullptr;
    }
    auto it = Factories().find(kind);
    if (it == Factories().end() || !area)
        return nullptr;
    QWidget* window = it->second();
    if (!window)
        return nullptr;
    // The sub window is deleted on close; a factory returning null never gets a frame.
    QMdiSubWindow* sub = area->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();
    return window;
}

void RunHelpProgram()
{
    // Starts the help program only when the file is readable and executable, with an error message
    // if starting fails. Otherwise it plays the "help" sound and says the help file is not
    // installed.
    const std::string path = ProgramFile(HelpProgramNames[Edition]);
    const QFileInfo info(QString::fromStdString(path));
    if (FileReadable(path) && info.isExecutable()) {
        if (!platform::launcher().Start(info.absoluteFilePath(), {}, {}))
            platform::prompts().Error(QStringLiteral("The help program could not be started:\r\n") +
                                      info.absoluteFilePath());
        return;
    }
    platform::sound().Play(QStringLiteral("help"));
    platform::prompts().Information(
        QStringLiteral("\nQuilmeria ") + QString::fromLatin1(EditionNames[Edition]) +
        QStringLiteral("- Help file is NOT installed on this computer!"));
}

// Deletes itself when closed; the toolbar Open/Exit and the menu entries share the same handlers.
TAnalysisWindow::TAnalysisWindow(AnalysisKind kind, QWidget* parent)
    : QMainWindow(parent), kind_(kind)
{
    setAttribute(Qt::WA_DeleteOnClose);
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("SpeedBar"));
    toolBar_->setMovable(false);
    addToolBar(toolBar_);

    auto* open = toolBar_->addAction(QStringLiteral("Open"));
    open->setObjectName(QStringLiteral("SbOpen"));
    connect(open, &QAction::triggered, this, [this] { SbOpenClick(); });
    auto* exitAction = toolBar_->addAction(QStringLiteral("Exit"));
    exitAction->setObjectName(QStringLiteral("SbExit"));
    connect(exitAction, &QAction::triggered, this, [this] { FileExitItemClick(); });

    auto* strip = new QWidget(toolBar_);
    // The strip is WindowButtonsRight() = 576 + 8·40 = 896 wide, so the buttons fill its
    // right-hand 320 pixels.
    strip->setFixedSize(WindowButtonsRight(), 40);
    windowButtons_ = CreateWindowButtons(strip, 0, 38, WindowButtonStyle::AnalysisWindow);
    for (size_t k = 0; k < windowButtons_.size(); ++k) {
        const WindowButton& b = WindowButtons()[k];
        // The window's own button runs no command.
        if (b.kind != kind_)
            connect(windowButtons_[k], &QToolButton::clicked, this,
                    [this, &b] { WindowButtonClick(b); });
    }
    toolBar_->addWidget(strip);

    auto* file = menuBar()->addMenu(QStringLiteral("&File"));
    auto* open1 = file->addAction(QStringLiteral("&Open"), this, [this] { SbOpenClick(); });
    open1->setObjectName(QStringLiteral("Open1"));
    open1->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    // Close goes back to the time-domain view.
    auto* close1 = file->addAction(QStringLiteral("Clo&se"), this, [this] { sbTDClick(); });
    close1->setObjectName(QStringLiteral("Close1"));
    close1->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    auto* exit1 = file->addAction(QStringLiteral("Exit"), this, [this] { FileExitItemClick(); });
    exit1->setObjectName(QStringLiteral("Exit1"));
    exit1->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));

    auto* options = menuBar()->addMenu(QStringLiteral("&Options"));
    // Profiles are numbered 1 Standard, 2 Presentation and 3 Custom.
    options->addAction(QStringLiteral("&Standard"), this, [this] { Standard1Click(); })
        ->setObjectName(QStringLiteral("Standard1"));
    options->addAction(QStringLiteral("&Presentation"), this, [this] { Presentation2Click(); })
        ->setObjectName(QStringLiteral("Presentation2"));
    options->addAction(QStringLiteral("&Custom"), this, [this] { Custom2Click(); })
        ->setObjectName(QStringLiteral("Custom2"));

    auto* help = menuBar()->addMenu(QStringLiteral("&Help"));
    auto* contents =
        help->addAction(QStringLiteral("Help Contents"), this, [this] { HelpContents1Click(); });
    contents->setObjectName(QStringLiteral("HelpContents1"));
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    help->addAction(QStringLiteral("About"), this, [this] { About1Click(); })
        ->setObjectName(QStringLiteral("About2"));
}

void TAnalysisWindow::WindowButtonClick(const WindowButton& button)
{
    // A button without a kind leads to the time-domain view; the others go to their handlers,
    // which run their own checks.
    if (!button.kind) {
        sbTDClick();
        return;
    }
    switch (*button.kind) {
    case AnalysisKind::Statistics:
        sbStatisticsClick();
        break;
    case AnalysisKind::Segmented:
        sbEBarsClick();
        break;
    case AnalysisKind::Trend:
        SbTrendClick();
        break;
    case AnalysisKind::Histogram:
        sbhistogramClick();
        break;
    case AnalysisKind::Poincare:
        sbScatClick();
        break;
    case AnalysisKind::AR:
        SbARClick();
        break;
    case AnalysisKind::FFT:
        sbFFTClick();
        break;
    }
}

void TAnalysisWindow::Release()
{
    // The MDI frame of the window goes with it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->deleteLater();
    else
        deleteLater();
}

void TAnalysisWindow::OpenOther(AnalysisKind kind)
{
    // Without MainCommands the window stays open, unlike sbTDClick, which releases anyway.
    if (!MainCommands)
        return;
    switch (kind) {
    case AnalysisKind::Statistics:
        MainCommands->Statistics1Click();
        break;
    case AnalysisKind::Segmented:
        MainCommands->EBars1Click();
        break;
    case AnalysisKind::Trend:
        MainCommands->Trend1Click();
        break;
    case AnalysisKind::Histogram:
        MainCommands->Histogram1Click();
        break;
    case AnalysisKind::Poincare:
        MainCommands->sbScatClick();
        break;
    case AnalysisKind::AR:
        MainCommands->ARClick();
        break;
    case AnalysisKind::FFT:
        MainCommands->FFT1Click();
        break;
    }
    Release();
}

void TAnalysisWindow::sbTDClick()
{
    if (MainCommands)
        MainCommands->Timedomainplot1Click();
    Release();
}

void TAnalysisWindow::sbStatisticsClick()
{
    OpenOther(AnalysisKind::Statistics);
}
void TAnalysisWindow::SbTrendClick()
{
    OpenOther(AnalysisKind::Trend);
}
void TAnalysisWindow::sbhistogramClick()
{
    OpenOther(AnalysisKind::Histogram);
}
void TAnalysisWindow::sbScatClick()
{
    OpenOther(AnalysisKind::Poincare);
}

void TAnalysisWindow::sbEBarsClick()
{
    // Uses the same segment check as AnalyseCheck, but the text is cut at its first CRLF unless
    // LongSegmentMessages is true, e.g. "A\r\nB" becomes "A". A refused window stays open.
    const auto check = CheckSegmentCount(SegmentCount());
    if (check != SegmentCountCheck::Ok) {
        std::string text = SegmentCountMessage(check);
        if (!LongSegmentMessages())
            text = text.substr(0, text.find("\r\n"));
        Refuse(check == SegmentCountCheck::TooFew ? platform::MsgKind::Information
                                                  : platform::MsgKind::Warning,
               text);
        return;
    }
    OpenOther(AnalysisKind::Segmented);
}

void TAnalysisWindow::SbARClick()
{
    if (!SpectralSelectionOk()) {
        // The messages here are shorter than those of the main window's check in AnalyseCheck.
        Refuse(platform::MsgKind::Warning, "Selected file is too short for AR Analysis!");
        return;
    }
    OpenOther(AnalysisKind::AR);
}

void TAnalysisWindow::sbFFTClick()
{
    if (!SpectralSelectionOk()) {
        Refuse(platform::MsgKind::Warning, "Selected file is too short for FFT Analysis!");
        return;
    }
    OpenOther(AnalysisKind::FFT);
}

void TAnalysisWindow::SbOpenClick()
{
    if (MainCommands) {
        // Opens a file, shows the time-domain view, then ends this window.
        MainCommands->FileOpen();
        MainCommands->Timedomainplot1Click();
    }
    Release();
}

void TAnalysisWindow::FileExitItemClick()
{
    if (MainCommands) {
        // Release only schedules deletion, so the second Timedomainplot1Click runs while this
        // window still exists.
        MainCommands->Timedomainplot1Click();
        MainCommands->FileExit();
        MainCommands->RepaintMainChart();
    }
    Release();
    if (MainCommands)
        MainCommands->Timedomainplot1Click();
}

void TAnalysisWindow::HelpContents1Click()
{
    RunHelpProgram();
}
void TAnalysisWindow::About1Click()
{
    ShowAboutBox();
}

void TAnalysisWindow::SetDesktop(uint8_t desktop)
{
    // CurrentDesktop is shared by all windows; ApplyProfile does nothing unless a subclass
    // overrides it.
    CurrentDesktop = desktop;
    ApplyProfile();
}

void TAnalysisWindow::Standard1Click()
{
    SetDesktop(1);
}
void TAnalysisWindow::Presentation2Click()
{
    SetDesktop(2);
}
void TAnalysisWindow::Custom2Click()
{
    SetDesktop(3);
}

} // namespace qen
