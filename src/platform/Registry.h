#pragma once
// The program's registry: a small per-user store of text values under key
// paths written with '/' ("Software/Quilmeria/QEN", value "ProgramDir").
// It lives in the user's configuration folder (QSettings, INI format).
#include <optional>
#include <string>

#include <QString>
#include <QStringList>

class QWidget;

namespace qen::platform
{

// "Software/Quilmeria/" + EditionNames[Edition]: program folder, version,
// first-run flag, window placement.
QString ProgramKeyPath();
// "Software/Quilmeria/" + SiblingKeys[Edition]: the sibling program.
QString SiblingKeyPath();
// "quilmeria/" + EditionNames[Edition]: the recent-files list.
QString RecentFilesKeyPath();

// A key exists when it holds a value or a sub-key with values.
bool RegistryKeyExists(const QString& key);
std::optional<QString> RegistryRead(const QString& key, const QString& name);
void RegistryWrite(const QString& key, const QString& name, const QString& value);
// Removes a key with its values and sub-keys.
void RegistryDeleteKey(const QString& key);

// Without "Software/Quilmeria": false, nothing changes. Otherwise folder :=
// "ProgramDir" (empty when missing), ProductVersion := "Product version";
// when "Ainst" is "1" the default settings files are installed into folder;
// "Ainst" is then written "0" whatever it held.
bool ReadProgramKey(std::string& folder);
// Without "Software/Quilmeria": false. Otherwise folder := the sibling
// program's "ProgramDir" (empty when missing).
bool ReadSiblingDir(std::string& folder);
// When the program key exists and its "State" is empty or missing, "State"
// := "2" (maximised). Returns whether the key existed.
bool EnsureWindowState();

// Main window position, size and state under the program key.
struct WindowPlacement {
    bool hasGeometry = false;
    int left = 0, top = 0, width = 0, height = 0;
    int state = 0; // 0 normal, 1 minimised, 2 maximised
};
WindowPlacement LoadWindowPlacement();
void SaveWindowPlacement(const WindowPlacement& placement);
// Applies the stored placement to a top-level window / stores the window's.
void RestoreWindowPlacement(QWidget& window);
void StoreWindowPlacement(const QWidget& window);

// The recent-files list, most recent first.
QStringList LoadRecentFiles();
void SaveRecentFiles(const QStringList& files);

} // namespace qen::platform
