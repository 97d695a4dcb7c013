/*
 * Supplies the frame shared by the analysis windows and the helpers around it. Windows are made
 * through a registry of factories keyed by analysis kind. OpenAnalysisWindow runs AnalyseCheck
 * first, then builds the window, calls Start and shows it maximized and frameless in the MDI area.
 * Each TAnalysisWindow builds its toolbar strip and menus in the constructor, and Start and
 * Recompute run the pipeline: read inputs, load choices, Compute, apply the display profile, note
 * empty blood-pressure charts, Show, store choices. Navigation goes through the global
 * MainCommands before the window releases itself, and measurement mode locks commands and tracks
 * the nearest RRI point under the mouse.
 */
#include "window/AnalysisWindow.h"

#include <algorithm>
#include <map>
#include <tuple>

#include <QFileInfo>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "base/FileIO.h"
#include "platform/Chart.h"
#include "platform/ChartEditor.h"
#include "platform/QtText.h"
#include "platform/ReportOutput.h"
#include "platform/Services.h"
#include "platform/ToolIcon.h"
#include "settings/ProfileSlots.h"
#include "settings/SystemSettings.h"
#include "state/CurrentInput.h"
#include "state/RangeSelection.h"
#include "state/SettingsSlots.h"
#include "state/StatisticsState.h"
#include "window/About.h"
#include "window/Desktops.h"
#include "window/ReportFrame.h"

namespace qen
{

// Every use in this file checks it for null before calling through it, so reports carry no logo
// and navigation opens nothing while it is unset.
MainWindowCommands* MainCommands = nullptr;

namespace
{

// A function-local static, so the registry exists on first use whatever order registrations run in
// during static initialisation.
std::map<AnalysisKind, AnalysisWindowFactory>& Factories()
{
    static std::map<AnalysisKind, AnalysisWindowFactory> factories;
    return factories;
}

int64_t SegmentCount()
{
    return CountRangeSegments();
}

// Beeps, then shows the text in a message box of the given kind with an OK button only.
void Refuse(platform::MsgKind kind, const std::string& text)
{
    platform::prompts().Beep();
    platform::prompts().Show({kind, {}, QString::fromStdString(text), platform::BtnOk});
}

// Window buttons sit one pixel below the strip's top and are three pixels shorter than it.
constexpr int StripHeight = 30;
constexpr int ToolIconSize = 18, WindowIconSize = 22;

// The bundled icon of each toolbar command, by its hint: a command looks
// the same in every window that has it.
const char* ToolIcon(const QString& hint)
{
    // A hint not listed here gives nullptr, and the button keeps its text with no icon. The
    // segment and trend print commands share the same two table icons.
    static const std::map<QString, const char*> icons = {
        {QStringLiteral("Exit"), "exit"},
        {QStringLiteral("Open"), "open"},
        {QStringLiteral("Save As"), "saveas"},
        {QStringLiteral("Print"), "print"},
        {QStringLiteral("Print Preview"), "preview"},
        {QStringLiteral("Print Segm. Statistics"), "printtable"},
        {QStringLiteral("Print Preview Segm. Statistics"), "previewtable"},
        {QStringLiteral("Print Trend Statistics"), "printtable"},
        {QStringLiteral("Print Preview Trend Statistics"), "previewtable"},
        {QStringLiteral("Measurement"), "measure"},
        {QStringLiteral("t-test"), "ttest"},
        {QStringLiteral("mean +/- std"), "meansd"},
        {QStringLiteral("mean + std"), "meanbar"},
        {QStringLiteral("mean"), "mean"},
        {QStringLiteral("std"), "std"},
        {QStringLiteral("Time Diagram"), "timediagram"},
        {QStringLiteral("Show Time Segments"), "segments"},
        {QStringLiteral("Trend of Whole File"), "trendwhole"},
        {QStringLiteral("Trend of Zoomed File"), "trendzoomed"},
        {QStringLiteral("Trend of Segments"), "trendsegments"},
        {QStringLiteral("Bar Plot"), "bars"},
        {QStringLiteral("Gauss Fit"), "gauss"},
        {QStringLiteral("Show Statistics"), "statmarks"},
        {QStringLiteral("Show Table"), "table"},
        {QStringLiteral("Show Results"), "results"},
        {QStringLiteral("Set Class Interval"), "classinterval"},
        {QStringLiteral("Show Points"), "points"},
        {QStringLiteral("Show Slope"), "slope"},
        {QStringLiteral("Show SD"), "sd"},
        {QStringLiteral("Show Ellipse"), "ellipse"},
        {QStringLiteral("Axis Scale"), "yscale"},
        {QStringLiteral("Units - Absolute/Normalized"), "units"},
        {QStringLiteral("Area Limits"), "arealimits"},
        {QStringLiteral("Area"), "area"},
        {QStringLiteral("Line Plot"), "lineplot"},
        {QStringLiteral("Smooth"), "smooth"},
    };
    auto it = icons.find(hint);
    return it == icons.end() ? nullptr : it->second;
}

// The eight window buttons' icons, in their order.
constexpr const char* WindowIcons[WindowButtonCount] = {"timedomain", "statistics", "segmented",
                                                        "trend",      "histogram",  "poincare",
                                                        "arspectrum", "fftspectrum"};

// Loads the SVG from the resource path built from the name, so "exit" becomes ":/icons/exit.svg",
// and shows the icon without text.
void SetIcon(QToolButton* b, const char* icon, int size)
{
    b->setIcon(platform::ToolIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon)), size));
    b->setIconSize(QSize(size, size));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

} // namespace

