// ctest-labels: foundation noqt
#include <clocale>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "state/Variable.h"

using namespace qen;

// Each case's text is traced, so a failure names its input. A decimal comma works like a point,
// including before an exponent ("1,5e2" gives 150). Surrounding blanks are ignored. Any text that
// is not exactly one number gives 0, including nan, inf, hex and two numbers. A result of 0
// therefore cannot tell "0" from unreadable text.
TEST(ParseFloat, EitherDecimalSeparator)
{
    struct Case {
        const char* text;
        double want;
    };
    const Case cases[] = {
        {"2.75", 2.75},
        {"2,75", 2.75},
        {"1,5", 1.5},
        {"-0,04", -0.04},
        {"  12.5 ", 12.5},
        {"+3", 3.0},
        {"1e3", 1000},
        {"1,5e2", 150},
        {"0", 0},
        {"800", 800},
        // Not a number in either form: 0.
        {"", 0},
        {"abc", 0},
        {"1.2.3", 0},
        {"1,2,3", 0},
        {"nan", 0},
        {"inf", 0},
        {"0x10", 0},
        {"12 13", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ParseFloat(c.text), c.want);
    }
}

TEST(NumText, RoundHalfEven)
{
    // Exact halves go to the even neighbour (2.5 gives 2, 3.5 gives 4, -2.5 gives -2), while
    // values just off the half round normally.
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    EXPECT_EQ(RoundHalfEven(1.5), 2);
    EXPECT_EQ(RoundHalfEven(2.4999), 2);
    EXPECT_EQ(RoundHalfEven(2.5001), 3);
}

TEST(NumText, FixedFormatting)
{
    // With three arguments the middle one is a minimum width, padded on the left: "900.000" is 7
    // characters, so 7 blanks make 14.
    EXPECT_EQ(FormatFixed(900.0, 14, 3), "       900.000");
    EXPECT_EQ(FormatFixed(57.735026919, 3), "57.735");
    EXPECT_EQ(FormatFixed(2.5, 0), "2"); // halves to even, like the C library
    // A value that rounds to zero at the asked decimals is written without a minus sign.
    EXPECT_EQ(FormatFixed(-0.0001, 2), "0.00");
    EXPECT_EQ(FormatFixed(123456.0, 3, 1), "123456.0"); // never cut
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN, infinity and NotComputable() all print "n/a", right-aligned in the width just as a
    // number is.
    EXPECT_EQ(FormatFixed(nan, 8, 2), "     n/a");
    EXPECT_EQ(FormatFixed(inf, 2), "n/a");
    EXPECT_EQ(FormatFixed(NotComputable(), 5, 1), "  n/a");
}

// A small nonzero value keeps two significant digits; others keep what was asked.
TEST(NumText, DecimalsForTwoDigits)
{
    const struct {
        double v;
        int atLeast, decimals;
    } cases[] = {
        {0.002789, 2, 4}, {0.0117, 2, 3}, {-0.0117, 2, 3}, {12.5, 2, 2}, {0.15, 2, 2},
        {0.0, 2, 2},      {1e-30, 2, 12}, {0.00015, 4, 5}, {0.5, -1, 2},
    };
    // For 0.002789 the first significant digit is the third decimal, so two digits need 4. For
    // 12.5 two would need none, so atLeast (2) wins. Zero keeps atLeast. 1e-30 stops at 12
    // decimals.
    for (const auto& c : cases)
        EXPECT_EQ(DecimalsForTwoDigits(c.v, c.atLeast), c.decimals) << c.v;
    EXPECT_EQ(DecimalsForTwoDigits(std::numeric_limits<double>::quiet_NaN(), 3), 3);
    EXPECT_EQ(DecimalsForTwoDigits(std::numeric_limits<double>::infinity(), 3), 3);
}

// Up to 15 significant digits with trailing zeros dropped, so 0.1 + 0.2 prints "0.3". The optional
// argument is the decimal separator. A large value switches to a capital E with a signed exponent.
TEST(NumText, GeneralFormatting)
{
    EXPECT_EQ(FormatGeneral(12.5), "12.5");
    EXPECT_EQ(FormatGeneral(12.5, ','), "12,5");
    EXPECT_EQ(FormatGeneral(300), "300");
    EXPECT_EQ(FormatGeneral(0.1 + 0.2), "0.3");
    EXPECT_EQ(FormatGeneral(0.00002), "0.00002");
    EXPECT_EQ(FormatGeneral(-1.0 / 3.0), "-0.333333333333333");
    EXPECT_EQ(FormatGeneral(0), "0");
    EXPECT_EQ(FormatGeneral(1.5e20), "1.5E+20");
}

// Number text must not follow LC_NUMERIC: under a German locale the C
// library would write "2,500".
TEST(NumText, GermanLocaleStillWritesPoint)
{
    // The name setlocale returns is copied at once, because a later setlocale call may overwrite
    // it. "C" is used when it is null.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not generated on this machine";
    // This probe proves the C library now writes a comma, so the checks below really test that the
    // number functions ignore the locale.
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 2.5);
    EXPECT_STREQ(probe, "2,5"); // the locale really is active

    EXPECT_EQ(FormatFixed(2.5, 3), "2.500");
    EXPECT_EQ(FormatFixed(1234.5678, 10, 2), "   1234.57");
    EXPECT_EQ(FormatGeneral(0.25), "0.25");
    EXPECT_DOUBLE_EQ(ParseFloat("0.04"), 0.04);
    EXPECT_DOUBLE_EQ(ParseFloat("0,04"), 0.04);
    EXPECT_EQ(TryParseInteger(" -42 "), -42);
    // Only EXPECT checks lie between the switch and here, so the saved locale is always restored
    // once it was changed.
    std::setlocale(LC_ALL, saved.c_str());
}
