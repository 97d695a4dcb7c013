/*
 * Reads and writes decimal number text with std::from_chars and std::to_chars, which ignore the
 * process locale. The parsers accept a whole string or nothing. FormatFixed, FormatGeneral and
 * FormatFixedWithUnit turn NaN and infinity into NotAvailableText. TryParseFloat retries with ','
 * read as '.'.
 */
#include "base/NumText.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace qen
{

namespace
{

// Trailing CR and LF go as well as blanks, but at the front only spaces and tabs are removed.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool IsFinite(double v)
{
    return std::isfinite(v);
}

} // namespace

std::optional<double> TryParseNumber(std::string_view s)
{
    s = Trim(s);
    // Only one '+' is removed, so "++1" fails.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return std::nullopt;
    // from_chars takes no "+" after a "-" and no hex/inf/nan: only plain decimals.
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+'))
            return std::nullopt;
    double v = 0;
    // The whole text must be consumed: "1e" stops at 'e' and "1-2" at '-', so both give nothing.
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec != std::errc() || ptr != s.data() + s.size())
        return std::nullopt;
    return v;
}

std::optional<int64_t> TryParseInteger(std::string_view s)
{
    s = Trim(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return std::nullopt;
    int64_t v = 0;
    // "1.5" stops at '.', and a value outside int64_t gives result_out_of_range; both give
    // nothing.
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size())
        return std::nullopt;
    return v;
}

int64_t RoundHalfEven(double v)
{
    // nearbyint follows the current rounding mode, which the program never
    // changes from round-to-nearest-even.
    return static_cast<int64_t>(std::nearbyint(v));
}

std::string FormatFixed(double v, int decimals)
{
    if (!IsFinite(v))
        return std::string(NotAvailableText);
    if (decimals < 0)
        decimals = 0;
    char buf[512];
    // When the digits do not fit in buf, for example a huge value with hundreds of decimals, ec is
    // set and "n/a" is returned.
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return std::string(NotAvailableText);
    // -0.0004 with 3 decimals prints "-0.000" and becomes "0.000", while "-0.001" keeps its sign.
    std::string out(buf, ptr);
    // "-0.000" reads as a sign without a value; write it as zero.
    if (out.front() == '-' && out.find_first_not_of("-0.") == std::string::npos)
        out.erase(0, 1);
    return out;
}

std::string FormatFixedWithUnit(double v, int decimals, std::string_view unit)
{
    std::string text = FormatFixed(v, decimals);
    if (std::isfinite(v))
        text += unit;
    return text;
}

int DecimalsForTwoDigits(double v, int atLeast)
{
    constexpr int Most = 12;
    if (!std::isfinite(v) || v == 0)
        return atLeast;
    int d = std::max(atLeast, 0);
    // For 0.0123 with atLeast 2: 0.0123 < 0.1 raises d to 3, and 0.0123 < 0.01 fails, so 3
    // decimals give "0.012". 5 with atLeast 0 gives 1, which prints "5.0".
    while (d < Most && std::fabs(v) < std::pow(10.0, 1 - d))
        ++d;
    return d;
}

std::string FormatFixed(double v, int width, int decimals)
{
    return PadLeft(FormatFixed(v, decimals), width);
}

std::string FormatGeneral(double v, char decimalSep)
{
    if (!IsFinite(v))
        return std::string(NotAvailableText);
    // Also catches -0.0, which compares equal to 0.
    if (v == 0)
        return "0";
    char buf[64];
    std::string out;
    const double mag = std::fabs(v);
    if (mag >= 1e15 || mag < 1e-5) {
        // 14 decimals in scientific form make 15 significant digits.
        auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
        out.assign(buf, ptr);
        // Trim zeros of the mantissa: 1.50000000000000e+20 -> 1.5E+20
        auto e = out.find('e');
        std::string mant = out.substr(0, e);
        std::string expo = out.substr(e + 1);
        if (mant.find('.') != std::string::npos) {
            while (mant.back() == '0')
                mant.pop_back();
            if (mant.back() == '.')
                mant.pop_back();
        }
        out = mant + "E" + expo;
    } else {
        // 15 significant digits in fixed notation, trailing zeros dropped.
        const int intDigits = static_cast<int>(std::floor(std::log10(mag))) + 1;
        const int decimals = std::max(0, 15 - intDigits);
        auto [ptr, ec] =
            std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
        out.assign(buf, ptr);
        if (out.find('.') != std::string::npos) {
            while (out.back() == '0')
                out.pop_back();
            if (out.back() == '.')
                out.pop_back();
        }
    }
    // The mantissa of the exponent form gets the separator too.
    if (decimalSep != '.')
        for (char& c : out)
            if (c == '.')
                c = decimalSep;
    return out;
}

std::string PadLeft(std::string_view text, int width)
{
    std::string out;
    if (width > static_cast<int>(text.size()))
        out.assign(static_cast<size_t>(width) - text.size(), ' ');
    out.append(text);
    return out;
}

std::optional<double> TryParseFloat(const std::string& s)
{
    if (auto v = TryParseNumber(s))
        return v;
    // "1,5" is read as 1.5 on the second try, but "1,000.5" becomes "1.000.5" and fails.
    if (s.find(',') != std::string::npos) {
        std::string t = s;
        for (char& c : t)
            if (c == ',')
                c = '.';
        return TryParseNumber(t);
    }
    return std::nullopt;
}

double ParseFloat(const std::string& s)
{
    return TryParseFloat(s).value_or(0.0);
}

} // namespace qen
