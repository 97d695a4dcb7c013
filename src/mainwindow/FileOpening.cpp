/*
 * Opens recordings for the main window from three sources: the Open dialog (through a registered
 * converter for formats above 1), the recent-files menu and the command line. Each source runs
 * RecordingFileProblem and the VOR check before FileLoad. FileLoad hides the charts while
 * LoadRecording runs and restores them on failure. On success it commits the recording, updates
 * the title, the recent list and the chart axes, and enables the commands named in
 * CommandsEnabledByLoad. The class also keeps the Default Input Format menu in step with
 * DefaultFormat and the system ini, and saves the resampled recording as a new VOR file.
 */
#include "mainwindow/FileOpening.h"
#include "state/SettingsSlots.h"

#include "platform/ProgressBar.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QWidget>

#include "base/FileIO.h"
#include "base/NumText.h"
#include "mainwindow/ExForm.h"
#include "mainwindow/ProgramRegistry.h"
#include "mainwindow/TimeDomainView.h"
#include "platform/Chart.h"
#include "platform/QtText.h"
#include "platform/Services.h"
#include "recording/OpenCheck.h"
#include "settings/SettingsFiles.h"
#include "settings/Startup.h"
#include "settings/SystemSettings.h"
#include "state/RangeSelection.h"
#include "state/RecordingState.h"
#include "state/Variable.h"
#include "window/AnalysisWindow.h"

namespace qen
{

namespace
{

// The table is indexed by format number directly, so slots 0 and 1 never hold a converter. This is
// why it has one more element than InputFormatCount.
std::array<Converter, InputFormatCount + 1>& Converters()
{
    static std::array<Converter, InputFormatCount + 1> table;
    return table;
}

// Beeps first, then shows the text as an error prompt.
void Refuse(const std::string& text)
{
    platform::prompts().Beep();
    platform::prompts().Error(Q(text));
}

// The VOR check of every way a recording is opened; a file that fails it
// shows the notice with the example file.
bool PassesVorCheck(const std::string& vorName)
{
    if (VorCheckPasses(vorName))
        return true;
    // The example-file notice is marked as a placeholder when the name is a note file.
    ExMessage(IsNoteFile(vorName), VorFormatName, "", VorExampleNames());
    return false;
}

} // namespace

void RegisterConverter(int format, Converter converter)
{
    // Formats below 2 or above InputFormatCount are ignored without a message, so format 1 can
    // never get a converter.
    if (format < 2 || format > InputFormatCount)
        return;
    Converters()[size_t(format)] = std::move(converter);
}

bool HasConverter(int format)
{
    // The range test comes before the lookup, so an out-of-range format never indexes the table.
    return format >= 2 && format <= InputFormatCount && bool(Converters()[size_t(format)]);
}

void ClearConverters()
{
    for (Converter& c : Converters())
        c = nullptr;
}

std::string RedirectFromCdRom(const std::string& fileName, bool showMessage)
{
    // A file on writable storage is returned unchanged. Otherwise only its file part is kept and
    // put in the results folder. For example, a.vor on a read-only disc becomes <results
    // folder>/a.vor.
    if (!platform::storage().IsReadOnlyLocation(Q(fileName)))
        return fileName;
    const std::string folder = ResultsFolder();
    if (showMessage) {
        platform::prompts().Beep();
        platform::prompts().Information(Q(CdRomMessageStart + folder + CdRomMessageEnd));
    }
    return JoinPath(folder, FileNamePart(fileName));
}

// These are object names looked up among the main window's children after a load. A name that no
// child carries changes nothing.
const std::vector<const char*>& CommandsEnabledByLoad()
{
    static const std::vector<const char*> names = {"Unzoom1",
                                                   "Activate1",
                                                   "Statistics1",
                                                   "Histogram1",
                                                   "Scatterogram1",
                                                   "FFT1",
                                                   "AR1",
                                                   "Trend1",
                                                   "StatGraph1",
                                                   "Zoom1",
                                                   "SetZoom1",
                                                   "FileSaveAsItem",
                                                   "PrintForm1",
                                                   "FilePrintItem",
                                                   "SaveAsBMP1",
                                                   "Saveasbmp2",
                                                   "CopytoClipboard1",
                                                   "CopytoClipboard2",
                                                   "PatientRecord1",
                                                   "Standard1",
                                                   "Presentation2",
                                                   "Custom2",
                                                   "Yscale1",
                                                   "TimeSegments1",
                                                   "ShowTimeSegments1",
                                                   "Grid1",
                                                   "RRIChartEditor1",
                                                   "BPChartEditor1",
                                                   "SbUnzoom",
                                                   "SbZoom",
                                                   "sbEdZoom",
                                                   "sbTseg",
                                                   "SbPrint",
                                                   "SbSaveAs",
                                                   "sbPreview",
                                                   "sbPatient",
                                                   "sbStatistics",
                                                   "sbEBars",
                                                   "sbhistogram",
                                                   "sbScat",
                                                   "sbFFT",
                                                   "SbAR",
                                                   "SbTrend",
                                                   "sbExecTAL",
                                                   "sbPaging",
                                                   "sbShowSeg",
                                                   "sbYScale"};
    return names;
}

// The object is parented to the main window, so Qt deletes it with the window.
FileOpening::FileOpening(QMainWindow* mainWindow, TimeDomainView* view)
    : QObject(mainWindow), window_(mainWindow), view_(view)
{
    setObjectName(QStringLiteral("FileOpening"));
    // The menu is parented to the main window and the action group to the menu. The group makes
    // the format actions exclusive.
    formatMenu_ = new QMenu(QStringLiteral("Default Input Format"), mainWindow);
    formatMenu_->setObjectName(QStringLiteral("DefaultInputFormat1"));
    formatGroup_ = new QActionGroup(formatMenu_);
    formatGroup_->setExclusive(true);
    for (int i = 0; i < InputFormatCount; ++i) {
        QAction* a =
            formatMenu_->addAction(Q(InputFormatCaption(i + 1, {FinometerExt, TextFormatExt})));
        // Actions are named w0, w1 and so on and stored in w_ by zero-based index, while formats
        // are one-based: action i stands for format i+1.
        a->setObjectName(QStringLiteral("w%1").arg(i));
        a->setCheckable(true);
        formatGroup_->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { FormatClick(i + 1); });
        w_[i] = a;
    }
    recentMenu_ = new QMenu(QStringLiteral("Recent Files"), mainWindow);
    recentMenu_->setObjectName(QStringLiteral("HistoryList1"));
    // Only the first RecentFilesMax saved names are kept.
    for (const QString& f : LoadRecentFileList())
        if (int(recent_.size()) < RecentFilesMax)
            recent_.push_back(f.toStdString());
    RebuildRecentMenu();
    ShowInputFormats();
}

