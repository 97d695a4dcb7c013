#pragma once
// The separators of the text and Finometer files.
#include <string>
#include <string_view>

namespace qen::convert
{

// Blanks collapsed and trimmed, then the same for TABs.
std::string CollapseBlanksAndTabs(std::string_view line);
// Separator kind of a prepared line: 0 none, 1 comma, 2 blank, 3 TAB,
// 4 semicolon. A blank separates unless commas do (a piece after a comma
// begins with a blank) or there are semicolons or TABs; so decimal commas
// never split a value.
int SeparatorKind(std::string_view prepared);
// The character of a kind (1..4).
char SeparatorChar(int kind);

} // namespace qen::convert