// One entry per window button, in the order of WindowIcons and of the positions from
// WindowButtonLeft. The first entry has no analysis kind and leads back to the main window's
// time-domain view.
const std::array<WindowButton, WindowButtonCount>& WindowButtons()
{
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
    // Value-initialised to null pointers, and each slot is filled in the loop.
    std::array<QToolButton*, WindowButtonCount> created{};
    for (int k = 0; k < WindowButtonCount; ++k) {
        const WindowButton& b = WindowButtons()[size_t(k)];
        auto* button = new QToolButton(parent);
        button->setObjectName(QString::fromLatin1(b.name));
        if (style == WindowButtonStyle::MainWindow) {
            button->setText(QString::fromLatin1(b.mainText));
            button->setToolTip(QString::fromLatin1(b.mainHint));
        } else {
            // Analysis windows show only the hint's first line on the button, so a two-line hint
            // reads its first line there and both lines in the tooltip.
            button->setText(QString::fromLatin1(b.hint).section('\n', 0, 0));
            button->setToolTip(QString::fromLatin1(b.hint));
        }
        // Buttons are placed by index, so their order in the table is their order on screen.
        button->setGeometry(WindowButtonLeft(k), top, WindowButtonWidth, height);
        SetIcon(button, WindowIcons[k], WindowIconSize);
        created[size_t(k)] = button;
    }
    return created;
}

// Returns nullopt when the window may open, otherwise the message kind and text to refuse with.
std::optional<Refusal> AnalyseCheck(AnalysisKind kind, CheckWording wording)
{
    using platform::MsgKind;
    switch (kind) {
    case AnalysisKind::Segmented: {
        const auto c = CheckSegmentCount(SegmentCount());
        if (c == SegmentCountCheck::Ok)
            return std::nullopt;
        std::string text = SegmentCountMessage(c);
        if (wording == CheckWording::WindowButtonFirstLine)
            text = text.substr(0, text.find("\r\n"));
        // Too few segments is informational, and any other failed count is a warning.
        return Refusal{c == SegmentCountCheck::TooFew ? MsgKind::Information : MsgKind::Warning,
                       text};
    }
    case AnalysisKind::AR:
    case AnalysisKind::FFT: {
        if (SpectralSelectionOk())
            return std::nullopt;
        const bool menu = wording == CheckWording::Menu;
        // FFT always names itself. AR reads "Spectrum" in the menu wording and "AR" otherwise, so
        // a window button gives "Selected file is too short for AR Analysis!".
        const char* name = kind == AnalysisKind::FFT ? "FFT" : menu ? "Spectrum" : "AR";
        std::string text = "Selected file is too short for " + std::string(name) + " Analysis!";
        // Only the menu wording adds the duration requirement.
        if (menu)
            text += "\r\n\r\nRecord Duration must be more than 32 seconds!";
        return Refusal{MsgKind::Warning, text};
    }
    // Every other kind opens without a check.
    default:
        return std::nullopt;
    }
}

void RegisterAnalysisWindow(AnalysisKind kind, AnalysisWindowFactory factory)
{
    // An empty factory unregisters the kind, which disables its window buttons through
    // HasAnalysisWindow.
    if (factory)
        Factories()[kind] = std::move(factory);
    else
        Factories().erase(kind);
}

bool HasAnalysisWindow(AnalysisKind kind)
{
    return Factories().count(kind) > 0;
}

QWidget* OpenAnalysisWindow(QMdiArea* area, AnalysisKind kind)
{
    // The check runs before the factory lookup, so a refused kind shows its message even when no
    // window is registered for it.
    if (auto refusal = AnalyseCheck(kind)) {
        Refuse(refusal->kind, refusal->text);
        return nullptr;
    }
    auto it = Factories().find(kind);
    // An unregistered kind, a null area or a factory that yields nothing returns nullptr with
    // nothing shown.
    if (it == Factories().end() || !area)
        return nullptr;
    QWidget* window = it->second();
    if (!window)
        return nullptr;
    // The window computes and fills itself before it is first shown.
    if (auto* analysis = qobject_cast<TAnalysisWindow*>(window))
        analysis->Start();
    // The window fills the main window's client area like the view it
    // stands in for: no frame of its own.
    QMdiSubWindow* sub = area->addSubWindow(window, Qt::FramelessWindowHint);
    // Closing the frame deletes it, and with it the window it holds.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Laid out at the size it will have: shown once, not at a passing size.
    sub->resize(area->viewport()->size());
    sub->showMaximized();
    return window;
}

void RunHelpProgram(uint8_t edition)
{
    // The help program is looked up in the program folder by edition.
    const std::string path = ProgramFile(HelpProgramNames[edition]);
    const QFileInfo info(QString::fromStdString(path));
    // Started only when the file is readable and executable. A failed start shows an error and
    // skips the fallback below.
    if (FileReadable(path) && info.isExecutable()) {
        if (!platform::launcher().Start(info.absoluteFilePath(), {}, {}))
            platform::prompts().Error(QStringLiteral("The help program could not be started:\r\n") +
                                      info.absoluteFilePath());
        return;
    }
    // Otherwise plays the help sound and tells that this edition's help is not installed.
    platform::sound().Play(QStringLiteral("help"));
    platform::prompts().Information(
        QStringLiteral("\nQuilmeria ") + QString::fromLatin1(EditionNames[edition]) +
        QStringLiteral("- Help file is NOT installed on this computer!"));
}