FileOpening::~FileOpening() = default;

void FileOpening::ShowInputFormats()
{
    for (int i = 0; i < InputFormatCount; ++i) {
        w_[i]->setText(Q(InputFormatCaption(i + 1, {FinometerExt, TextFormatExt})));
        w_[i]->setChecked(false);
    }
    // A DefaultFormat outside 1..InputFormatCount leaves every format action unchecked.
    if (DefaultFormat >= 1 && DefaultFormat <= InputFormatCount)
        w_[DefaultFormat - 1]->setChecked(true);
}

void FileOpening::FormatClick(int format)
{
    // Picking a format from the menu stores it and then opens the file dialog at once with that
    // filter preselected.
    DefaultFormat = uint8_t(format);
    SystemIni().WriteInteger(syskey::SystemSection, syskey::DefaultFormat, format);
    ShowInputFormats();
    FileOpen();
}

bool FileOpening::FileOpen()
{
    // The loop ends only when a file loads (true) or the dialog is cancelled (false). Every
    // refusal, and every converter request to go back, returns to the Open dialog.
    for (;;) {
        for (QWidget* p : startupPanels_)
            if (p)
                p->hide();

        platform::FileDialogRequest request;
        request.title = QStringLiteral("Open");
        request.initialDir = Q(DataDir);
        for (const OpenFilter& f : OpenDialogFilters({FinometerExt, TextFormatExt}))
            request.filters << Q(f.description + " (" + f.patterns + ")");
        // The filter index is one-based like DefaultFormat. Clamping keeps an unset value in
        // range, so 0 becomes 1.
        request.filterIndex = std::clamp<int>(DefaultFormat, 1, InputFormatCount);
        const platform::FileDialogResult picked = platform::fileDialogs().Open(request);
        if (!picked.accepted || picked.fileName.isEmpty())
            return false;

        const std::string chosen = picked.fileName.toStdString();
        DataDir = FolderOf(chosen);
        // The filter the user ended on becomes the new default format. It is written to the system
        // ini together with the folder before anything is converted or loaded.
        DefaultFormat = uint8_t(std::clamp(picked.filterIndex, 1, InputFormatCount));
        SystemIni().WriteString(syskey::SystemSection, syskey::DataDirectory,
                                StoredFolder(DataDir));
        SystemIni().WriteInteger(syskey::SystemSection, syskey::DefaultFormat, DefaultFormat);
        ShowInputFormats();

        // A recording on a read-only volume has its event-marker file in the
        // results folder; one that lies beside it still counts.
        std::string markers = RedirectFromCdRom(EventMarkerFileFor(chosen), false);
        markers = EventMarkerFileFor(markers);
        if (!FileReadable(markers) && FileReadable(EventMarkerFileFor(chosen)))
            markers = EventMarkerFileFor(chosen);

        std::string vorName = chosen;
        // Converters and failed opens can change the global event markers. This copy puts them
        // back on every path that returns to the dialog.
        const TEventMarkerList markersBefore = EventMarkers;
        if (DefaultFormat > 1) {
            if (!HasConverter(DefaultFormat)) {
                Refuse("Files of the " + InputFormatName(DefaultFormat) +
                       " format cannot be opened yet.");
                continue;
            }
            // DataFileName is lent to the converter: it holds the source name for the call and the
            // written VOR name afterwards. It then gets its previous value back.
            const std::string previous = DataFileName;
            DataFileName = chosen;
            // A true result from the converter sends the loop back to the Open dialog with the
            // markers restored.
            const bool again = Converters()[DefaultFormat]();
            vorName = DataFileName;
            DataFileName = previous;
            if (again) {
                EventMarkers = markersBefore;
                continue;
            }
            // A converter writes the event markers it found beside the VOR
            // file, whatever the length of the source's extension.
            if (const std::string besideVor = EventMarkerFileFor(vorName); FileReadable(besideVor))
                markers = besideVor;
        }

        // A failed file check or VOR check restores the markers and reopens the dialog instead of
        // ending the open.
        if (const auto problem = RecordingFileProblem(vorName)) {
            EventMarkers = markersBefore;
            Refuse(*problem);
            continue;
        }
        if (!PassesVorCheck(vorName)) {
            EventMarkers = markersBefore;
            continue;
        }
        // The marker file is passed with a flag that says whether it is readable. A failed load,
        // which FileLoad has already reported, reopens the dialog.
        if (FileLoad(vorName, markers, FileReadable(markers)))
            return true;
        EventMarkers = markersBefore;
    }
}

