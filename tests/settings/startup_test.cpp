// ctest-labels: startup noqt
#include <gtest/gtest.h>

#include "settings/Startup.h"

using namespace qen;

// Parts are compared as numbers, so "1.10.0" beats "1.9.0" (10 > 9), and a missing part counts as
// 0, so "1.0" equals "1.0.0".
TEST(StartupCore, VersionComparisonIsNumeric)
{
    struct Case {
        const char* a;
        const char* b;
        int want;
    };
    const Case cases[] = {
        {"1.10.0", "1.9.0", 1}, {"2.0.0", "1.10.0", 1}, {"1.0", "1.0.0", 0},
        {"1.2.3", "1.2.4", -1}, {"10", "9.99", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CompareVersions(c.a, c.b), c.want);
    }
    // Empty text or a non-numeric part gives no value at all instead of an order.
    EXPECT_FALSE(CompareVersions("", "1.0").has_value());
    EXPECT_FALSE(CompareVersions("1.x", "1.0").has_value());
}

TEST(StartupCore, VersionTextByEdition)
{
    // In edition 0 the result is the first argument up to its last dot, whatever the third says.
    // "7" has no dot and comes back whole.
    EXPECT_EQ(VersionText("1.2.3", 0, "9.9.9"), "1.2"); // standard edition ignores the registry
    EXPECT_EQ(VersionText("1.2.3.4", 0, ""), "1.2.3");  // the text before the last dot
    EXPECT_EQ(VersionText("1.0.0", 0, ""), "1.0");
    EXPECT_EQ(VersionText("7", 0, ""), "7");
    // In edition 1 the third text wins when it is a larger version ("1.10.0" over "1.9.0").
    // Otherwise, and when it is empty or not a version, the shortened first text is used.
    EXPECT_EQ(VersionText("1.9.0", 1, "1.10.0"), "1.10.0");
    EXPECT_EQ(VersionText("1.10.0", 1, "1.9.0"), "1.10");
    EXPECT_EQ(VersionText("1.0.0", 1, ""), "1.0");
    EXPECT_EQ(VersionText("1.0.0", 1, "new"), "1.0");
}

TEST(StartupCore, CommandLineRebuildsPathsWithBlanks)
{
    // Arguments are joined with single blanks, which rebuilds a path that was split at its blank.
    EXPECT_EQ(JoinCommandLine({"/tmp/My", "data/rec.VOR"}), "/tmp/My data/rec.VOR");
    EXPECT_EQ(JoinCommandLine({"/data/rec.VOR"}), "/data/rec.VOR");
    EXPECT_EQ(JoinCommandLine({}), "");
}

TEST(StartupCore, MemoryFigures)
{
    // The load of 75 follows from MemAvailable, not MemFree: 4000000 of 16000000 kB available is
    // 25%, leaving 75% in use.
    const auto s = ParseMemInfo("MemTotal:       16000000 kB\nMemFree:  100 kB\n"
                                "MemAvailable:    4000000 kB\n");
    ASSERT_TRUE(s.valid);
    EXPECT_EQ(s.availableKB, 4000000u);
    EXPECT_EQ(s.loadPercent, 75);
    EXPECT_FALSE(ParseMemInfo("garbage").valid);
    // Reads the figures of the machine running the test; they only need to parse.
    EXPECT_TRUE(ReadMemoryStatus().valid);

    // Thousands are grouped with ',' unless another separator is given ('.' gives "1.000 kB");
    // below 1000 there is no separator.
    EXPECT_EQ(FormatKB(1234567), "1,234,567 kB");
    EXPECT_EQ(FormatKB(999), "999 kB");
    EXPECT_EQ(FormatKB(1000, '.'), "1.000 kB");
}
