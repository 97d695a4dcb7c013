#pragma once
// The icons of the toolbars: drawn from a picture file at the size a button
// shows them, with a disabled look of their own. The style's own disabled
// look barely lightens a dark grey picture, so that a command that is off
// would still look available.
#include <QIcon>
#include <QString>

namespace qen::platform
{

// The picture at size x size pixels (and twice that for dense screens);
// disabled, the same in a faint light grey.
QIcon ToolIcon(const QString& file, int size);

} // namespace qen::platform