bool FileOpening::HistoryListClick(const QString& fileName)
{
    const std::string name = fileName.toStdString();
    // An entry that fails the file check is removed from the list, the menu and the saved list
    // before the error shows. An entry that only fails the VOR check stays in the list.
    if (const auto problem = RecordingFileProblem(name)) {
        RemoveRecentFile(recent_, name);
        RebuildRecentMenu();
        SaveRecentFiles();
        Refuse(*problem + "\r\nIt was removed from the list of recent files.");
        return false;
    }
    if (!PassesVorCheck(name))
        return false;
    const std::string markers = EventMarkerFileFor(name);
    return FileLoad(name, markers, FileReadable(markers));
}

bool FileOpening::LoadFromCommandLine(const QStringList& parameters)
{
    // No parameters, or an empty first one, means the program starts without a recording.
    if (parameters.isEmpty() || parameters.front().isEmpty())
        return false;
    std::vector<std::string> parts;
    for (const QString& p : parameters)
        parts.push_back(p.toStdString());
    // The parameters are joined, so a name with blanks may arrive split over several arguments.
    const std::string name = JoinCommandLine(parts);
    if (const auto problem = RecordingFileProblem(name)) {
        Refuse(*problem);
        return false;
    }
    if (!PassesVorCheck(name))
        return false;
    const std::string markers = EventMarkerFileFor(name);
    if (!FileLoad(name, markers, FileReadable(markers)))
        return false;
    // DataDir follows the recording only after a successful load.
    DataDir = FolderOf(name);
    return true;
}

void FileOpening::SetCommandEnabled(const char* name, bool enabled)
{
    // With a null window_ nothing is changed.
    if (!window_)
        return;
    const QString n = QString::fromLatin1(name);
    // Every child that carries the name is changed, because an action and a button may share it.
    // Other object kinds are ignored.
    for (QObject* o : window_->findChildren<QObject*>(n)) {
        if (auto* a = qobject_cast<QAction*>(o))
            a->setEnabled(enabled);
        else if (auto* w = qobject_cast<QWidget*>(o))
            w->setEnabled(enabled);
    }
}

void FileOpening::SetCommandVisible(const char* name, bool visible)
{
    if (!window_)
        return;
    const QString n = QString::fromLatin1(name);
    for (QObject* o : window_->findChildren<QObject*>(n)) {
        if (auto* a = qobject_cast<QAction*>(o))
            a->setVisible(visible);
        else if (auto* w = qobject_cast<QWidget*>(o))
            w->setVisible(visible);
    }
}

