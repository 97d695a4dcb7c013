#pragma once
// Opening a recording in the main window: the open dialog over the six input
// formats, the converters, the VOR check, the recent-files menu, the
// command-line load, the load itself with its progress bar, and Save As.
#include <functional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "recording/LoadPipeline.h"

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QWidget;

namespace qen
{

class TimeDomainView;

// A converter of a foreign format. DataFileName names the chosen file when
// it is called. True: show the open dialog again (Back, or the file failed a
// check and the converter said so). False: the VOR file was written and
// DataFileName now names it.
using Converter = std::function<bool()>;
// Formats 2..6 (Nexfin, Finometer, MS-Excel, PowerLab Chart, text). An empty
// function removes the converter.
void RegisterConverter(int format, Converter converter);
bool HasConverter(int format);
void ClearConverters();

// The read-only volume or folder case: a file derived from a recording there
// goes to ResultsDir. With showMessage the user is told so.
std::string RedirectFromCdRom(const std::string& fileName, bool showMessage);
inline constexpr const char* CdRomMessageStart =
    "A data file from the CD-ROM drive was selected!\r\nThe VOR file will be written on ";
inline constexpr const char* CdRomMessageEnd =
    "\r\n(The Results File Path can be modified in the Options/System/Results menu)";

// Names of the commands a loaded recording enables.
const std::vector<const char*>& CommandsEnabledByLoad();

class FileOpening : public QObject
{
    Q_OBJECT
  public:
    FileOpening(QMainWindow* mainWindow, TimeDomainView* view);
    ~FileOpening() override;

    // The start-up panels that opening hides.
    void SetStartupPanels(std::vector<QWidget*> panels) { startupPanels_ = std::move(panels); }

    // The open dialog, repeated until a recording is loaded or the user
    // cancels. True when a recording was loaded.
    bool FileOpen();

    // Default Input Format menu: w0..w5 tick the format and open.
    QMenu* DefaultFormatMenu() const { return formatMenu_; }
    QAction* w(int i) const { return w_[i]; }
    void w0Click() { FormatClick(1); }
    void w1Click() { FormatClick(2); }
    void w2Click() { FormatClick(3); }
    void w3Click() { FormatClick(4); }
    void w4Click() { FormatClick(5); }
    void w5Click() { FormatClick(6); }
    // Ticks the item of DefaultFormat; refreshes the captions that carry
    // the extensions.
    void ShowInputFormats();

    // The recent-files menu (most recent first); loads without conversion or
    // check.
    QMenu* RecentFilesMenu() const { return recentMenu_; }
    const std::vector<std::string>& RecentFiles() const { return recent_; }
    bool HistoryListClick(const QString& fileName);
    void SaveRecentFiles() const;

    // Start-up: the parameters (without the program) name a VOR recording
    // that is loaded directly. Nothing happens without parameters.
    bool LoadFromCommandLine(const QStringList& parameters);

    // Loads a VOR file. On failure the previous recording stays, the user is
    // told why and false is returned.
    bool FileLoad(const std::string& vorFileName, const std::string& eventMarkerFileName,
                  bool eventMarkerFileExists);
    // Charts shown and the commands of a loaded recording enabled.
    void EnableRecordCommands();
    // The beats of the shown range into a new VOR file.
    void FileSaveAs();

    // Called after each successful load (the main window's own state).
    std::function<void()> OnLoaded;

  private:
    void FormatClick(int format);
    void RebuildRecentMenu();
    void ApplyMarkerState();
    void SetCommandEnabled(const char* name, bool enabled);
    void SetCommandVisible(const char* name, bool visible);

    QMainWindow* window_;
    TimeDomainView* view_;
    std::vector<QWidget*> startupPanels_;
    QMenu* formatMenu_ = nullptr;
    QActionGroup* formatGroup_ = nullptr;
    QAction* w_[6] = {};
    QMenu* recentMenu_ = nullptr;
    std::vector<std::string> recent_;
    // The lines and arrays one load leaves to the next.
    LoadStorage loadStorage_;
};

} // namespace qen
