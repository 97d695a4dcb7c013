#pragma once
// Text of the computation code (UTF-8 std::string) shown in Qt widgets.
#include <string>

#include <QString>

namespace qen
{

inline QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace qen