std::string ResultsFolder()
{
    std::string notice;
    std::string folder = UsableResultsDir(notice);
    // A non-empty notice is shown, and the folder is returned either way.
    if (!notice.empty())
        platform::prompts().Information(Q(notice));
    return folder;
}

bool SaveChartBitmap(platform::Chart& chart)
{
    // The dialog keeps the last name, as one dialog of the program would.
    static QString lastName;
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Save to Bitmap");
    request.initialDir = Q(ResultsFolder());
    request.fileName = lastName;
    request.filters = {QStringLiteral("Bitmap Files (*.bmp)")};
    request.defaultSuffix = QStringLiteral("BMP");
    const platform::FileDialogResult picked = platform::fileDialogs().Save(request);
    if (!picked.accepted || picked.fileName.isEmpty())
        return false;
    // Only the file name is kept, so the next dialog proposes it again inside the results folder.
    lastName = QFileInfo(picked.fileName).fileName();
    QString why;
    if (!chart.SaveImage(picked.fileName, "BMP", &why)) // why names the file
        platform::prompts().Error(QStringLiteral("The file cannot be written:\r\n%1").arg(why));
    // Returns true whenever a name was picked, even when writing failed after the error box. It
    // returns false only for a cancelled or empty choice.
    return true;
}

// ---- Inputs -----------------------------------------------------------------------

int SelectedBPSetting()
{
    const int64_t v = CheckedSlotValue(CommonSettings, common::SelectedBP);
    // Values outside 1..BPSeriesCount fall back to 1, so a stored 0 gives 1.
    return v >= 1 && v <= BPSeriesCount ? int(v) : 1;
}

Qt::BrushStyle ProfilePattern(int64_t index)
{
    static constexpr Qt::BrushStyle styles[8] = {
        Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
        Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    // Indexes outside 0..7 fall back to a solid brush.
    return index >= 0 && index < 8 ? styles[index] : Qt::SolidPattern;
}

int ClampDecimals(int64_t value)
{
    // Limits a decimals setting to 0..10, so -3 gives 0 and 15 gives 10.
    return int(std::clamp<int64_t>(value, 0, 10));
}

int BasicDecimals()
{
    return ClampDecimals(DecimalsBasic);
}

int ExtendedDecimals()
{
    return ClampDecimals(DecimalsExtended);
}

void SetSelectedBP(int bp)
{
    // The stored setting and the in-memory global are written together so that both read the same.
    CommonSettings[common::SelectedBP] = bp;
    SelectedBP = uint8_t(bp);
}

void SetDecimals(int basic, int extended)
{
    // As in SetSelectedBP, the stored settings and the globals change together.
    CommonSettings[common::DecimalsBasic] = basic;
    CommonSettings[common::DecimalsExtended] = extended;
    DecimalsBasic = basic;
    DecimalsExtended = extended;
}

// ---- Reports ------------------------------------------------------------------------

platform::ReportForm WindowReport::Form() const
{
    // The paper follows ReportFormat when the form is built, so a format change applies to the
    // next print.
    return fill_(platform::PaperForReportFormat(ReportFormat));
}

bool WindowReport::Print()
{
    // The form is built through the callback only when the print command asks for it.
    return platform::PrintReportCommand([this] { return Form(); });
}

bool WindowReport::Preview(QWidget* parent)
{
    return platform::PreviewReportCommand(
        busy_, [this] { return Form(); }, parent);
}

// ---- The family -----------------------------------------------------------------------

TAnalysisWindow::TAnalysisWindow(AnalysisWindowSpec spec, QWidget* parent)
    : QMainWindow(parent), spec_(std::move(spec)),
      report_([this](platform::ReportPaper paper) { return FillReport(paper); })
{
    // The window deletes itself once closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(spec_.caption);
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("Client"));
    // Resizes of the client area reach eventFilter, which calls LayOut.
    client_->installEventFilter(this);
    setCentralWidget(client_);
    // BuildMenus runs after the toolbar. AddReport and ApplyDisplayProfile later find its actions
    // by object name.
    BuildToolBar();
    BuildMenus();
}

TAnalysisWindow::~TAnalysisWindow() = default;

bool TAnalysisWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == client_ && event->type() == QEvent::Resize)
        LayOut();
    // The event is passed on, so the client still handles its own resize.
    return QMainWindow::eventFilter(watched, event);
}

