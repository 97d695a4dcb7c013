/*
 * Builds the main window around an MDI area whose background carries the time-domain view. It
 * wires the menus, the tool row and the analysis-window buttons to its own commands, to
 * RangeCommands and to TimedQR output. The constructor only builds widgets. FormCreate, called
 * afterwards, loads the settings, sets up file opening and converters, and shows the start-up
 * panels with the recording commands off until a load's OnLoaded turns them on. Opening an
 * analysis window hides the view's bars, charts and menu bar, and Timedomainplot1Click brings them
 * back. The Preview methods apply a colour or width to the view at once while the desktop settings
 * form is open.
 */
#include "mainwindow/TMainForm.h"
#include "state/SettingsSlots.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>

#include "base/DisplayColor.h"
#include "base/FileIO.h"
#include "base/Memory.h"
#include "import/ConvertFiles.h"
#include "import/SystemIniSections.h"
#include "import/forms/QtConvertServices.h"
#include "import/forms/TCHTFileDlgForm.h"
#include "import/forms/TCSVFileDlgForm.h"
#include "import/forms/TOUTFileDlgForm.h"
#include "import/forms/TTXTFileDlgForm.h"
#include "mainwindow/AnalysisWindows.h"
#include "mainwindow/ExForm.h"
#include "mainwindow/FileOpening.h"
#include "mainwindow/Lifecycle.h"
#include "mainwindow/MainDialogs.h"
#include "mainwindow/ProgramRegistry.h"
#include "mainwindow/RangeCommands.h"
#include "mainwindow/StartupPanels.h"
#include "mainwindow/TimeDomainView.h"
#include "mainwindow/TimedQR.h"
#include "platform/ChartEditor.h"
#include "platform/Services.h"
#include "platform/ToolIcon.h"
#include "settings/ProfileSlots.h"
#include "settings/SystemSettings.h"
#include "state/DataFileConverters.h"
#include "state/MainCommands.h"
#include "state/Variable.h"
#include "window/About.h"

