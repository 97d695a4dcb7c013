#pragma once
// The analysis windows of this build, registered with the main window's
// Analyse commands; a window that is not registered keeps its commands
// disabled.
class QWidget;

namespace qen
{

// owner: the main window, which owns the windows' dialogs.
void RegisterAnalysisWindows(QWidget* owner);

} // namespace qen
