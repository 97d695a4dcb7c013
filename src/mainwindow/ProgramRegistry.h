#pragma once
// The program's keys in the registry: the program folder, product version
// and first-run flag under "Software/Quilmeria/" + the edition's name, the
// sibling program's folder, the main window's placement and the
// recent-files list.
#include <string>

#include <QString>
#include <QStringList>

class QWidget;

namespace qen
{

// "Software/Quilmeria/" + EditionNames[Edition]: program folder, version,
// first-run flag, window placement.
QString ProgramKeyPath();
// "Software/Quilmeria/" + SiblingKeys[Edition]: the sibling program.
QString SiblingKeyPath();
// "quilmeria/" + EditionNames[Edition]: the recent-files list.
QString RecentFilesKeyPath();

// Without "Software/Quilmeria": false, nothing changes. Otherwise folder :=
// "ProgramDir" (empty when missing), ProductVersion := "Product version";
// when "Ainst" is "1" the default settings files are installed into folder
// (an empty folder: *installPending := true for the caller to install them
// into the program folder in use; without it into ProgramDir when set);
// "Ainst" is then written "0" whatever it held.
bool ReadProgramKey(std::string& folder, bool* installPending = nullptr);
// Without "Software/Quilmeria": false. Otherwise folder := the sibling
// program's "ProgramDir" (empty when missing).
bool ReadSiblingDir(std::string& folder);
// When the program key exists and its "State" is empty or missing, "State"
// := "2" (maximised). Returns whether the key existed.
bool EnsureWindowState();

// The main window's placement under the program key.
void RestoreMainWindowPlacement(QWidget& window);
void StoreMainWindowPlacement(const QWidget& window);

// The recent-files list of the edition, most recent first.
QStringList LoadRecentFileList();
void SaveRecentFileList(const QStringList& files);

} // namespace qen