namespace qen
{

namespace
{

QColor ToQColor(int64_t value)
{
    return platform::ColorFromSetting(ColorSetting(value));
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    // MainCommands is a global pointer to this form; the destructor clears it only while it still
    // points here.
    MainCommands = this;
    mdiArea_ = new QMdiArea(this);
    setCentralWidget(mdiArea_);

    // The view lies on the MDI area's background, under any child window.
    timeView_ = new TimeDomainView(mdiArea_->viewport());
    // The filter keeps the view sized to the viewport on each resize.
    mdiArea_->viewport()->installEventFilter(this);

    desktopForm_ = new TDesktopForm(this);
    // The desktop form previews its edits on this window through the Preview methods below.
    desktopForm_->setPreview(this);
    yscDlg_ = new TYscDlgForm(this);
    patientDlg_ = new TPatientDlgForm(this);
    markerDlg_ = new TMarkerDlgForm(this);
    // RangeCommands is parented to the view, so it lives as long as the view.
    rangeCommands_ = new RangeCommands(*timeView_);
    rangeCommands_->OnSegmentsAvail = [this](bool) { UpdateAnalyseAvailability(); };
    // TimedQR must exist before BuildMenus and BuildToolbar, whose output items keep a pointer to
    // it.
    timedQR_ = std::make_unique<TimedQR>(*timeView_, this);
    RegisterAnalysisWindows(this);

    BuildMenus();
    BuildToolbar();
    timeView_->OnScreenChoice = [](int desktop) {
        SystemIni().WriteInteger(syskey::SystemSection, syskey::Screen, desktop);
    };
    // Opens page 1 filled from the current desktop's settings, and a dialog result of 2 changes
    // nothing. Otherwise desktop 3 becomes current, and the return is the page's value for the
    // gradient-direction row. That row is found by matching its address among the page's rows; the
    // return is empty if it is not there.
    timeView_->OnPreferences = [this]() -> std::optional<int> {
        desktopForm_->FillPage(1, DesktopSettings[ValidDesktop(CurrentDesktop)]);
        if (desktopForm_->ShowModal() == 2)
            return std::nullopt;
        CurrentDesktop = 3;
        const auto* row = FindSlot(1, timeview::GradientDirection);
        const auto values = desktopForm_->PageValues(1);
        const auto rows = ProfilePageSlots(1);
        for (size_t i = 0; i < rows.size(); ++i)
            if (&rows[i] == row)
                return int(values[i]);
        return std::nullopt;
    };
    intro_ = new TIntroPanel(mdiArea_->viewport());
    introHint_ = new TIntroHintPanel(mdiArea_->viewport());
    intro_->hide();
    // Both panels start hidden; FormCreate fills them and shows them.
    introHint_->hide();
    setWindowTitle(QString::fromStdString(ProgramTitle));
    timeView_->DrawLogo();
    resize(1024, 720);
}

TMainForm::~TMainForm()
{
    // Analysis windows still open go while this form is whole: their going
    // calls back into it.
    for (QMdiSubWindow* sub : mdiArea_->subWindowList())
        delete sub;
    // Another form may have taken the global pointer, so only this form's own entry is cleared.
    if (MainCommands == this)
        MainCommands = nullptr;
}

void TMainForm::FormCreate(char flavour, const QString& programFolder)
{
    // An empty folder argument means the executable's own directory.
    StartUpData(flavour,
                (programFolder.isEmpty() ? QApplication::applicationDirPath() : programFolder)
                    .toStdString());
    RestoreMainWindowPlacement(*this);
    setWindowTitle(QString::fromStdString(ProgramTitle));
    SegmentLength = int32_t(CheckedSlotValue(CommonSettings, common::SegmentLength));
    // A stored 0 reads as SBP.
    const int64_t bp = CommonSettings[common::SelectedBP];
    // Stored values outside 1..BPSeriesCount, 0 included, select series 1.
    SelectedBP = uint8_t(bp >= 1 && bp <= BPSeriesCount ? bp : 1);
    timeView_->DrawLogo();
    timeView_->ApplyProfile();

    // The open side: default input format and recent files in the File menu.
    opening_ = std::make_unique<FileOpening>(this, timeView_);
    opening_->SetStartupPanels({intro_, introHint_});
    // After a load, the recording commands come on and the view is unzoomed, which redraws and
    // republishes the selection.
    opening_->OnLoaded = [this] {
        ReturnFreeMemoryWhenIdle(); // the load's own buffers and the recording before
        SetRecordingCommandsEnabled(true);
        rangeCommands_->Unzoom1Click();
        // The read-out and the marker bar told of the recording before: as
        // when the mouse leaves the charts, until it moves over them again.
        rangeCommands_->Chart1MouseMove(timeView_->Chart1, QPoint(-1, -1));
        for (const char* name : {"Label24", "Label45", "Label47"})
            if (QLabel* l = timeView_->Label(QString::fromLatin1(name)))
                l->clear();
    };
    // The format and recent-files submenus go in front of the Patient Record item; with no File
    // menu they are not added at all.
    if (QMenu* file = menuBar()->findChild<QMenu*>(QStringLiteral("File1"))) {
        QAction* before = action(QStringLiteral("sbPatient"));
        file->insertMenu(before, opening_->DefaultFormatMenu());
        file->insertMenu(before, opening_->RecentFilesMenu());
        file->insertSeparator(before);
    }
    RegisterConverters();

    // Until a recording is loaded: charts hidden, the two start-up panels shown.
    intro_->WriteIntro();
    introHint_->Fill();
    timeView_->SetStartupPanels(intro_, introHint_);
    // The charts stay hidden and the recording commands off until OnLoaded turns them on.
    timeView_->SetRecordingShown(false);
    intro_->show();
    introHint_->show();
    SetRecordingCommandsEnabled(false);
    timeView_->LayOut();
}

QAction* TMainForm::AddAction(QMenu* menu, const QString& name, const QString& caption,
                              void (TMainForm::*handler)(), const QString& shortcut)
{
    // Each action made here is recorded in actions_ under its name, so action() and
    // SetRecordingCommandsEnabled can find it. A repeated name replaces the earlier entry. With a
    // null handler the caller makes its own connection.
    auto* a = menu->addAction(caption);
    a->setObjectName(name);
    if (!shortcut.isEmpty())
        a->setShortcut(QKeySequence(shortcut));
    if (handler)
        connect(a, &QAction::triggered, this, handler);
    actions_[name] = a;
    return a;
}

QAction* TMainForm::action(const QString& name) const
{
    auto it = actions_.find(name);
    // An unknown name gives null, so callers check before use.
    return it == actions_.end() ? nullptr : it->second;
}

void TMainForm::BuildMenus()
{
    QMenuBar* bar = menuBar();
    // Clearing first means a repeated call builds the menus afresh instead of adding to them.
    bar->clear();
    auto* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    AddAction(file, QStringLiteral("Open1"), QStringLiteral("&Open"), &TMainForm::FileOpen,
              QStringLiteral("Ctrl+O"));
    QAction* saveAs =
        AddAction(file, QStringLiteral("FileSaveAsItem"), QStringLiteral("Save &As..."), nullptr);
    // Save As does nothing until FormCreate has made the file-opening object.
    connect(saveAs, &QAction::triggered, this, [this] {
        if (opening_)
            opening_->FileSaveAs();
    });
    file->addSeparator();
    AddAction(file, QStringLiteral("sbPatient"), QStringLiteral("Patient Record"),
              &TMainForm::sbPatientClick);
    file->addSeparator();
    TimedQR* out = timedQR_.get();
    // Each output item calls one TimedQR command through the pointer taken above.
    auto output = [&](const char* name, const QString& caption, auto fn,
                      const QString& shortcut = {}) {
        QAction* a = AddAction(file, QString::fromLatin1(name), caption, nullptr, shortcut);
        connect(a, &QAction::triggered, this, [out, fn] { fn(*out); });
    };
    output("SaveAsBMP1", QStringLiteral("Save RRI as BMP File"),
           [](TimedQR& t) { t.SaveAsBMP1Click(); });
    output("SaveAsBMP2", QStringLiteral("Save BP as BMP File"),
           [](TimedQR& t) { t.SaveAsBMP2Click(); });
    output("CopytoClipboard1", QStringLiteral("Copy RRI to Clipboard"),
           [](TimedQR& t) { t.CopytoClipboard1Click(); });
    output("CopytoClipboard2", QStringLiteral("Copy BP to Clipboard"),
           [](TimedQR& t) { t.CopytoClipboard2Click(); });
    file->addSeparator();
    output(
        "PrintForm1", QStringLiteral("&Print"), [](TimedQR& t) { t.SbPrintClick(); },
        QStringLiteral("Ctrl+P"));
    output("FilePrintItem", QStringLiteral("Print Pre&view"),
           [](TimedQR& t) { t.sbPreviewClick(); });
    output("FilePrintSetupItem", QStringLiteral("P&rinter Setup..."),
           [](TimedQR& t) { t.FilePrintSetup(); });
    file->addSeparator();
    AddAction(file, QStringLiteral("FileExitItem"), QStringLiteral("E&xit"), &TMainForm::FileExit);

    auto* graph = bar->addMenu(QStringLiteral("&Graph"));
    graph->setObjectName(QStringLiteral("Graph1"));
    RangeCommands& rc = *rangeCommands_;
    // The zoom and paging items belong to RangeCommands; this menu only shows them.
    for (QAction* a : {rc.Zoom1, rc.SetZoom1, rc.Unzoom1})
        graph->addAction(a);
    auto* paging = graph->addMenu(QStringLiteral("&Paging"));
    paging->setObjectName(QStringLiteral("Paging1"));
    // Menu order First, Previous, Next, Last (the items named Next1 and
    // Previous1 carry each other's captions).
    for (QAction* a : {rc.Activate1, rc.Off1, rc.First1, rc.Next1, rc.Previous1, rc.Last1})
        paging->addAction(a);
    graph->addAction(rc.TimeSegments1);
    graph->addSeparator();
    graph->addAction(timeView_->ShowTimeSegments1);
    graph->addAction(timeView_->Grid1);
    AddAction(graph, QStringLiteral("Yscale1"), QStringLiteral("&Y Axis Scale"),
              &TMainForm::Yscale1Click);
    graph->addAction(timeView_->ShowMarkers1);
    // All of the view's own connections on this action are removed, so only sbShowMarClick runs.
    // It stores the choice and sets the button to match.
    disconnect(timeView_->ShowMarkers1, nullptr, nullptr, nullptr);
    connect(timeView_->ShowMarkers1, &QAction::triggered, this, [this] { sbShowMarClick(); });
    // Recorded so that action() finds it like the items made by AddAction.
    actions_[QStringLiteral("ShowMarkers1")] = timeView_->ShowMarkers1;

    auto* analyse = bar->addMenu(QStringLiteral("&Analyse"));
    analyse->setObjectName(QStringLiteral("Analyse1"));
    struct Item {
        AnalysisKind kind;
        const char* name;
        const char* caption;
    };
    const Item items[] = {
        {AnalysisKind::Statistics, "Statistics1", "&Statistics"},
        {AnalysisKind::Segmented, "StatGraph1", "Se&gmented Statistics"},
        {AnalysisKind::Trend, "Trend1", "&Trend"},
        {AnalysisKind::Histogram, "Histogram1", "&Histogram"},
        {AnalysisKind::Poincare, "Scatterogram1", "&Poincare Plot"},
        {AnalysisKind::AR, "AR1", "Auto&regressive Spectrum"},
        {AnalysisKind::FFT, "FFT1", "&FFT Spectrum"},
    };
    for (const Item& it : items) {
        QAction* a = AddAction(analyse, QString::fromLatin1(it.name),
                               QString::fromLatin1(it.caption), nullptr);
        connect(a, &QAction::triggered, this, [this, kind = it.kind] { OpenAnalysis(kind); });
        // Checkable, so the item of the open analysis window shows a tick; Timedomainplot1Click
        // clears every tick.
        a->setCheckable(true);
        // analyseItems_ maps each kind to its item for enabling and checking.
        analyseItems_[it.kind] = a;
    }

    auto* options = bar->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("Options1"));
    for (QAction* a : {timeView_->Standard1, timeView_->Presentation2, timeView_->Custom2,
                       timeView_->Preferences1})
        options->addAction(a);
    options->addSeparator();
    AddAction(options, QStringLiteral("System1"), QStringLiteral("&System"),
              &TMainForm::System1Click);
    options->addSeparator();
    AddAction(options, QStringLiteral("RRIChartEditor1"), QStringLiteral("RRI Chart Editor"),
              &TMainForm::RRIChartEditor1Click);
    AddAction(options, QStringLiteral("BPChartEditor1"), QStringLiteral("BP Chart Editor"),
              &TMainForm::BPChartEditor1Click);

