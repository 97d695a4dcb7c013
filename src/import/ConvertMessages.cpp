/*
 * Builds the converters' shared error texts from the numbers a check found.
 */
#include "import/ConvertMessages.h"

#include "base/NumText.h"

namespace qen::convert
{

namespace
{

std::string RangeText(const char* what, double minValue, double maxValue)
{
    // FormatFixed with 0 digits prints both bounds without decimals, and the field's name appears
    // twice: in the heading and in the range sentence.
    return std::string("Invalid ") + what + " entry!\r\n(" + what + " must be in the range of " +
           FormatFixed(minValue, 0) + " to " + FormatFixed(maxValue, 0);
}

} // namespace

std::string InvalidGainText(double minValue, double maxValue)
{
    return RangeText("GAIN", minValue, maxValue);
}

std::string InvalidOffsetText(double minValue, double maxValue)
{
    return RangeText("OFFSET", minValue, maxValue);
}

std::string CannotReadText(const std::string& name)
{
    return "The file " + name + " cannot be read.";
}

std::string TooShortText(int64_t lines, int needed)
{
    // For example, TooShortText(1, 30) reads "it has 1 line, and a file of this format has at
    // least 30."
    return "The selected file is too short: it has " + std::to_string(lines) +
           (lines == 1 ? " line" : " lines") + ", and a file of this format has at least " +
           std::to_string(needed) + ".";
}

} // namespace qen::convert
