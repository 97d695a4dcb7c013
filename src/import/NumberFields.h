#pragma once
// The numbers in the fields of a converted file.
#include <optional>
#include <string_view>

namespace qen::convert
{

// A field is a number when the whole of it reads as one: leading blanks, an
// optional sign, digits with an optional point, an optional exponent. Anything
// after the number (a trailing blank too) makes it no number; so does an empty
// field or a value beyond the range of a double.
bool IsNumberField(std::string_view field);

// The number of a field that is one.
std::optional<double> FieldNumber(std::string_view field);

// A pressure that is missing is written as 0, which the loader takes for a
// missing reading; the beat itself is kept.
inline double PressureOrMissing(std::optional<double> p)
{
    return p.value_or(0.0);
}
// The mean pressure from the systolic and diastolic ones; missing when
// either is (or when it is out of range).
std::optional<double> CalculatedMBP(std::optional<double> sbp, std::optional<double> dbp);

// The numeric beginning of a field (leading blanks, sign, digits, point,
// exponent as far as they form a number); 0 when it has none.
double NumericBeginning(std::string_view field);

} // namespace qen::convert
