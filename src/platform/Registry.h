#pragma once
// A small per-user store of text values under key paths written with '/'
// ("Software/Quilmeria/QEN", value "ProgramDir"), kept in the user's
// configuration folder (QSettings, INI format), with the placement of a
// top-level window and a list of recent files stored under a key.
#include <optional>

#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

namespace qen::platform
{

// A key exists when it holds a value or a sub-key with values.
bool RegistryKeyExists(const QString& key);
std::optional<QString> RegistryRead(const QString& key, const QString& name);
void RegistryWrite(const QString& key, const QString& name, const QString& value);
// Removes a key with its values and sub-keys.
void RegistryDeleteKey(const QString& key);

// Window position, size and state under a key ("Left", "Top", "Width",
// "Height", "State").
struct WindowPlacement {
    bool hasGeometry = false;
    int left = 0, top = 0, width = 0, height = 0;
    int state = 0; // 0 normal, 1 minimised, 2 maximised
};
WindowPlacement LoadWindowPlacement(const QString& key);
void SaveWindowPlacement(const QString& key, const WindowPlacement& placement);
// Applies the stored placement to a top-level window / stores the window's.
// A stored size larger than the screen the window comes back on (saved on
// a larger one) is cut to it, and the window is moved onto it.
void RestoreWindowPlacement(QWidget& window, const QString& key);
void StoreWindowPlacement(const QWidget& window, const QString& key);

// wanted within available: no larger, moved inside where it stands out.
QRect FitInto(const QRect& wanted, const QRect& available);

// A list of file names under a key ("File1", "File2", ...), in order.
QStringList LoadRecentFiles(const QString& key);
void SaveRecentFiles(const QString& key, const QStringList& files);

} // namespace qen::platform
