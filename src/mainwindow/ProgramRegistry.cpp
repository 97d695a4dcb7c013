/*
 * Reads and writes the program's registry entries under one root key. Its paths are built from the
 * current edition's name, so each edition keeps its own program folder, version, first-run flag,
 * window placement and recent-files list. ReadProgramKey also acts on the first-run flag: it
 * installs the default settings files and then resets the flag. The placement and recent-files
 * helpers only pass the edition's path on to the platform layer.
 */
#include "mainwindow/ProgramRegistry.h"

#include "platform/Registry.h"
#include "settings/SettingsFiles.h"
#include "state/Variable.h"

namespace qen
{

using platform::RegistryKeyExists;
using platform::RegistryRead;
using platform::RegistryWrite;

namespace
{

const QString QuilmeriaKey = QStringLiteral("Software/Quilmeria");
const QString ProgramDirValue = QStringLiteral("ProgramDir");
const QString StateValue = QStringLiteral("State");

} // namespace

QString ProgramKeyPath()
{
    // Edition indexes EditionNames, so a change of Edition moves every path built here to another
    // edition's key.
    return QuilmeriaKey + QLatin1Char('/') + QString::fromUtf8(EditionNames[Edition]);
}

QString SiblingKeyPath()
{
    return QuilmeriaKey + QLatin1Char('/') + QString::fromUtf8(SiblingKeys[Edition]);
}

QString RecentFilesKeyPath()
{
    return QStringLiteral("quilmeria/") + QString::fromUtf8(EditionNames[Edition]);
}

bool ReadProgramKey(std::string& folder, bool* installPending)
{
    if (!RegistryKeyExists(QuilmeriaKey))
        return false;
    const QString key = ProgramKeyPath();
    folder = RegistryRead(key, ProgramDirValue).value_or(QString()).toStdString();
    ProductVersion =
        RegistryRead(key, QStringLiteral("Product version")).value_or(QString()).toStdString();
    // Only the exact text "1" counts as set. Any other value, or none, skips the install, and the
    // flag is written "0" below either way.
    if (RegistryRead(key, QStringLiteral("Ainst")).value_or(QString()) == QLatin1String("1")) {
        if (!folder.empty()) {
            // The files go into the folder just read, whatever ProgramDir held.
            const std::string saved = ProgramDir;
            // ProgramDir is swapped only for the install and then restored, so callers still see
            // their own value afterwards.
            ProgramDir = folder;
            InstallDefaultFiles();
            ProgramDir = saved;
        } else if (installPending) {
            *installPending = true; // into the program folder the start-up settles on
        } else if (!ProgramDir.empty()) {
            InstallDefaultFiles(); // never into the current directory
        }
    }
    RegistryWrite(key, QStringLiteral("Ainst"), QStringLiteral("0"));
    return true;
}

bool ReadSiblingDir(std::string& folder)
{
    if (!RegistryKeyExists(QuilmeriaKey))
        return false;
    // A sibling key without a folder value still returns true, with folder left empty.
    folder = RegistryRead(SiblingKeyPath(), ProgramDirValue).value_or(QString()).toStdString();
    return true;
}

bool EnsureWindowState()
{
    const QString key = ProgramKeyPath();
    if (!RegistryKeyExists(key))
        return false;
    // A value made only of blanks counts as empty after trimming, so it is replaced as well.
    if (RegistryRead(key, StateValue).value_or(QString()).trimmed().isEmpty())
        RegistryWrite(key, StateValue, QStringLiteral("2"));
    return true;
}

void RestoreMainWindowPlacement(QWidget& window)
{
    platform::RestoreWindowPlacement(window, ProgramKeyPath());
}

void StoreMainWindowPlacement(const QWidget& window)
{
    platform::StoreWindowPlacement(window, ProgramKeyPath());
}

QStringList LoadRecentFileList()
{
    return platform::LoadRecentFiles(RecentFilesKeyPath());
}

void SaveRecentFileList(const QStringList& files)
{
    platform::SaveRecentFiles(RecentFilesKeyPath(), files);
}

} // namespace qen
