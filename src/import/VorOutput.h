#pragma once
// The VOR file a converter writes: its lines and its name.
#include <cstdint>
#include <string>

namespace qen::convert
{

// One VOR line: time and RR interval with 2 decimals, pressures with 4, single
// blanks between them, CR LF at the end, always a point as separator.
std::string VorLine(double timeMs, double rriMs, double sbp, double mbp, double dbp);
// The same with time and RR interval in whole ms (the Text converter's lines).
std::string WholeMsVorLine(int64_t timeMs, int64_t rriMs, double sbp, double mbp, double dbp);

// The VOR file named after a source: the extension of the file-name part
// replaced by ".VOR" (a name without one gets ".VOR" appended). Folder names
// are never touched, whatever dots they hold.
std::string VorOutputName(const std::string& source);

// True when the file-name part of name ends in ".vor" in any letter case.
bool HasVorExtension(const std::string& name);

} // namespace qen::convert
