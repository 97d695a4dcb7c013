// ctest-labels: foundation noqt
#include <gtest/gtest.h>

#include "base/StrCon.h"

using namespace qen;

// StrCollapse squeezes runs of the given character to one and trims it at both ends, leaving tabs
// alone. StrBefore and StrAfter take the separator first. Without a match, StrBefore gives the
// whole text and StrAfter gives empty. Positions are 1-based: searching "1 2 3" from 3 finds the
// blank at 4, giving "1 2". StrMid("ABCDNOTE", 5, 4) starts at N. A length past the end is
// clipped, and a start past the end gives empty.
TEST(StrCon, SplittingAndCleaning)
{
    struct Case {
        const char* name;
        std::string got;
        std::string want;
    };
    const Case cases[] = {
        {"collapse blanks", StrCollapse("  12   800  110 ", ' '), "12 800 110"},
        {"collapse only blanks", StrCollapse("     ", ' '), ""},
        {"collapse empty", StrCollapse("", ' '), ""},
        {"collapse tabs kept", StrCollapse("\t1  2", ' '), "\t1 2"},
        {"before without blank", StrBefore(" ", "5000.00"), "5000.00"},
        {"after without blank", StrAfter(" ", "5000.00"), ""},
        {"before first", StrBefore(" ", "12 800 110"), "12"},
        {"after first", StrAfter(" ", "12 800 110"), "800 110"},
        {"before from start", StrBefore(" ", "1 2 3", 3), "1 2"},
        {"after from start", StrAfter(" ", "1 2 3", 3), "3"},
        {"before last folder", StrBeforeLast("/", "/home/u/data/rec.VOR"), "/home/u/data"},
        {"before last version", StrBeforeLast(".", "9.0.0.0"), "9.0.0"},
        {"before last missing", StrBeforeLast(".", "name"), "name"},
        {"after last", StrAfterLast(".", "rec.old.VOR"), "VOR"},
        {"after last missing", StrAfterLast(".", "name"), ""},
        {"mid", StrMid("ABCDNOTE", 5, 4), "NOTE"},
        {"mid short at end", StrMid("ABCDNOTE", 7, 10), "TE"},
        {"mid beyond", StrMid("ABC", 9, 2), ""},
        {"keep number chars", StrKeepChars("x-1.5e", ",-.0123456789"), "-1.5"},
        {"remove chars", StrRemoveChars("a-b-c.d", "-."), "abcd"},
        {"remove char", StrRemoveChar("1 000 000", ' '), "1000000"},
        {"upper", StrUpper("vor.Ema1"), "VOR.EMA1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.want);
    }
}

TEST(StrCon, Search)
{
    // A hit counts only as a whole word. In "xRR RR" the first occurrence is rejected, and the
    // search goes on to the second.
    EXPECT_TRUE(StrHasWord("RRI", "RRI SBP"));
    EXPECT_FALSE(StrHasWord("RR", "RRI SBP"));
    EXPECT_TRUE(StrHasWord("SBP", "RRI SBP"));
    EXPECT_FALSE(StrHasWord("rri", "RRI SBP")); // case-sensitive
    EXPECT_TRUE(StrHasWord("RR", "xRR RR"));    // a rejected occurrence before a good one
    // The CharSet gives the word delimiters, and the result is 1-based: the second "RR" in
    // "RRI,RR" starts at 5.
    EXPECT_EQ(StrWordPos("RR", "RRI,RR", CharSet(",")), 5);

    // The result is the 1-based start of the last occurrence, or 0 when it is absent or the
    // pattern is empty. A true third argument ignores case.
    EXPECT_EQ(StrLastPos("ab", "xa"), 0);
    EXPECT_EQ(StrLastPos("ab", "abxab"), 4);
    EXPECT_EQ(StrLastPos("", "abc"), 0);
    EXPECT_EQ(StrLastPos("AB", "abxab", true), 4);

    // In "banana" the letter a lies at 2, 4 and 6. The search starts at the given position, so
    // from 3 it finds 4. A start past the end or an empty pattern gives 0. A true third argument
    // ignores case.
    EXPECT_EQ(StrPosFrom("a", "banana", false, 0), 2);
    EXPECT_EQ(StrPosFrom("a", "banana", false, 3), 4);
    EXPECT_EQ(StrPosFrom("A", "banana", true, 5), 6);
    EXPECT_EQ(StrPosFrom("a", "banana", false, 7), 0);
    EXPECT_EQ(StrPosFrom("", "banana", false, 1), 0);

    EXPECT_TRUE(StrHasChar(',', "1,5"));
    EXPECT_FALSE(StrHasChar(';', "1,5"));
}

TEST(StrCon, Replacing)
{
    EXPECT_EQ(StrReplaceAll(",", ".", "1,5"), "1.5");
    EXPECT_EQ(StrReplaceAll("a", "x", "aAa"), "xAx"); // case-sensitive
    // The inserted text is never searched again, so these end.
    EXPECT_EQ(StrReplaceAll("a", "aa", "aba"), "aabaa");
    EXPECT_EQ(StrReplaceAll("", "x", "abc"), "abc");
    // With both flags false, case is ignored, so "A" is replaced too.
    EXPECT_EQ(StrReplaceAllEx("a", "x", "aAa", false, false, CharSet()), "xxx");
    // Whole words only.
    EXPECT_EQ(StrReplaceAllEx("RR", "X", "RR RRI RR", true, true, CharSet(" ")), "X RRI X");

    // Each call replaces the next occurrence from pos and moves pos just after the inserted text.
    // For "1;;2,3", pos 4 is the "2", so the next call finds the comma at 5. When nothing is left,
    // pos becomes 0, the same value it starts from.
    std::string s = "1,2,3";
    int pos = 0;
    StrReplaceNext(",", ";;", s, false, true, CharSet(), pos);
    EXPECT_EQ(s, "1;;2,3");
    EXPECT_EQ(pos, 4); // just after the inserted text
    StrReplaceNext(",", ";;", s, false, true, CharSet(), pos);
    EXPECT_EQ(s, "1;;2;;3");
    StrReplaceNext(",", ";;", s, false, true, CharSet(), pos);
    EXPECT_EQ(pos, 0);
}