void FileOpening::ApplyMarkerState()
{
    const TEventMarkerList& m = EventMarkers;
    // Markers count as shown only when showing is on and the marker file exists. The marker bar
    // also needs at least one marker, while the show-markers commands are enabled in every case.
    const bool shown = m.EventMarkersShown && m.EventMarkerFileExists;
    view_->SpeedBarMar->setVisible(shown && m.EventMarkerCount > 0);
    view_->sbShowMar->setEnabled(true);
    view_->ShowMarkers1->setEnabled(true);
    view_->sbShowMar->setChecked(shown);
    view_->ShowMarkers1->setChecked(shown);
}

void FileOpening::EnableRecordCommands()
{
    view_->SpeedBar->show();
    view_->SetRecordingShown(true);
    for (QWidget* p : startupPanels_)
        if (p)
            p->hide();
    // The segment editor follows the SegmentLinesShown setting. A view without that editor is left
    // unchanged.
    if (QWidget* tseg = view_->Swatch(QStringLiteral("TsegEdit1")))
        tseg->setVisible(CommonSettings[common::SegmentLinesShown] != 0);
    for (const char* name : CommandsEnabledByLoad())
        SetCommandEnabled(name, true);
    // The view's own commands live in the view.
    for (QAction* a : {view_->Standard1, view_->Presentation2, view_->Custom2,
                       view_->ShowTimeSegments1, view_->Grid1})
        a->setEnabled(true);
    view_->UpdateProfileCommands();
    view_->sbShowSeg->setEnabled(true);
    // The patient-record commands are visible only in edition 0 and hidden in every other edition.
    const bool standard = Edition == 0;
    SetCommandVisible("sbPatient", standard);
    SetCommandVisible("PatientRecord1", standard);
    SetCommandVisible("N9", standard);
    view_->LayOut();
}

bool FileOpening::FileLoad(const std::string& vorFileName, const std::string& eventMarkerFileName,
                           bool eventMarkerFileExists)
{
    // What is hidden during the load comes back as it was when it fails.
    struct Shown {
        QPointer<QWidget> w;
        bool visible;
    };
    // Visibility is recorded before hiding. The QPointer lets the restore skip a widget that was
    // deleted during the load.
    std::vector<Shown> before;
    for (QWidget* w :
         {static_cast<QWidget*>(view_->Chart1), static_cast<QWidget*>(view_->Chart4),
          static_cast<QWidget*>(view_->Panel5), static_cast<QWidget*>(view_->SpeedBar)})
        before.push_back({w, !w->isHidden()});
    for (const Shown& s : before)
        s.w->hide();

    LoadResult result;
    {
        // The busy cursor and the progress bar exist only in this block, so both are gone before
        // any error prompt appears.
        platform::BusyCursor busy;
        platform::WindowProgressBar bar(window_);
        LoadRequest request;
        request.vorFileName = vorFileName;
        request.sampleStep = Resampled.SampleStep;
        request.eventMarkerFileName = eventMarkerFileName;
        request.eventMarkerFileExists = eventMarkerFileExists;
        // LoadPercent turns each stage report into a percentage for the bar.
        request.progress = [&bar](LoadStage stage, int64_t done, int64_t total) {
            bar.SetPercent(LoadPercent(stage, done, total));
        };
        result = LoadRecording(request, &loadStorage_);
    }

    // On failure only the widget visibility is restored. Nothing is committed or published, and
    // the error from the loader is added to the message.
    if (!result.ok) {
        for (const Shown& s : before)
            if (s.w)
                s.w->setVisible(s.visible);
        Refuse("The recording " + FileNamePart(vorFileName) + " could not be loaded.\r\n\r\n" +
               result.error);
        return false;
    }

    CommitRecording(result.recording);
    // After the commit, the load storage receives the recording through Reuse.
    loadStorage_.Reuse(result.recording);
    SampleCountText = std::to_string(result.recording.fileLines);
    GetFileDateTime(DataFileName, FileDateText, FileTimeText);
    PublishRange(PageInfo{});

    if (window_)
        window_->setWindowTitle(Q(ProgramTitle + " - " + DisplayFileName));
    // Absolute, so that the list still works when the program starts elsewhere.
    {
        std::error_code ec;
        // If absolute fails, the name is stored as given. Otherwise data/a.vor with working folder
        // /home/x is stored as /home/x/data/a.vor.
        const std::filesystem::path full = std::filesystem::absolute(DataFileName, ec);
        AddRecentFile(recent_, ec ? DataFileName : full.lexically_normal().string());
    }
    RebuildRecentMenu();
    SaveRecentFiles();

    using platform::ChartAxisId;
    const QString title = Q("Data File: " + DisplayFileName);
    for (platform::Chart* c : {view_->Chart1, view_->Chart4}) {
        // Both charts start unpaged on page 1, with the bottom axis spanning the selected time
        // range.
        c->SetPointsPerPage(0);
        c->SetPage(1);
        c->SetTitle(title, Q(DisplayFileName));
        c->SetAxisLimits(ChartAxisId::Bottom, TimeRange.SelStart, TimeRange.SelEnd);
    }
    // A fixed scale without a usable span would hide the curves: automatic then.
    auto yAxis = [](platform::Chart* c, bool fixed, double min, double max) {
        // For example, min 600 and max 1200 give ticks every 120. With max ≤ min the axis falls
        // back to automatic.
        if (fixed && max > min)
            c->SetAxisLimits(ChartAxisId::Left, min, max, (max - min) / 5);
        else
            c->SetAxisAutomatic(ChartAxisId::Left, true);
    };
    yAxis(view_->Chart1, CommonSettings[common::RRIAxisAutomatic] == 0, RRIScaleMin, RRIScaleMax);
    yAxis(view_->Chart4, CommonSettings[common::BPAxisAutomatic] == 0, BPScaleMin, BPScaleMax);
    // Paging is enabled but unchecked, on the action and the button alike, so a new recording
    // starts unpaged.
    SetCommandEnabled("sbPaging", true);
    if (window_) {
        for (QObject* o : window_->findChildren<QObject*>(QStringLiteral("sbPaging"))) {
            if (auto* a = qobject_cast<QAction*>(o))
                a->setChecked(false);
            else if (auto* b = qobject_cast<QAbstractButton*>(o))
                b->setChecked(false);
        }
    }

    view_->LoadResampledSeries();
    ApplyMarkerState();
    EnableRecordCommands();
    if (QLabel* l = view_->Label(QStringLiteral("LTmin")))
        l->setText(Q(FormatFixed(TimeRange.SelStart, 3)));
    if (QLabel* l = view_->Label(QStringLiteral("LTmax")))
        l->setText(Q(FormatFixed(TimeRange.SelEnd, 3)));
    view_->Redraw();
    // OnLoaded runs after the view is redrawn, and the loader's notice, if any, comes last.
    if (OnLoaded)
        OnLoaded();
    if (!result.notice.empty())
        platform::prompts().Information(Q(result.notice));
    return true;
}