WindowReport& TAnalysisWindow::AddReport(WindowReport::Fill fill, const ReportCommandNames& names)
{
    // The window owns the report, so the raw pointer captured by the handlers below stays valid
    // while the window lives.
    moreReports_.push_back(std::make_unique<WindowReport>(std::move(fill)));
    WindowReport* report = moreReports_.back().get();
    // After Print Preview, in print-preview order.
    QAction* after = action(QStringLiteral("FilePrintItem"));
    const QList<QAction*> items = fileMenu_->actions();
    // The pair goes just after Print Preview: at is the index after it, and no next item makes
    // before null, which appends. A later report also lands right after Print Preview, ahead of
    // earlier ones. Without FilePrintItem, indexOf gives -1 and the pair goes to the top.
    const int at = int(items.indexOf(after)) + 1;
    QAction* before = at < items.size() ? items[at] : nullptr;
    auto* print = new QAction(names.printCaption, fileMenu_);
    print->setObjectName(names.printItem);
    auto* preview = new QAction(names.previewCaption, fileMenu_);
    preview->setObjectName(names.previewItem);
    fileMenu_->insertAction(before, print);
    fileMenu_->insertAction(before, preview);
    connect(print, &QAction::triggered, this, [report] { report->Print(); });
    connect(preview, &QAction::triggered, this, [this, report] { report->Preview(this); });
    // A left position of 0 or less means the command gets no toolbar button.
    if (names.printLeft > 0) {
        QToolButton* b = AddToolButton(names.printButton, QStringLiteral("Prn"), names.printHint,
                                       names.printLeft);
        connect(b, &QToolButton::clicked, this, [report] { report->Print(); });
        // Disabled with the other commands while measuring.
        LockWhileMeasuring(b);
    }
    if (names.previewLeft > 0) {
        QToolButton* b = AddToolButton(names.previewButton, QStringLiteral("Prv"),
                                       names.previewHint, names.previewLeft);
        connect(b, &QToolButton::clicked, this, [this, report] { report->Preview(this); });
        LockWhileMeasuring(b);
    }
    return *report;
}

QAction* TAnalysisWindow::AddAction(QMenu* menu, const QString& name, const QString& caption,
                                    void (TAnalysisWindow::*handler)(), const QString& shortcut)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    // An empty shortcut adds none, and a null handler leaves the action unconnected for the caller
    // to wire.
    if (!shortcut.isEmpty())
        a->setShortcut(QKeySequence(shortcut));
    if (handler)
        connect(a, &QAction::triggered, this, handler);
    return a;
}

QAction* TAnalysisWindow::action(const QString& name) const
{
    // Searches all descendants, including actions held by the menus, and returns the first match,
    // so action names must be unique in the window.
    return findChild<QAction*>(name);
}

QToolButton* TAnalysisWindow::toolButton(const QString& name) const
{
    // Looks only inside the toolbar strip.
    return strip_->findChild<QToolButton*>(name);
}

QToolButton* TAnalysisWindow::AddToolButton(const QString& name, const QString& text,
                                            const QString& hint, int left, int width)
{
    auto* b = new QToolButton(strip_);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    // Two pixels from the top and 25 high, inside the 30-pixel strip.
    b->setGeometry(left, 2, width, 25);
    if (const char* icon = ToolIcon(hint))
        SetIcon(b, icon, ToolIconSize);
    // Needed for buttons added after the strip is shown, such as those from AddReport, because a
    // child added to a visible parent stays hidden until shown.
    b->show();
    return b;
}

void TAnalysisWindow::BuildToolBar()
{
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("SpeedBar"));
    // Fixed in place and with no context menu, so the user cannot move, float or hide it.
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(toolBar_);
    // No margins around the strip (the tool bar lays out with one margin on
    // every side): the window is only as wide as its window buttons reach
    // and fits a 900-pixel main window without cutting off its right edge.
    toolBar_->layout()->setContentsMargins(0, 0, 0, 0);

    strip_ = new QWidget(toolBar_);
    strip_->setObjectName(QStringLiteral("Strip"));
    // As wide as the window buttons reach and StripHeight high.
    strip_->setFixedSize(WindowButtonsRight(), StripHeight);
    toolBar_->addWidget(strip_);

    // File commands at their places of the form.
    struct File {
        const char* name;
        const char* text;
        const char* hint;
        int left;
        void (TAnalysisWindow::*handler)();
    };
    // Left positions are pixel offsets in the strip, and the handlers are the same members the
    // File menu uses.
    const File files[] = {
        {"SbExit", "Exit", "Exit", 8, &TAnalysisWindow::FileExitItemClick},
        {"SbOpen", "Opn", "Open", 40, &TAnalysisWindow::SbOpenClick},
        {"sbSaveAs", "Sav", "Save As", 64, &TAnalysisWindow::FileSaveAsItemClick},
        {"sbprint", "Prn", "Print", 89, &TAnalysisWindow::SbPrintClick},
        {"sbPreview", "Prv", "Print Preview", 114, &TAnalysisWindow::sbPreviewClick},
    };
    for (const File& f : files) {
        QToolButton* b = AddToolButton(QString::fromLatin1(f.name), QString::fromLatin1(f.text),
                                       QString::fromLatin1(f.hint), f.left, 25);
        connect(b, &QToolButton::clicked, this, f.handler);
    }
    if (QToolButton* save = toolButton(QStringLiteral("sbSaveAs")))
        save->setVisible(!spec_.resultsFilters.isEmpty());

    windowButtons_ =
        CreateWindowButtons(strip_, 1, StripHeight - 3, WindowButtonStyle::AnalysisWindow);
    for (size_t k = 0; k < windowButtons_.size(); ++k) {
        const WindowButton& b = WindowButtons()[k];
        QToolButton* button = windowButtons_[k];
        // The window's own button stays down and runs no command; a window
        // that is not part of this build cannot be opened.
        if (b.kind == spec_.kind) {
            button->setCheckable(true);
            button->setChecked(true);
            // Mouse events pass through the button, so a click cannot uncheck it.
            button->setAttribute(Qt::WA_TransparentForMouseEvents);
        } else {
            // The captured reference points into the static table from WindowButtons, so it
            // outlives the window.
            connect(button, &QToolButton::clicked, this, [this, &b] {
                if (b.kind)
                    OpenOther(*b.kind);
                else
                    sbTDClick();
            });
            // The time-domain button is enabled whatever is registered, and the others only when
            // their kind has a registered factory.
            button->setEnabled(!b.kind || HasAnalysisWindow(*b.kind));
        }
    }

    if (spec_.bpButtons) {
        // bpButtons_ is indexed from 1 to BPSeriesCount, while these four-entry tables are read at
        // bp - 1.
        static const char* const names[4] = {"sbS", "sbM", "sbD", "sbPP"};
        static const char* const texts[4] = {"SP", "MP", "DP", "PP"};
        static const char* const hints[4] = {"Systolic Blood Pressure", "Mean Blood Pressure",
                                             "Diastolic Blood Pressure", "Pulse Pressure"};
        for (int bp = 1; bp <= BPSeriesCount; ++bp) {
            QToolButton* b = AddToolButton(
                QString::fromLatin1(names[bp - 1]), QString::fromLatin1(texts[bp - 1]),
                QString::fromLatin1(hints[bp - 1]), spec_.bpButtonsLeft + (bp - 1) * ToolSize);
            b->setCheckable(true);
            connect(b, &QToolButton::clicked, this, [this, bp] { SelectBP(bp); });
            bpButtons_[size_t(bp)] = b;
        }
    }
    if (spec_.measurement) {
        measureButton_ = AddToolButton(QStringLiteral("sbValues"), QStringLiteral("M"),
                                       QStringLiteral("Measurement"), spec_.measurementLeft);
        measureButton_->setCheckable(true);
        // toggled fires both on clicks and on setChecked, and each path reaches SetMeasuring.
        connect(measureButton_, &QToolButton::toggled, this, [this](bool on) { SetMeasuring(on); });
    }
}

