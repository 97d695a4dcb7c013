#pragma once
// Shows what went wrong while the settings were read, as one message.
#include "app/SettingsFiles.h"

namespace qen::platform
{

// One warning naming every settings file concerned; nothing when all went
// well. Returns whether a message was shown.
bool ShowSettingsProblems(const SettingsProblems& problems);

} // namespace qen::platform
