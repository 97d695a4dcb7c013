/*
 * Runs the data side of the main window's start-up and shutdown. StartUpData applies the build
 * flavour and window state, then picks the program folder from the registry key or the
 * executable's folder, installing default files when the key reports a pending install. It then
 * builds the version text, loads every settings file and reports their problems in one warning,
 * clears leftover work folders and temporaries, and reads the decimals and view state from the
 * loaded settings. ShutDownData stores the shutdown values, saves according to SaveSettingsMode
 * and then deletes the merged temporary file.
 */
#include "mainwindow/Lifecycle.h"
#include "state/SettingsSlots.h"

#include <filesystem>

#include "base/FileIO.h"
#include "base/Version.h"
#include "mainwindow/ProgramRegistry.h"
#include "mainwindow/WritableProgramDir.h"
#include "platform/Services.h"
#include "recording/IHRdelf.h"
#include "recording/WorkFolder.h"
#include "settings/SettingsFiles.h"
#include "settings/Startup.h"
#include "settings/SystemSettings.h"
#include "state/RangeSelection.h"
#include "state/Variable.h"

namespace qen
{

bool ShowSettingsProblems(const SettingsProblems& problems)
{
    const std::string text = problems.MessageText();
    if (text.empty())
        return false;
    platform::prompts().Warning(QString::fromStdString(text));
    return true;
}

void StartUpData(char flavour, const std::string& exeDir)
{
    ApplyBuildFlavour(flavour);
    EnsureWindowState();

    std::string folder;
    bool installPending = false;
    const bool haveKey = ReadProgramKey(folder, &installPending);
    // The registry folder is used only when the key was read and names a non-empty folder;
    // otherwise exeDir is the candidate, and exeDir is always passed as the second argument.
    ProgramDir = WritableProgramDir((haveKey && !folder.empty()) ? folder : exeDir, exeDir);
    if (installPending)
        InstallDefaultFiles();
    ReadSiblingDir(SiblingDir);

    std::string version = "Ver. " + VersionText(QEN_VERSION_TEXT, Edition, ProductVersion);
    // The version text is capped at 20 characters: a 26-character text keeps its first 20 and
    // loses the rest.
    if (version.size() > 20)
        version.resize(20);
    ProgramVersion = version;

    SettingsProblems problems;
    LoadAllSettings(problems);
    ReadSystemSettings(&problems);
    ShowSettingsProblems(problems);

    // The working folder of this run; those of crashed runs go now, and so do
    // the temporaries of saves a crashed run left in the program folder.
    ProcessWorkFolder();
    RemoveStaleTemporaries(ProgramDir);

    // The decimals are read only after LoadAllSettings, so they reflect the settings file rather
    // than defaults.
    DecimalsBasic = int32_t(CommonSettings[common::DecimalsBasic]);
    DecimalsExtended = int32_t(CommonSettings[common::DecimalsExtended]);
    ResetMarkers();
    PagingOn = false;
}

namespace
{

void Report(bool ok, const std::string& error)
{
    if (!ok)
        platform::prompts().Error(QStringLiteral("The settings could not be saved:\r\n") +
                                  QString::fromStdString(error));
}

void SaveEverything()
{
    std::string error;
    Report(SaveAllSettings(&error), error);
    // Cleared so the second report carries only the system ini's error, not text left over from
    // the first save.
    error.clear();
    Report(SaveSystemIni(&error), error);
}

void KeepSettings()
{
    std::string error;
    Report(WriteSystemCfg(&error), error);
}

} // namespace

void ShutDownData()
{
    StoreShutdownSettings();
    // In mode 2, Yes saves everything, No writes only the system cfg, and any other answer saves
    // nothing. Any mode outside 0..2 also saves nothing.
    switch (SaveSettingsMode) {
    case 0:
        SaveEverything();
        break;
    case 1:
        KeepSettings();
        break;
    case 2: {
        const auto answer = platform::prompts().Confirm(QStringLiteral("Save Setting Changes?"));
        if (answer == platform::MsgResult::Yes)
            SaveEverything();
        else if (answer == platform::MsgResult::No)
            KeepSettings();
        break;
    }
    default:
        break;
    }
    // The merged temporary is deleted whatever the mode, after any saving.
    DeleteTempFile(std::string("/") + MergedTempFileName);
}

} // namespace qen