void TAnalysisWindow::BuildMenus()
{
    QMenuBar* bar = menuBar();
    fileMenu_ = bar->addMenu(QStringLiteral("&File"));
    // The object names given here are what action() looks up, such as FilePrintItem in AddReport
    // and Preferences1 in ApplyDisplayProfile.
    fileMenu_->setObjectName(QStringLiteral("File1"));
    AddAction(fileMenu_, QStringLiteral("Open1"), QStringLiteral("&Open"),
              &TAnalysisWindow::SbOpenClick, QStringLiteral("Ctrl+O"));
    // Save As exists only when results filters are given, which matches the toolbar button.
    if (!spec_.resultsFilters.isEmpty()) {
        QAction* save =
            AddAction(fileMenu_, QStringLiteral("FileSaveAsItem"), QStringLiteral("&Save As..."),
                      &TAnalysisWindow::FileSaveAsItemClick, QStringLiteral("Ctrl+S"));
        save->setStatusTip(QStringLiteral("Save current file under a new name"));
    }
    fileMenu_->addSeparator();
    // Chart save and copy commands appear only when the spec asks for them.
    if (spec_.chartCommands) {
        AddAction(fileMenu_, QStringLiteral("SaveAsBMP1"), spec_.saveRRICaption,
                  &TAnalysisWindow::SaveAsBMP1Click);
        AddAction(fileMenu_, QStringLiteral("SaveBPasBMP1"), spec_.saveBPCaption,
                  &TAnalysisWindow::SaveAsBMP2Click);
        AddAction(fileMenu_, QStringLiteral("CopytoClipboard1"), spec_.copyRRICaption,
                  &TAnalysisWindow::CopytoClipboard1Click);
        AddAction(fileMenu_, QStringLiteral("CopyBPtoClipboard1"), spec_.copyBPCaption,
                  &TAnalysisWindow::CopytoClipboard2Click);
        fileMenu_->addSeparator();
    }
    AddAction(fileMenu_, QStringLiteral("PrintForm1"), QStringLiteral("&Print"),
              &TAnalysisWindow::SbPrintClick, QStringLiteral("Ctrl+P"));
    AddAction(fileMenu_, QStringLiteral("FilePrintItem"), QStringLiteral("Print Pre&view"),
              &TAnalysisWindow::sbPreviewClick);
    AddAction(fileMenu_, QStringLiteral("FilePrintSetupItem"), spec_.printerSetupCaption,
              &TAnalysisWindow::FilePrintSetupItemClick)
        ->setStatusTip(QStringLiteral("Change printer setup"));
    fileMenu_->addSeparator();
    AddAction(fileMenu_, QStringLiteral("Close1"), QStringLiteral("Clo&se"),
              &TAnalysisWindow::sbTDClick, QStringLiteral("Ctrl+Q"));
    fileMenu_->addSeparator();
    AddAction(fileMenu_, QStringLiteral("Exit1"), QStringLiteral("Exit"),
              &TAnalysisWindow::FileExitItemClick, QStringLiteral("Ctrl+X"));

    optionsMenu_ = bar->addMenu(QStringLiteral("&Options"));
    optionsMenu_->setObjectName(QStringLiteral("Options1"));
    // All three profile commands are checkable, and ApplyDisplayProfile ticks the one that matches
    // the current desktop.
    for (auto [name, caption, handler] :
         {std::tuple{"Standard1", "&Standard", &TAnalysisWindow::Standard1Click},
          std::tuple{"Presentation2", "&Presentation", &TAnalysisWindow::Presentation2Click},
          std::tuple{"Custom2", "&Custom", &TAnalysisWindow::Custom2Click}}) {
        // A separator sets Custom apart from the first two profiles.
        if (handler == &TAnalysisWindow::Custom2Click)
            optionsMenu_->addSeparator();
        AddAction(optionsMenu_, QString::fromLatin1(name), QString::fromLatin1(caption), handler)
            ->setCheckable(true);
    }
    // Preferences exists only when the spec names a page.
    if (spec_.preferencesPage > 0)
        AddAction(optionsMenu_, QStringLiteral("Preferences1"), QStringLiteral("Preferences"),
                  &TAnalysisWindow::Preferences1Click, QStringLiteral("F9"));
    if (spec_.chartCommands) {
        optionsMenu_->addSeparator();
        AddAction(optionsMenu_, QStringLiteral("RRIChartEditor1"),
                  QStringLiteral("RRI Chart Editor"), &TAnalysisWindow::RRIChartEditor1Click);
        AddAction(optionsMenu_, QStringLiteral("BPChartEditor1"), QStringLiteral("BP Chart Editor"),
                  &TAnalysisWindow::BPChartEditor1Click);
    }

    helpMenu_ = bar->addMenu(QStringLiteral("&Help"));
    helpMenu_->setObjectName(QStringLiteral("About1"));
    AddAction(helpMenu_, QStringLiteral("HelpContents1"), QStringLiteral("Help Contents"),
              &TAnalysisWindow::HelpContents1Click, QStringLiteral("F1"));
    AddAction(helpMenu_, QStringLiteral("About2"), QStringLiteral("About"),
              &TAnalysisWindow::About1Click);
}

