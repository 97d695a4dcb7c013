/*
 * Shows the settings problems as one warning through the current prompts layer, only when there
 * are any.
 */
#include "platform/SettingsMessage.h"

#include "platform/Services.h"

namespace qen::platform
{

bool ShowSettingsProblems(const SettingsProblems& problems)
{
    if (problems.Empty())
        return false;
    prompts().Warning(QString::fromStdString(problems.MessageText()));
    return true;
}

} // namespace qen::platform
