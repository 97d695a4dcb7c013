#pragma once
// Number text independent of the process locale: results files and tables
// always use "." whatever LC_NUMERIC says. Values that cannot be computed
// (NaN, infinity) are written as "n/a".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qen
{

inline constexpr std::string_view NotAvailableText = "n/a";

// Reads a whole decimal number with "." as separator (blanks around it,
// a leading "+" and an exponent allowed). Nothing else is accepted.
std::optional<double> TryParseNumber(std::string_view s);
// The same for a whole integer.
std::optional<int64_t> TryParseInteger(std::string_view s);

// Nearest integer, a value exactly halfway going to the even neighbour.
int64_t RoundHalfEven(double v);

// Fixed-point text with the given decimals, "." as separator, e.g.
// FormatFixed(2.5, 3) = "2.500". Non-finite values give "n/a".
std::string FormatFixed(double v, int decimals);
// The same right-aligned in a field of at least width characters (never cut),
// as "%14.3f" does.
std::string FormatFixed(double v, int width, int decimals);

// FormatFixed followed by the value's unit (" %"); "n/a" alone where v
// cannot be computed, which has no unit.
std::string FormatFixedWithUnit(double v, int decimals, std::string_view unit);

// The decimals, at least atLeast (at most 12), that show a small v with two
// significant digits instead of as 0; atLeast for 0 and values that cannot
// be computed.
int DecimalsForTwoDigits(double v, int atLeast);

// General format: shortest text up to 15 significant digits, no trailing
// zeros, exponent form only for very large or small magnitudes; decimalSep
// is the user's decimal separator.
std::string FormatGeneral(double v, char decimalSep = '.');

// Right-aligns text in a field of width characters (never cuts).
std::string PadLeft(std::string_view text, int width);

// A number written with "." or "," as decimal separator; 0 for text that is
// a number in neither form.
double ParseFloat(const std::string& s);
// The same, telling apart text that is no number.
std::optional<double> TryParseFloat(const std::string& s);

} // namespace qen