QMenu* TAnalysisWindow::AddOwnMenu(const QString& title, const QString& name)
{
    auto* menu = new QMenu(title, menuBar());
    menu->setObjectName(name);
    // Own menus are inserted before Options, so they sit between File and Options.
    menuBar()->insertMenu(optionsMenu_->menuAction(), menu);
    return menu;
}

QToolButton* TAnalysisWindow::bpButton(int bp) const
{
    // Out-of-range numbers give nullptr, as do windows built without blood-pressure buttons.
    return bp >= 1 && bp <= BPSeriesCount ? bpButtons_[size_t(bp)] : nullptr;
}

// ---- Pipeline

void TAnalysisWindow::Start()
{
    // Filled before the window is first shown: each chart draws once, when it is.
    for (platform::Chart* c : client_->findChildren<platform::Chart*>())
        c->SetDrawWhenShown(true);
    // Recompute fills the charts before the window is shown.
    Recompute();
}

void TAnalysisWindow::Recompute()
{
    // The busy cursor lasts for the whole pipeline.
    platform::BusyCursor busy;
    // Inputs are read afresh on every recompute.
    inputs_ = CurrentWindowInputs();
    // Choices are loaded before Compute and stored back only after Show.
    choices_.Load();
    Compute(inputs_);
    ApplyDisplayProfile();
    NoteBPReadings();
    Show();
    choices_.Store();
}

bool TAnalysisWindow::RangeHasReadings(SeriesId s) const
{
    const AnalysisInput& a = inputs_.analysis;
    // An empty range gives false without counting. Otherwise the readings of the series within the
    // range decide.
    return a.rangeBeats.count > 0 &&
           a.ReadingCount(s, size_t(a.rangeBeats.first), size_t(a.rangeBeats.count)) > 0;
}

bool TAnalysisWindow::BPChartHasReadings() const
{
    // Uses the selected series from the settings, or 1 for an invalid value.
    return RangeHasReadings(BloodPressureSeries(SelectedBPSetting()));
}

void TAnalysisWindow::NoteBPReadings()
{
    // An empty string clears the note. When the range has no readings the chart shows the standard
    // note, placed as bpReadingsOnBottomAxis says.
    if (platform::Chart* c = BPChart())
        c->SetEmptyNote(BPChartHasReadings() ? QString()
                                             : QString::fromLatin1(platform::NoReadingsNote),
                        spec_.bpReadingsOnBottomAxis);
}

void TAnalysisWindow::ApplyDisplayProfile()
{
    // ValidDesktop turns the stored desktop into a profile number, and tick names are indexed by
    // profile number minus one.
    const uint8_t desktop = ValidDesktop(CurrentDesktop);
    const char* const ticks[3] = {"Standard1", "Presentation2", "Custom2"};
    for (int p = 1; p <= ProfileCount; ++p)
        if (QAction* a = action(QString::fromLatin1(ticks[p - 1])))
            a->setChecked(p == desktop);
    if (QAction* prefs = action(QStringLiteral("Preferences1")))
        prefs->setEnabled(desktop == 3 && !measuring_);
    if (spec_.chartLook) {
        // Colours come from the current desktop's settings. Each legend takes the plot background,
        // and the cursor colour becomes the measurement circle colour.
        const ChartLook look = ReadChartLook(DesktopSettings[desktop], *spec_.chartLook);
        for (platform::Chart* c : {RRIChart(), BPChart()})
            if (c) {
                c->ApplyLook(look);
                c->SetLegendColor(platform::ColorFromSetting(look.plotBack));
            }
        circleColour_ = platform::ColorFromSetting(look.cursor);
    }
    if (spec_.bpButtons) {
        const int selected = SelectedBPSetting();
        // Writes the validated number back, so a stored 9 becomes 1 in both the settings and the
        // global.
        SetSelectedBP(selected);
        for (int bp = 1; bp <= BPSeriesCount; ++bp)
            bpButtons_[size_t(bp)]->setChecked(bp == selected);
    }
    // The window's own profile settings are applied last.
    ApplyProfile();
}

