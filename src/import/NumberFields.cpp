#include "import/NumberFields.h"

#include <cmath>

#include "base/NumText.h"

namespace qen::convert
{

namespace
{

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Length of the number at the start of s (after leading blanks have been
// skipped by the caller), 0 when s starts with none.
size_t NumberPrefixLength(std::string_view s)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    // An exponent counts only when digits follow it.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

std::string_view SkipLeadingBlanks(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return s;
}

std::optional<double> ReadPlain(std::string_view num)
{
    // TryParseNumber takes no "+" before a "-" and no blanks inside: num is
    // exactly the text NumberPrefixLength found.
    auto v = TryParseNumber(num);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

} // namespace

bool IsNumberField(std::string_view field)
{
    const std::string_view s = SkipLeadingBlanks(field);
    const size_t n = NumberPrefixLength(s);
    if (n == 0 || n != s.size())
        return false;
    return ReadPlain(s).has_value();
}

std::optional<double> FieldNumber(std::string_view field)
{
    const std::string_view s = SkipLeadingBlanks(field);
    const size_t n = NumberPrefixLength(s);
    if (n == 0 || n != s.size())
        return std::nullopt;
    return ReadPlain(s);
}

std::optional<double> CalculatedMBP(std::optional<double> sbp, std::optional<double> dbp)
{
    if (!sbp || !dbp)
        return std::nullopt;
    const double mbp = *dbp + (*sbp - *dbp) / 3;
    if (!std::isfinite(mbp))
        return std::nullopt;
    return mbp;
}

double NumericBeginning(std::string_view field)
{
    const std::string_view s = SkipLeadingBlanks(field);
    const size_t n = NumberPrefixLength(s);
    if (n == 0)
        return 0;
    return ReadPlain(s.substr(0, n)).value_or(0);
}

} // namespace qen::convert
