/*
 * Picks the separator of a prepared line and maps its kind to a character. SeparatorKind runs its
 * tests in a fixed order, and each later one overrides the ones before it: blank, then comma, then
 * semicolon, then TAB.
 */
#include "import/Separators.h"

#include "base/StrCon.h"

namespace qen::convert
{

std::string CollapseBlanksAndTabs(std::string_view line)
{
    return StrCollapse(StrCollapse(line, ' '), '\t');
}

int SeparatorKind(std::string_view prepared)
{
    const bool blank = prepared.find(' ') != std::string_view::npos;
    const bool comma = prepared.find(',') != std::string_view::npos;
    int kind = 0;
    if (blank)
        kind = 2;
    if (comma && blank) {
        // Cut at every comma: a piece that begins with a blank follows a
        // separating comma ("812.5, 120.1"), not a decimal one ("812,5 120,1").
        size_t start = 0;
        for (;;) {
            const size_t comma = prepared.find(',', start);
            const std::string_view piece = prepared.substr(
                start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
            if (!piece.empty() && piece.front() == ' ') {
                kind = 1;
                break;
            }
            // Stops after the last piece; "812,5 120,1" gives the pieces "812", "5 120" and "1",
            // none of which begins with a blank, so the kind stays 2.
            if (comma == std::string_view::npos)
                break;
            start = comma + 1;
        }
    }
    // Commas with no blank at all always separate.
    if (comma && !blank)
        kind = 1;
    // A semicolon overrides commas and blanks, and a TAB overrides everything, so "1;2\t3" is kind
    // 3.
    if (prepared.find(';') != std::string_view::npos)
        kind = 4;
    if (prepared.find('\t') != std::string_view::npos)
        kind = 3;
    return kind;
}

char SeparatorChar(int kind)
{
    switch (kind) {
    case 1:
        return ',';
    case 2:
        return ' ';
    case 3:
        return '\t';
    case 4:
        return ';';
    default:
        return '\0';
    }
}

} // namespace qen::convert
