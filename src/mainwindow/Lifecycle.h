#pragma once
// The data side of the main window's start-up and shutdown: identity,
// program folder, settings files, system settings and their saving at exit.
#include <functional>
#include <string>

#include "platform/Prompts.h"

namespace qen
{

class SettingsProblems;

// One warning naming every settings file concerned; nothing when all went
// well. Returns whether a message was shown.
bool ShowSettingsProblems(const SettingsProblems& problems);

// Start-up in the main window's order: edition, window state, program
// folder (the registry's, else exeDir; a per-user one when that cannot be
// written, see WritableProgramDir), sibling folder, version, display
// profiles and common settings, the system settings file, decimals, view
// state. Problems with the settings files are reported in one message.
void StartUpData(char flavour, const std::string& exeDir);

// Shutdown: the results folder and band limits go into the system
// settings, then by SaveSettingsMode the settings are saved (0), left as
// they are on disk (1), or the user is asked (2). Removes the merged
// temporary file. Failures are reported, never silently dropped.
void ShutDownData();

} // namespace qen
