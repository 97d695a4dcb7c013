/*
 * Formats the lines of the VOR output and names the output file. A line holds the time, the RR
 * interval and then the systolic, mean and diastolic pressures, separated by blanks and ended with
 * CR LF. Time and interval come with two decimals or as whole numbers; pressures always have four
 * decimals.
 */
#include "import/VorOutput.h"

#include "base/NumText.h"
#include "base/StrCon.h"

namespace qen::convert
{

namespace
{

std::string FileNamePart(const std::string& path)
{
    // Only '/' counts as a directory separator here.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The line's pressures after its time and RR interval.
void EndVorLine(std::string& line, double sbp, double mbp, double dbp)
{
    line += ' ';
    line += FormatFixed(sbp, 4);
    line += ' ';
    line += FormatFixed(mbp, 4);
    line += ' ';
    line += FormatFixed(dbp, 4);
    line += "\r\n";
}

} // namespace

std::string VorLine(double timeMs, double rriMs, double sbp, double mbp, double dbp)
{
    std::string line;
    line.reserve(48);
    line += FormatFixed(timeMs, 2);
    line += ' ';
    line += FormatFixed(rriMs, 2);
    EndVorLine(line, sbp, mbp, dbp);
    return line;
}

std::string WholeMsVorLine(int64_t timeMs, int64_t rriMs, double sbp, double mbp, double dbp)
{
    std::string line = std::to_string(timeMs);
    line += ' ';
    line += std::to_string(rriMs);
    EndVorLine(line, sbp, mbp, dbp);
    return line;
}

std::string VorOutputName(const std::string& source)
{
    const auto slash = source.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = source.find_last_of('.');
    // A dot in a directory part is no extension: "data.v1/rec" gives "data.v1/rec.VOR", while
    // "rec.dat" gives "rec.VOR".
    if (dot == std::string::npos || dot < nameStart)
        return source + ".VOR";
    return source.substr(0, dot) + ".VOR";
}

bool HasVorExtension(const std::string& name)
{
    const std::string part = FileNamePart(name);
    const auto dot = part.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    // Compared in upper case, so "x.vor" counts as well.
    return StrUpper(part.substr(dot + 1)) == "VOR";
}

} // namespace qen::convert
