#pragma once
// Text of the computation code (UTF-8 std::string) shown in Qt widgets.
#include <string>

#include <QString>

#include "base/NumText.h"

namespace qen
{

inline QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// A number with a fixed count of decimals, "." whatever the locale; "n/a"
// where it cannot be computed.
inline QString FixedText(double v, int decimals)
{
    return Q(FormatFixed(v, decimals));
}

} // namespace qen