void FileOpening::RebuildRecentMenu()
{
    recentMenu_->clear();
    int k = 0;
    for (const std::string& name : recent_) {
        ++k;
        const QString file = Q(name);
        // The accelerator digits run 1..9 and then 0: the tenth entry gets &0 and the eleventh
        // gets &1 again.
        QAction* a = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(k % 10).arg(file));
        a->setData(file);
        // Each lambda holds its own copy of the file name, so an entry opens the name it showed
        // when the menu was built.
        connect(a, &QAction::triggered, this, [this, file] { HistoryListClick(file); });
    }
    // An empty list disables the menu.
    recentMenu_->setEnabled(!recent_.empty());
}

void FileOpening::SaveRecentFiles() const
{
    QStringList files;
    for (const std::string& f : recent_)
        files << Q(f);
    SaveRecentFileList(files);
}

void FileOpening::FileSaveAs()
{
    // Nothing is saved without a recording name and at least one resampled point.
    if (DataFileName.empty() || Resampled.ResCount <= 0)
        return;
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Save As");
    request.filters << QStringLiteral("VOR Format (*.VOR)");
    request.defaultSuffix = QStringLiteral("VOR");
    request.initialDir = Q(DataDir);
    request.fileName = Q(DisplayFileName);
    const platform::FileDialogResult picked = platform::fileDialogs().Save(request);
    if (!picked.accepted || picked.fileName.isEmpty())
        return;

    FileStatus st;
    {
        platform::BusyCursor busy;
        view_->Redraw(); // publishes the shown range
        // The range values are read after the redraw, so they match what is shown.
        SaveRangeParams params;
        params.sampleStep = Resampled.SampleStep;
        params.selFirstDrawn = TimeRange.SelFirstDrawn;
        params.selLastClipped = TimeRange.SelLastClipped;
        params.resCount = Resampled.ResCount;
        st = FileSaveAsLines(DataFileName, picked.fileName.toStdString(), params);
    }
    // Only a failed save gives a message, and a successful one stays silent.
    if (!st.ok)
        Refuse(st.message);
}

} // namespace qen
