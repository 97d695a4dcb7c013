#include "mainwindow/WritableProgramDir.h"
#include "mainwindow/ProgramRegistry.h"

#include <QFileInfo>

#include "platform/Registry.h"
#include "platform/Services.h"
#include "settings/ProgramFolder.h"

namespace qen
{

std::string WritableProgramDir(const std::string& folder, const std::string& shippedDir)
{
    std::string own = PerUserProgramDir();
    // The per-user folder is made again when it was removed.
    const bool ownRemoved =
        !own.empty() && folder == own && !QFileInfo(QString::fromStdString(own)).isDir();
    // A read-only volume or folder counts, as it does for recordings (a
    // folder without any write permission bit counts even for root).
    if (!ownRemoved && !platform::storage().IsReadOnlyLocation(QString::fromStdString(folder)))
        return folder;
    if (own.empty())
        return folder;
    std::string error;
    if (!FillProgramFolder(own, shippedDir, error)) {
        platform::prompts().Warning(QString::fromStdString(
            "The program folder " + folder + " cannot be written, and the folder " + own +
            " could not be made for your settings:\r\n" + error +
            "\r\n\r\nChanged settings will not be saved."));
        return folder;
    }
    platform::RegistryWrite(ProgramKeyPath(), QStringLiteral("ProgramDir"),
                            QString::fromStdString(own));
    return own;
}

} // namespace qen