    auto* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    AddAction(help, QStringLiteral("HelpContents1"), QStringLiteral("Help Contents"),
              &TMainForm::HelpContents1Click, QStringLiteral("F1"));
    AddAction(help, QStringLiteral("About2"), QStringLiteral("About"), &TMainForm::About2Click);
}

void TMainForm::BuildToolbar()
{
    QFrame* bar = timeView_->SpeedBar;
    auto* layout = static_cast<QHBoxLayout*>(bar->layout());
    // The view ends its row with a stretch: our buttons go before it.
    auto tool = [&](const char* name, const QString& text, const QString& hint, auto handler) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        connect(b, &QToolButton::clicked, this, handler);
        // count() - 1 is the place before the closing stretch, and max keeps the index at 0 in an
        // empty layout.
        layout->insertWidget(std::max(0, layout->count() - 1), b);
        return b;
    };
    TimedQR* out = timedQR_.get();
    tool("SbOpen", QStringLiteral("Opn"), QStringLiteral("Open"), [this] { FileOpen(); });
    tool("SbSaveAs", QStringLiteral("Sav"), QStringLiteral("Save As"), [this] {
        if (opening_)
            opening_->FileSaveAs();
    });
    tool("SbPrint", QStringLiteral("Prn"), QStringLiteral("Print"), [out] { out->SbPrintClick(); });
    tool("sbPreview", QStringLiteral("Prv"), QStringLiteral("Print Preview"),
         [out] { out->sbPreviewClick(); });
    tool("sbYScale", QStringLiteral("Y"), QStringLiteral("Y Axis Scale"),
         [this] { Yscale1Click(); });
    tool("sbPatient", QStringLiteral("Pat"), QStringLiteral("Patient Record"),
         [this] { sbPatientClick(); });
    tool("sbExecTAL", QStringLiteral("TAL"), QStringLiteral("TAL Analysis"),
         [this] { sbExecTALClick(); });