void TAnalysisWindow::SetBandLimits(const TBandLimits& bands)
{
    // Stored in the settings and in the current inputs, so later uses of inputs_ see the new bands
    // without rereading.
    StoreBandLimits(bands);
    inputs_.bands = bands;
}

platform::ReportForm TAnalysisWindow::FillReport(platform::ReportPaper paper)
{
    // The caption heads a form on the given paper with these fixed margins.
    platform::ReportForm form = NewReportForm(spec_.caption, paper, {20.0, 15.0, 21.5, 18.0});
    // The head carries the main window's logo chart, or none when MainCommands is unset.
    AddReportHead(form, ReportLogo());
    return form;
}

const platform::Chart* TAnalysisWindow::ReportLogo() const
{
    return MainCommands ? MainCommands->LogoChart() : nullptr;
}

// ---- Navigation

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
    // LongSegmentMessages chooses full or first-line segment wording, and a refusal keeps this
    // window open.
    if (auto refusal =
            AnalyseCheck(kind, LongSegmentMessages() ? CheckWording::WindowButton
                                                     : CheckWording::WindowButtonFirstLine)) {
        Refuse(refusal->kind, refusal->text);
        return;
    }
    // Without MainCommands nothing opens and this window stays.
    if (!MainCommands)
        return;
    // The new window exists before this one goes: Release only posts it.
    HandingOver();
    MainCommands->OpenAnalysis(kind);
    Release();
}

void TAnalysisWindow::sbTDClick()
{
    // Hands over, returns the main window to its time-domain view and releases this window.
    HandingOver();
    if (MainCommands)
        MainCommands->Timedomainplot1Click();
    Release();
}

void TAnalysisWindow::SbOpenClick()
{
    HandingOver();
    if (MainCommands) {
        // The main window opens a file and shows its time-domain view, and this window is released
        // either way.
        MainCommands->FileOpen();
        MainCommands->Timedomainplot1Click();
    }
    Release();
}

