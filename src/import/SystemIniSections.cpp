/*
 * Forwards the converters' settings reads and writes to the program's INI document, passing the
 * text through unchanged.
 */
#include "import/SystemIniSections.h"

namespace qen::convert
{

std::optional<std::string> SystemIniSections::ReadString(const std::string& section,
                                                         const std::string& key)
{
    return ini_.Value(section, key);
}

void SystemIniSections::WriteString(const std::string& section, const std::string& key,
                                    const std::string& text)
{
    ini_.WriteString(section, key, text);
}

} // namespace qen::convert
