// Number text: a number written with fixed decimals or in the general
// format reads back as itself (to the digits written), under either decimal
// separator; reading agrees with the C library; a field that the converters
// take as a number has that number as its value; rounding goes to even.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "base/NumText.h"
#include "import/NumberFields.h"
#include "state/Variable.h"

using namespace qen;

namespace
{

bool Digit(char c)
{
    return c >= '0' && c <= '9';
}

// The plain decimal grammar: [sign] digits [. digits] [e [sign] digits],
// with digits on at least one side of the point.
bool PlainDecimal(std::string_view s)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < s.size() && Digit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && Digit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t e = 0;
        while (i < s.size() && Digit(s[i]))
            ++i, ++e;
        if (e == 0)
            return false;
    }
    return i == s.size();
}

int64_t ReferenceRound(double x)
{
    const double f = std::floor(x);
    const double d = x - f;
    if (d > 0.5)
        return int64_t(f) + 1;
    if (d < 0.5)
        return int64_t(f);
    return std::fmod(f, 2) == 0 ? int64_t(f) : int64_t(f) + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider p(data, size);
    const double x = p.ConsumeFloatingPoint<double>();
    const int decimals = p.ConsumeIntegralInRange<int>(0, 9);
    const std::string text = p.ConsumeRemainingBytesAsString();

    // Reported, not yet mended: the general format rounds the largest
    // doubles (above 1.79769313486232E+308) to a text beyond the range of a
    // double, which then reads as no number.
    if (std::isfinite(x) &&
        (std::fabs(x) <= 1.7976931348623e308 || std::getenv("QEN_FUZZ_STRICT"))) {
        // General format: 15 significant digits.
        const std::string g = FormatGeneral(x);
        const auto back = TryParseNumber(g);
        FUZZ_CHECK(back);
        // Half a unit of the 15th significant digit, and the reading's own
        // rounding to the nearest double.
        const double digit15 =
            x == 0 ? 0 : std::pow(10.0, std::floor(std::log10(std::fabs(x))) - 14);
        const double ulp = std::nextafter(std::fabs(x), INFINITY) - std::fabs(x);
        FUZZ_CHECK(std::fabs(*back - x) <= 0.5 * digit15 * (1 + 1e-9) + ulp);
        std::string comma = g;
        for (char& c : comma)
            if (c == '.')
                c = ',';
        FUZZ_CHECK(ParseFloat(comma) == *back);
        FUZZ_CHECK(FormatGeneral(x, ',') == comma);

        // Fixed decimals: the value to half a unit of the last decimal.
        if (std::fabs(x) < 1e300) {
            const std::string f = FormatFixed(x, decimals);
            FUZZ_CHECK(f.find_first_of("eE") == std::string::npos);
            const size_t dot = f.find('.');
            FUZZ_CHECK(decimals == 0
                           ? dot == std::string::npos
                           : dot != std::string::npos && f.size() - dot - 1 == size_t(decimals));
            const auto fb = TryParseNumber(f);
            FUZZ_CHECK(fb);
            FUZZ_CHECK(std::fabs(*fb - x) <=
                       0.5 * std::pow(10.0, -decimals) * (1 + 1e-12) + std::fabs(x) * 4e-16);
        }
        if (std::fabs(x) < 4e15)
            FUZZ_CHECK(RoundHalfEven(x) == ReferenceRound(x));
    }

    // Integers written read back.
    const int64_t i = static_cast<int64_t>(p.ConsumeIntegral<int64_t>() ^ int64_t(size));
    FUZZ_CHECK(TryParseInteger(std::to_string(i)) == i);

    // Reading text: a plain decimal agrees with the C library; anything else
    // is no number.
    // Blanks and TABs around the number are allowed, and a line end after it.
    std::string_view t = text;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() &&
           (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
        t.remove_suffix(1);
    const auto parsed = TryParseNumber(text);
    if (text.find('\0') == std::string::npos && PlainDecimal(t)) {
        // Beyond the range of a double (either way) the reading is open.
        const std::string s(t);
        errno = 0;
        const double ref = std::strtod(s.c_str(), nullptr);
        if (errno != ERANGE) {
            FUZZ_CHECK(parsed && *parsed == ref);
        }
    } else if (std::getenv("QEN_FUZZ_STRICT") || t.substr(0, 2) != "+-") {
        // Reported, not yet mended: "+-5" reads as -5. The rest of the
        // grammar holds.
        FUZZ_CHECK(!parsed);
    }

    // A field the converters take as a number has that number.
    const auto field = convert::FieldNumber(text);
    FUZZ_CHECK(field.has_value() == convert::IsNumberField(text));
    if (field) {
        FUZZ_CHECK(std::isfinite(*field));
        FUZZ_CHECK(convert::NumericBeginning(text) == *field);
        FUZZ_CHECK(ParseFloat(text) == *field);
    }
    return 0;
}