void TAnalysisWindow::FileExitItemClick()
{
    // The main window's exit runs with the time-domain view showing, and that view is shown again
    // after this window is released.
    if (MainCommands) {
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
    // The help program is chosen by the edition of the current inputs.
    RunHelpProgram(inputs().edition);
}
void TAnalysisWindow::About1Click()
{
    ShowAboutBox();
}

// ---- Profiles

void TAnalysisWindow::SetDesktop(uint8_t desktop)
{
    // Changes the global desktop, then reapplies it along the same path Preferences uses.
    CurrentDesktop = desktop;
    ProfileCommandDone();
}

void TAnalysisWindow::ProfileCommandDone()
{
    // The choices kept in the display profile are the new profile's.
    choices_.Load();
    ApplyDisplayProfile();
    // The window's own hook runs after the look is applied and before the choices are stored.
    ProfileApplied();
    choices_.Store();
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

void TAnalysisWindow::Preferences1Click()
{
    // Only a window with a preferences page opens Preferences, and only under the Custom profile.
    if (spec_.preferencesPage <= 0 || ValidDesktop(CurrentDesktop) != 3)
        return;
    // When the dialog is done, ProfileCommandDone reapplies the profile.
    RunPreferences(
        spec_.preferencesPage, [this] { ProfileCommandDone(); }, nullptr);
}

// ---- Results file and reports

void TAnalysisWindow::FileSaveAsItemClick()
{
    if (spec_.resultsFilters.isEmpty())
        return;
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Save As");
    request.initialDir = Q(ResultsFolder());
    request.filters = spec_.resultsFilters;
    // The remembered filter index is limited to the filters present, so 0 gives 1 and 5 with three
    // filters gives 3.
    request.filterIndex = std::clamp(ResultsFilterIndex(), 1, int(spec_.resultsFilters.size()));
    request.defaultSuffix = QStringLiteral("txt");
    const platform::FileDialogResult picked = platform::fileDialogs().Save(request);
    if (!picked.accepted || picked.fileName.isEmpty())
        return;
    // The chosen index is clamped the same way before it is remembered and used as the results
    // kind.
    const int kind = std::clamp(picked.filterIndex, 1, int(spec_.resultsFilters.size()));
    ResultsFilterChosen(kind);
    FileStatus status;
    {
        // The busy cursor covers repainting and writing, and it is gone before any error box
        // appears.
        platform::BusyCursor busy;
        RepaintCharts();
        // Written whole or not at all, through WriteFileAtomic.
        status = WriteFileAtomic(picked.fileName.toStdString(), ResultsText(kind));
    }
    if (!status.ok)
        // The writer's message names the file.
        platform::prompts().Error(
            QStringLiteral("The results file cannot be written:\r\n%1").arg(Q(status.message)));
}

void TAnalysisWindow::SbPrintClick()
{
    report_.Print();
}

void TAnalysisWindow::sbPreviewClick()
{
    report_.Preview(this);
}

void TAnalysisWindow::FilePrintSetupItemClick()
{
    platform::PrinterSetup(this);
    // Charts are repainted after the setup dialog.
    RepaintCharts();
}

// ---- Charts

void TAnalysisWindow::SaveChartAsBitmap(platform::Chart* chart)
{
    // Charts are repainted only when a file name was picked, whether or not the write succeeded.
    if (!chart || !SaveChartBitmap(*chart))
        return;
    RepaintCharts();
}

void TAnalysisWindow::RepaintCharts()
{
    for (platform::Chart* c : {RRIChart(), BPChart()})
        if (c)
            c->Redraw();
}

void TAnalysisWindow::SaveAsBMP1Click()
{
    SaveChartAsBitmap(RRIChart());
}
void TAnalysisWindow::SaveAsBMP2Click()
{
    SaveChartAsBitmap(BPChart());
}
void TAnalysisWindow::CopytoClipboard1Click()
{
    if (platform::Chart* c = RRIChart())
        c->CopyToClipboard();
}
void TAnalysisWindow::CopytoClipboard2Click()
{
    if (platform::Chart* c = BPChart())
        c->CopyToClipboard();
}
void TAnalysisWindow::RRIChartEditor1Click()
{
    if (platform::Chart* c = RRIChart())
        platform::EditChart(*c, {true, false, false});
}
void TAnalysisWindow::BPChartEditor1Click()
{
    if (platform::Chart* c = BPChart())
        platform::EditChart(*c, {true, false, false});
}

// ---- Blood-pressure series

void TAnalysisWindow::SelectBP(int bp)
{
    if (bp < 1 || bp > BPSeriesCount)
        return;
    // Updates the stored and global selection, then checks only the matching button and skips
    // missing ones.
    SetSelectedBP(bp);
    for (int k = 1; k <= BPSeriesCount; ++k)
        if (bpButtons_[size_t(k)])
            bpButtons_[size_t(k)]->setChecked(k == bp);
    // The empty note follows the new series before the window's own hook is told.
    NoteBPReadings();
    SelectedBPChanged();
}

// ---- Measurement mode

void TAnalysisWindow::SetMeasurementSeries(platform::ChartSeries* rriPoints,
                                           platform::ChartSeries* bpPoints, const QColor& circle)
{
    measureRRI_ = rriPoints;
    measureBP_ = bpPoints;
    // With a chart look, the circle colour stays the profile's cursor colour.
    if (!spec_.chartLook)
        circleColour_ = circle;
    for (platform::Chart* c : {RRIChart(), BPChart()}) {
        // The property marks a chart as already wired, so repeated calls connect mouseMove only
        // once.
        if (!c || c->property("qenMeasuring").toBool())
            continue;
        c->setProperty("qenMeasuring", true);
        // Mouse tracking makes mouseMove fire without a pressed button.
        c->setMouseTracking(true);
        connect(c, &QCustomPlot::mouseMove, this,
                [this, c](QMouseEvent* e) { ChartMouseMove(c, e->pos()); });
    }
}

void TAnalysisWindow::SetMeasuring(bool on)
{
    // When the button disagrees, only the button changes. Its toggled signal re-enters with the
    // same value, which then passes this test and does the work.
    if (measureButton_ && measureButton_->isChecked() != on) {
        measureButton_->setChecked(on); // comes back here through toggled
        return;
    }
    measuring_ = on;
    // Locking comes before the window's own hook hears of the change.
    LockCommands(on);
    if (!on) {
        nearest_ = -1;
        for (platform::Chart* c : {RRIChart(), BPChart()})
            if (c)
                c->SetPointCircle(0, nullptr, -1, 0, {});
    }
    MeasuringChanged(on);
}

void TAnalysisWindow::LockCommands(bool on)
{
    // Every command that would change the data or leave the window waits;
    // Open stays.
    for (const char* name : {"SbExit", "sbSaveAs", "sbprint", "sbPreview"})
        if (QToolButton* b = toolButton(QString::fromLatin1(name)))
            b->setEnabled(!on);
    // Window buttons come back enabled only for the time-domain button and registered kinds, as
    // when they were built.
    for (size_t k = 0; k < windowButtons_.size(); ++k) {
        const auto& opens = WindowButtons()[k].kind;
        windowButtons_[k]->setEnabled(!on && (!opens || HasAnalysisWindow(*opens)));
    }
    for (QToolButton* b : bpButtons_)
        if (b)
            b->setEnabled(!on);
    // Each top-level menu is disabled as a whole.
    for (QAction* menu : menuBar()->actions())
        menu->setEnabled(!on);
    // Guarded pointers skip widgets and actions that no longer exist.
    for (const QPointer<QWidget>& w : measureLocked_)
        if (w)
            w->setEnabled(!on);
    for (const QPointer<QAction>& a : measureLockedActions_)
        if (a)
            a->setEnabled(!on);
}

void TAnalysisWindow::ChartMouseMove(platform::Chart* chart, const QPoint& pos)
{
    platform::Chart* rri = RRIChart();
    if (!measureRRI_ || !rri)
        return;
    // The nearest point is always searched among the RRI chart's points,
    // with the position the chart under the mouse reports.
    nearest_ = platform::FindNearestPoint(rri->PointPixels(*measureRRI_), pos);
    // A circle of size 20 in the circle colour marks the point on the RRI chart and the same index
    // on the BP chart.
    if (chart && measureRRI_->Count() > 0) {
        rri->SetPointCircle(0, measureRRI_, nearest_, 20, circleColour_);
        if (platform::Chart* bp = BPChart(); bp && measureBP_)
            bp->SetPointCircle(0, measureBP_, nearest_, 20, circleColour_);
    }
    // A negative index, meaning no point was found, is not passed on.
    if (nearest_ >= 0)
        NearestPointChanged(nearest_);
}

} // namespace qen