    // Small icon buttons, so that the row ends before the window buttons.
    static const std::map<QString, const char*> icons = {
        {QStringLiteral("SbOpen"), "open"},
        {QStringLiteral("SbSaveAs"), "saveas"},
        {QStringLiteral("SbPrint"), "print"},
        {QStringLiteral("sbPreview"), "preview"},
        {QStringLiteral("sbYScale"), "yscale"},
        {QStringLiteral("sbPatient"), "patient"},
        {QStringLiteral("sbExecTAL"), "tal"},
        {QStringLiteral("sbShowSeg"), "segments"},
        {QStringLiteral("sbShowMar"), "markers"},
        {QStringLiteral("SbZoom"), "zoom"},
        {QStringLiteral("sbEdZoom"), "setzoom"},
        {QStringLiteral("SbUnzoom"), "unzoom"},
        {QStringLiteral("sbPaging"), "paging"},
        {QStringLiteral("Firstbt"), "first"},
        {QStringLiteral("Prevbt"), "previous"},
        {QStringLiteral("Nextbt"), "next"},
        {QStringLiteral("Lastbt"), "last"},
        {QStringLiteral("sbTseg"), "timesegment"},
        {QStringLiteral("SpeedButton1"), "markerlist"},
    };
    // Only buttons named in the table get an icon, 20 pixels, shown without text.
    auto setIcon = [](QToolButton* b) {
        if (auto it = icons.find(b->objectName()); it != icons.end()) {
            constexpr int Size = 20;
            b->setIcon(platform::ToolIcon(
                QStringLiteral(":/icons/%1.svg").arg(QLatin1String(it->second)), Size));
            b->setIconSize(QSize(Size, Size));
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
    };
    layout->setSpacing(1);
    layout->setContentsMargins(2, 1, 2, 1);
    // Every direct child button of the bar gets its icon and a fixed 28-pixel width. SpeedButton1
    // gets its icon in a call of its own.
    for (QToolButton* b : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        setIcon(b);
        b->setFixedWidth(28);
    }
    setIcon(timeView_->SpeedButton1);

    // The bar is kept at least as wide as the point where the window buttons end.
    bar->setMinimumWidth(WindowButtonsRight());
    windowButtons_ = CreateWindowButtons(bar, 1, TimeDomainView::SpeedBarHeight - 2,
                                         WindowButtonStyle::MainWindow);
    // Button k opens the kind the window-button table gives for row k. Row 0 opens nothing here.
    for (size_t k = 1; k < windowButtons_.size(); ++k) {
        const AnalysisKind kind = *WindowButtons()[k].kind;
        connect(windowButtons_[k], &QToolButton::clicked, this,
                [this, kind] { OpenAnalysis(kind); });
    }
    windowButtons_[0]->setEnabled(false); // the time-domain view is this window

    // The view's event-marker buttons run the main window's commands.
    connect(timeView_->sbShowMar, &QToolButton::clicked, this, [this] { sbShowMarClick(); });
    connect(timeView_->SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

void TMainForm::SetRecordingCommandsEnabled(bool enabled)
{
    recordingShown_ = enabled;
    // Switching off also disables the load-enabled commands and the view's profile and display
    // items. Switching on leaves those to the load itself.
    if (!enabled) {
        // Until a load enables them, the commands of a recording are off
        // (zoom, paging, Save As, time segments, the profile commands...).
        for (const char* name : CommandsEnabledByLoad())
            for (QObject* o : findChildren<QObject*>(QString::fromLatin1(name))) {
                if (auto* a = qobject_cast<QAction*>(o))
                    a->setEnabled(false);
                else if (auto* w = qobject_cast<QWidget*>(o))
                    w->setEnabled(false);
            }
        for (QAction* a : {timeView_->Standard1, timeView_->Presentation2, timeView_->Custom2,
                           timeView_->ShowTimeSegments1, timeView_->Grid1, timeView_->Preferences1,
                           timeView_->ShowMarkers1})
            a->setEnabled(false);
        timeView_->sbShowSeg->setEnabled(false);
        timeView_->sbShowMar->setEnabled(false);
    }
    // These items follow enabled in both directions.
    for (const char* name :
         {"sbPatient", "Yscale1", "RRIChartEditor1", "BPChartEditor1", "SaveAsBMP1", "SaveAsBMP2",
          "CopytoClipboard1", "CopytoClipboard2", "PrintForm1", "FilePrintItem"})
        if (QAction* a = action(QString::fromLatin1(name)))
            a->setEnabled(enabled);
    // The window buttons other than the first follow enabled, and UpdateAnalyseAvailability then
    // refines them.
    for (QToolButton* b : windowButtons_)
        if (b != windowButtons_[0])
            b->setEnabled(enabled);
    // Tool buttons are looked up in the bar by name; a missing one is skipped.
    for (const char* name : {"sbYScale", "sbPatient", "sbExecTAL", "SbPrint", "sbPreview"})
        if (auto* b = timeView_->SpeedBar->findChild<QToolButton*>(QString::fromLatin1(name)))
            b->setEnabled(enabled);
    // The patient record is a command of the standard edition only.
    if (QAction* a = action(QStringLiteral("sbPatient")))
        a->setVisible(Edition == 0);
    if (auto* b = timeView_->SpeedBar->findChild<QToolButton*>(QStringLiteral("sbPatient")))
        b->setVisible(Edition == 0);
    UpdateAnalyseAvailability();
    // When switching off, every analyse item is disabled again after the availability pass.
    if (!enabled)
        for (auto& [kind, item] : analyseItems_)
            item->setEnabled(false);
}

void TMainForm::UpdateAnalyseAvailability()
{
    // Not the charts' visibility: they are hidden while an analysis window
    // stands in front of them, and its redraws come here too.
    const bool loaded = Resampled.ResCount > 0 && recordingShown_;
    static const AnalysisKind order[7] = {AnalysisKind::Statistics, AnalysisKind::Segmented,
                                          AnalysisKind::Trend,      AnalysisKind::Histogram,
                                          AnalysisKind::Poincare,   AnalysisKind::AR,
                                          AnalysisKind::FFT};
    // order lists the kinds in the order of window buttons 1 to 7, so order[k] sets button k + 1.
    for (int k = 0; k < 7; ++k) {
        // A window that is not part of this build cannot be opened. Without
        // whole segments in the selection only the Segmented button is off:
        // its menu item stays and says why.
        const bool available = loaded && HasAnalysisWindow(order[k]);
        analyseItems_[order[k]]->setEnabled(available);
        windowButtons_[size_t(k) + 1]->setEnabled(
            available && (order[k] != AnalysisKind::Segmented || SegmentsAvail));
    }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only viewport resizes are acted on; every event is still passed on.
    if (watched == mdiArea_->viewport() && event->type() == QEvent::Resize) {
        timeView_->setGeometry(mdiArea_->viewport()->rect());
        timeView_->LayOut();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::RepaintCharts()
{
    timeView_->Redraw();
}
void TMainForm::RepaintMainChart()
{
    timeView_->Chart1->Redraw();
}

const platform::Chart* TMainForm::LogoChart() const
{
    return timeView_->Chart3;
}

// ---- Analysis windows ----------------------------------------------------

void TMainForm::OpenAnalysis(AnalysisKind kind)
{
    // When AnalyseCheck reports a problem or no window exists for the kind, OpenAnalysisWindow is
    // still called so that it can report it, and the view is left as it is.
    if (AnalyseCheck(kind) || !HasAnalysisWindow(kind)) {
        OpenAnalysisWindow(mdiArea_, kind); // beeps and says why
        return;
    }
    // The time-domain controls go first: the window is laid out once, at
    // the size it keeps, and the view behind it draws nothing.
    timeView_->SpeedBarMar->hide();
    timeView_->SpeedBar->hide();
    timeView_->SpeedBar->setEnabled(false);
    timeView_->Panel5->hide();
    timeView_->HideCharts();
    // The analysis window's menus stand in for the view's.
    menuBar()->hide();
    LayOutNow();
    if (freeMemoryTimer_)
        freeMemoryTimer_->stop(); // the window takes what was freed
    // If no window is made, the view is brought back at once.
    QWidget* window = OpenAnalysisWindow(mdiArea_, kind);
    if (!window) {
        Timedomainplot1Click();
        return;
    }
    // What the window held goes back to the system a while after it has gone.
    connect(window, &QObject::destroyed, this, [this] { ReturnFreeMemoryWhenIdle(); });
    if (QAction* item = analyseItems_[kind])
        item->setChecked(true);
}

void TMainForm::ReturnFreeMemoryWhenIdle()
{
    // The timer is made on first use. It is single-shot and each call restarts it, so memory is
    // returned FreeMemoryIdleMs after the last call.
    if (!freeMemoryTimer_) {
        freeMemoryTimer_ = new QTimer(this);
        freeMemoryTimer_->setObjectName(QStringLiteral("freeMemoryTimer"));
        freeMemoryTimer_->setSingleShot(true);
        connect(freeMemoryTimer_, &QTimer::timeout, this, [] { ReturnFreeMemory(); });
    }
    freeMemoryTimer_->start(FreeMemoryIdleMs);
}

void TMainForm::LayOutNow()
{
    // The MDI area takes its new size now rather than at the next turn of
    // the event loop, when the windows in it would be laid out again.
    if (QLayout* l = layout()) {
        // Invalidating and then activating makes the layout recompute at once.
        l->invalidate();
        l->activate();
    }
}

void TMainForm::Timedomainplot1Click()
{
    // The busy cursor stays until the method returns.
    platform::BusyCursor busy;
    // The window in front goes after this command: it is neither laid out
    // nor painted again for the menu bar coming back.
    for (QMdiSubWindow* sub : mdiArea_->subWindowList())
        sub->hide();
    menuBar()->show();
    LayOutNow();
    // The marker bar shows only when markers are on and the recording has a marker file.
    timeView_->SpeedBarMar->setVisible(EventMarkers.EventMarkersShown &&
                                       EventMarkers.EventMarkerFileExists);
    timeView_->ApplyProfile();
    setWindowTitle(QString::fromStdString(ProgramTitle + " - " + DisplayFileName));
    timeView_->SpeedBar->setEnabled(true);
    timeView_->SpeedBar->show();
    timeView_->Panel5->show();
    timeView_->ShowCharts();
    // Once the view is back in front, no analysis item stays ticked.
    for (auto& [kind, item] : analyseItems_)
        item->setChecked(false);
    UpdateAnalyseAvailability();
    timeView_->LayOut();
}

void TMainForm::FileOpen()
{
    if (opening_)
        opening_->FileOpen();
}

void TMainForm::LoadCommandLine(const QStringList& parameters)
{
    // An empty list loads nothing.
    if (opening_ && !parameters.isEmpty())
        opening_->LoadFromCommandLine(parameters);
}

void TMainForm::RegisterConverters()
{
    csvDlg_ = new convert::TCSVFileDlgForm(this);
    chtDlg_ = new convert::TCHTFileDlgForm(this);
    txtDlg_ = new convert::TTXTFileDlgForm(this);
    outDlg_ = new convert::TOUTFileDlgForm(this);
    using Run = bool (*)(convert::ConvertServices&, convert::ConvertFacts*);
    // Each run builds fresh message, settings, file and progress services around the given column
    // dialog. The progress gets the view's two charts, the bar and the read-out panel. convert is
    // called with no facts.
    auto converter = [this](Run convert, convert::ColumnDialog* dialog) {
        return [this, convert, dialog] {
            convert::QtConvertMessages messages(&ExMessage);
            convert::SystemIniSections sections(SystemIni());
            convert::StdFileSystem files;
            convert::MainWindowProgress progress(*this, {timeView_->Chart1, timeView_->Chart4,
                                                         timeView_->SpeedBar, timeView_->Panel5});
            convert::ConvertServices services{*dialog, messages, sections,
                                              files,   progress, &RedirectFromCdRom};
            return convert(services, nullptr);
        };
    };
    // Converters 2 to 4 share the CSV dialog, and 5 and 6 have their own.
    RegisterConverter(2, converter(&convert::ConvertNexfinDataFile, csvDlg_));
    RegisterConverter(3, converter(&convert::ConvertFinometerDataFile, csvDlg_));
    RegisterConverter(4, converter(&convert::ConvertExcelDataFile, csvDlg_));
    RegisterConverter(5, converter(&convert::ConvertChartDataFile, chtDlg_));
    RegisterConverter(6, converter(&convert::ConvertTextDataFile, txtDlg_));
}

void TMainForm::FileExit()
{
    const auto answer = platform::prompts().Show({platform::MsgKind::Information,
                                                  {},
                                                  QStringLiteral("Do you wish to exit?"),
                                                  platform::BtnYes | platform::BtnNo});
    // Only Yes closes the window; No leaves it open.
    if (answer == platform::MsgResult::Yes)
        close();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // closing_ makes the shutdown and the storing of the placement run once even if close events
    // repeat. The close is always accepted.
    if (!closing_) {
        closing_ = true;
        ShutDownData();
        StoreMainWindowPlacement(*this);
    }
    event->accept();
}

// ---- Small commands --------------------------------------------------------

void TMainForm::Yscale1Click()
{
    // A cancelled dialog skips the profile, but the charts are repainted either way. Fixed
    // pressure limits of 40 and 200 give a step of 16.
    if (RunYScaleDialog(*yscDlg_)) {
        timeView_->ApplyProfile();
        // The dialog gives the pressure axis ten steps (the profile five).
        if (CommonSettings[common::BPAxisAutomatic] == 0 && BPScaleMax > BPScaleMin)
            timeView_->Chart4->SetAxisLimits(platform::ChartAxisId::Left, BPScaleMin, BPScaleMax,
                                             (BPScaleMax - BPScaleMin) / 10);
    }
    RepaintCharts();
}

void TMainForm::System1Click()
{
    // The default-input-format captions carry the extensions; the open
    // dialog's filters follow them at its next showing.
    if (RunSystemPage() && opening_)
        opening_->ShowInputFormats();
    RepaintCharts();
}

void TMainForm::sbPatientClick()
{
    // A recording on a read-only volume keeps its patient file in the results folder.
    RunPatientDialog(*patientDlg_,
                     [](const std::string& name) { return RedirectFromCdRom(name, true); });
    RepaintCharts();
}

void TMainForm::HelpContents1Click()
{
    RunHelpProgram(Edition);
}

void TMainForm::sbExecTALClick()
{
    const std::string path = SiblingProgramPath();
    // If the sibling program is missing or unreadable, there is a beep and a message, and nothing
    // is started.
    if (!FileReadable(path)) {
        platform::prompts().Beep();
        platform::prompts().Information(QString::fromStdString(SiblingMissingMessage()));
        return;
    }
    // The recording's name is one argument, blanks and all.
    if (!platform::launcher().Start(QString::fromStdString(path),
                                    {QString::fromStdString(DataFileName)}))
        platform::prompts().Error(QStringLiteral("The program could not be started:\r\n") +
                                  QString::fromStdString(path));
}

void TMainForm::sbShowMarClick()
{
    // Without a marker file the flag is left unchanged, but the button and the menu tick are still
    // set from it below.
    if (EventMarkers.EventMarkerFileExists) {
        EventMarkers.EventMarkersShown = !EventMarkers.EventMarkersShown;
        SystemIni().WriteBool(syskey::MarkersSection, syskey::Show, EventMarkers.EventMarkersShown);
        timeView_->DrawEventMarkers();
    } else {
        platform::prompts().Information(QStringLiteral("No Event Markers in this file!"));
    }
    // Both controls show as on only when markers are on and a marker file exists.
    const bool on = EventMarkers.EventMarkersShown && EventMarkers.EventMarkerFileExists;
    timeView_->sbShowMar->setChecked(on);
    timeView_->ShowMarkers1->setChecked(on);
    timeView_->LayOut();
    RepaintCharts();
}

void TMainForm::SpeedButton1Click()
{
    ShowEventMarkerList(*markerDlg_);
    RepaintCharts();
}

void TMainForm::RRIChartEditor1Click()
{
    platform::EditChart(*timeView_->Chart1);
}
void TMainForm::BPChartEditor1Click()
{
    platform::EditChart(*timeView_->Chart4);
}
void TMainForm::About2Click()
{
    ShowAboutBox();
}

// ---- Live preview -----------------------------------------------------------

void TMainForm::PreviewSeriesColour(int series, int64_t colour)
{
    // Series numbers 1 to 5 map to Series1, Series4, Series5, Series6 and Series7. Other numbers,
    // or a missing series, change nothing, but the charts are still repainted.
    platform::ChartSeries* s[] = {timeView_->Series1, timeView_->Series4, timeView_->Series5,
                                  timeView_->Series6, timeView_->Series7};
    if (series >= 1 && series <= 5 && s[series - 1])
        s[series - 1]->SetColor(ToQColor(colour));
    RepaintCharts(); // the chart shows the change at once
}

void TMainForm::PreviewPanelColour(int64_t colour)
{
    // The panel colour also becomes the gradient's end colour.
    timeView_->Chart1->SetPanelColor(ToQColor(colour));
    platform::ChartGradient g = timeView_->Chart1->Gradient();
    g.end = ToQColor(colour);
    timeView_->Chart1->SetGradient(g);
    RepaintCharts(); // the chart shows the change at once
}

void TMainForm::PreviewGradientStart(int64_t colour)
{
    platform::ChartGradient g = timeView_->Chart1->Gradient();
    g.start = ToQColor(colour);
    timeView_->Chart1->SetGradient(g);
    RepaintCharts(); // the chart shows the change at once
}

void TMainForm::PreviewGradientVisible(bool visible)
{
    platform::ChartGradient g = timeView_->Chart1->Gradient();
    g.visible = visible;
    timeView_->Chart1->SetGradient(g);
    RepaintCharts(); // the chart shows the change at once
}

void TMainForm::PreviewGradientDirection(int direction)
{
    platform::ChartGradient g = timeView_->Chart1->Gradient();
    // Directions outside 0..6 keep the current one; the gradient is set again and repainted either
    // way.
    if (direction >= 0 && direction <= 6)
        g.direction = direction;
    timeView_->Chart1->SetGradient(g);
    RepaintCharts(); // the chart shows the change at once
}

void TMainForm::PreviewGridColour(int64_t colour)
{
    timeView_->Chart1->SetGridColor(ToQColor(colour));
    RepaintCharts(); // the chart shows the change at once
}
void TMainForm::PreviewAxisColour(int64_t colour)
{
    timeView_->Chart1->SetAxisTextColor(ToQColor(colour));
    RepaintCharts(); // the chart shows the change at once
}

void TMainForm::PreviewMarkerColour(int marker, int64_t colour)
{
    static const char* const names[2][2] = {{"Marker1Edit", "Marker1Edit1"},
                                            {"Marker2Edit", "Marker2Edit2"}};
    // Each marker has two swatches, named in its row, and numbers other than 1 and 2 do nothing.
    // Only the swatches change, so there is no repaint.
    if (marker == 1 || marker == 2)
        for (const char* n : names[marker - 1])
            timeView_->SetSwatchColour(QString::fromLatin1(n), ColorSetting(colour));
}

void TMainForm::PreviewCursorColour(int64_t colour)
{
    // Both cursor swatches take the colour.
    for (const char* n : {"Cursor1Edit", "Cursor2Edit"})
        timeView_->SetSwatchColour(QString::fromLatin1(n), ColorSetting(colour));
}

void TMainForm::PreviewSegmentColour(int64_t colour)
{
    timeView_->SetSwatchColour(QStringLiteral("TsegEdit1"), ColorSetting(colour));
}

void TMainForm::PreviewRRIPenWidth(int width)
{
    // With no series there is no width change, but the repaint still happens.
    if (timeView_->Series1)
        timeView_->Series1->SetPenWidth(width);
    RepaintCharts(); // the chart shows the change at once
}

} // namespace qen
