#pragma once
// A text that names the recording, fitted to its place on screen and on
// paper alike: the name gives way in its middle, the rest stays whole.
#include <functional>

#include <QString>

class QFontMetricsF;

namespace qen::platform
{

struct ReportFont;

// text made to fit room (as widthOf measures): the name in it is shortened in
// its middle with an ellipsis, as much as it must, and the rest of the text
// (a caption, the time range) stays whole. A text without the name, or one
// that fits, comes back as it is.
QString FitName(const QString& text, const QString& name,
                const std::function<double(const QString&)>& widthOf, double room);
// Measured in a screen font.
QString FitName(const QString& text, const QString& name, const QFontMetricsF& metrics,
                double room);
// Measured in a report font, room in form pixels.
QString FitName(const QString& text, const QString& name, const ReportFont& font, double room);

} // namespace qen::platform
