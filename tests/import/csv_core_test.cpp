// ctest-labels: convert noqt
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "import/CsvConvert.h"
#include "import/TextLines.h"

using namespace qen;
using namespace qen::convert;

namespace
{

// A file whose line 30 is probe, after 29 head lines and followed by tail.
std::string WithLine30(const std::string& probe, const std::string& head = "x",
                       const std::string& tail = "")
{
    std::string text;
    for (int i = 1; i < 30; ++i)
        text += head + "\r\n";
    text += probe + "\r\n" + tail;
    return text;
}

// Concatenates line n times without adding any separator, so the caller supplies the line end; n
// of 0 or less gives an empty string.
std::string Repeat(const std::string& line, int n)
{
    std::string t;
    for (int i = 0; i < n; ++i)
        t += line;
    return t;
}

// Splits text with TextLines, calling Next until AtEnd. It is used both to compare converter
// output line by line and to count input lines for the expected linesRead.
std::vector<std::string> Lines(const std::string& vor)
{
    std::vector<std::string> out;
    convert::TextLines r(vor);
    while (!r.AtEnd())
        out.emplace_back(r.Next());
    return out;
}

// Builds import settings from 1-based column numbers, each narrowed to uint8_t. MBPRecorded is
// derived rather than passed: it is true exactly when an MBP column other than 0 is given. The
// cases below use ecgFormat 0 for RR intervals, 1 for heart rates and 2 for running times.
TImportSettings Columns(int rri, int sbp, int dbp, int ecgFormat = 0, double gain = 1, int mbp = 0,
                        int offset = 0)
{
    TImportSettings s;
    s.ColRRI = static_cast<uint8_t>(rri);
    s.ColSBP = static_cast<uint8_t>(sbp);
    s.ColDBP = static_cast<uint8_t>(dbp);
    s.ColMBP = static_cast<uint8_t>(mbp);
    s.MBPRecorded = mbp != 0;
    s.EcgFormat = static_cast<int16_t>(ecgFormat);
    s.Gain = gain;
    s.Offset = offset;
    return s;
}

// Shared layout of a semicolon file with three columns, as ReadCsvLayout reports for "812;120;80".
const CsvLayout Semicolons3{';', 3};

} // namespace

TEST(CsvLayout, RecognitionFromLine30)
{
    // 120 characters with no separator, so a separator appended to this lands past character 100.
    const std::string longNoComma(120, 'a');
    struct Case {
        const char* name;
        std::string text;
        bool nexfin; // accepted as Nexfin
        bool excel;  // accepted as MS-Excel
        char separator;
        int columns;
    } cases[] = {
        {"quoted commas", WithLine30("\"12:00:01\",\"812\",\"120\",\"80\""), true, true, ';', 4},
        {"unquoted commas", WithLine30("812,120,80"), false, true, ',', 3},
        {"semicolons", WithLine30("812;120;80"), false, true, ';', 3},
        {"both separators", WithLine30("812,5;120,3;80,1"), false, true, ';', 3},
        {"comma after char 100 only", WithLine30(longNoComma + ",1"), false, false, 0, 0},
        {"semicolon after char 100", WithLine30(longNoComma + ";1"), false, true, ';', 2},
        {"no separator", WithLine30("812 120 80"), false, false, 0, 0},
        {"quote but no separator", WithLine30("\"812\""), false, false, 0, 0},
        {"29 lines only", Repeat("1;2;3\r\n", 29), false, false, 0, 0},
        {"empty line 30", WithLine30("", "1;2;3", "1;2;3\r\n"), false, false, 0, 0},
        {"256 columns", WithLine30(std::string(255, ';')), false, false, 0, 0},
        {"255 columns", WithLine30(std::string(254, ';')), false, true, ';', 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto nex = ReadCsvLayout(c.text, CsvKind::Nexfin);
        const auto xls = ReadCsvLayout(c.text, CsvKind::Excel);
        EXPECT_EQ(nex.has_value(), c.nexfin);
        // ASSERT rather than EXPECT: a wrong Excel verdict ends the test, because the checks after
        // it belong to the accepted layout.
        ASSERT_EQ(xls.has_value(), c.excel);
        // Separator and column count are compared only for the Excel reading; the Nexfin layout is
        // checked for acceptance alone.
        if (xls) {
            EXPECT_EQ(xls->separator, c.separator);
            EXPECT_EQ(xls->columnCount, c.columns);
        }
    }
}

// Each line goes through PrepareCsvLine and then SplitCsvFields with the same use, so one line can
// split differently per use. A decimal comma becomes a point in FirstRowTest but stays in Preview.
// Missing fields are padded with empty strings. Surplus fields stay joined, with their separator,
// in the last field. Outside Preview, the blanks at the line ends are removed and inner runs of
// blanks shrink to one.
TEST(CsvLines, PreparingAndSplitting)
{
    // Layout of the quoted-comma case, matching what ReadCsvLayout reports for it: ';' and 4
    // columns.
    const CsvLayout four{';', 4};
    struct Case {
        const char* name;
        const char* line;
        CsvLayout layout;
        CsvUse use;
        std::vector<std::string> fields;
    } cases[] = {
        {"quoted commas",
         "\"12:00:01\",\"812\",\"120\",\"80\"",
         four,
         CsvUse::Conversion,
         {"12:00:01", "812", "120", "80"}},
        {"decimal commas",
         "812,5;120,3;80,1",
         Semicolons3,
         CsvUse::FirstRowTest,
         {"812.5", "120.3", "80.1"}},
        {"decimal commas in the preview",
         "812,5;120,3;80,1",
         Semicolons3,
         CsvUse::Preview,
         {"812,5", "120,3", "80,1"}},
        {"comma separator splits a decimal comma",
         "812,5,120",
         {',', 3},
         CsvUse::Conversion,
         {"812", "5", "120"}},
        {"too few fields", "812;120", four, CsvUse::Conversion, {"812", "120", "", ""}},
        {"surplus goes to the last field",
         "1;2;3;4",
         Semicolons3,
         CsvUse::FirstRowTest,
         {"1", "2", "3;4"}},
        {"blanks trimmed and collapsed",
         "  812;120  ;  80  ",
         Semicolons3,
         CsvUse::FirstRowTest,
         {"812", "120 ", " 80"}},
        {"blanks kept in the preview", " 812;120", {';', 2}, CsvUse::Preview, {" 812", "120"}},
        {"tabs and brackets dropped",
         "[812]\t;120;80_",
         Semicolons3,
         CsvUse::Conversion,
         {"812", "120", "80"}},
        {"letters stay", "Ch1;Ch2;Ch3", Semicolons3, CsvUse::Conversion, {"Ch1", "Ch2", "Ch3"}},
        // The separator of line 30 holds for the whole file.
        {"quoted line in a comma file",
         "\"812\",\"120\",\"80\"",
         {',', 3},
         CsvUse::Conversion,
         {"812", "120", "80"}},
        {"semicolon in a comma file",
         "812,120,80;9",
         {',', 3},
         CsvUse::Conversion,
         {"812", "120", "80;9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string prepared = PrepareCsvLine(c.line, c.layout.separator, c.use);
        EXPECT_EQ(SplitCsvFields(prepared, c.layout, c.use), c.fields);
    }
    // CsvField counts from 1: index 2 is "b". Index 0 and any index past the end give an empty
    // string instead of failing.
    const std::vector<std::string> f{"a", "b"};
    EXPECT_EQ(CsvField(f, 2), "b");
    EXPECT_EQ(CsvField(f, 0), "");
    EXPECT_EQ(CsvField(f, 3), "");
}

// Each case checks the first pair of data lines against the format rules. RR 9 is refused, but 9
// times gain 2 passes, so the gain enters the RR check. A heart rate of 19 is refused and 20
// passes even with gain 0.01, so heart rates ignore the gain. A running-time step of 3001 (1000 to
// 4001) is refused, yet passes with gain 0.5 (1500.5). A backward step is refused.
TEST(CsvFirstRow, FormatTests)
{
    // Offset 1: the title line and the name line are dropped, then pairs are read.
    const std::string head = "title\nRRI;SBP;DBP\n";
    struct Case {
        const char* name;
        std::string body;
        TImportSettings s;
        bool refused;
    } cases[] = {
        {"RR 812", "812;120;80\n790;118;79\n", Columns(1, 2, 3, 0, 1, 0, 1), false},
        {"RR 9 ms", "9;120;80\n9;118;79\n", Columns(1, 2, 3, 0, 1, 0, 1), true},
        {"RR 9 ms gain 2", "9;120;80\n9;118;79\n", Columns(1, 2, 3, 0, 2, 0, 1), false},
        {"heart rate 19", "75;120;80\n19;118;79\n", Columns(1, 2, 3, 1, 1, 0, 1), true},
        {"heart rate 20, gain ignored", "75;120;80\n20;118;79\n", Columns(1, 2, 3, 1, 0.01, 0, 1),
         false},
        {"running time", "1000;120;80\n1812;118;79\n", Columns(1, 2, 3, 2, 1, 0, 1), false},
        {"running time backwards", "1812;120;80\n1000;118;79\n", Columns(1, 2, 3, 2, 1, 0, 1),
         true},
        {"running time jump", "1000;120;80\n4001;118;79\n", Columns(1, 2, 3, 2, 1, 0, 1), true},
        {"running time jump within gain", "1000;120;80\n4001;118;79\n",
         Columns(1, 2, 3, 2, 0.5, 0, 1), false},
        {"time field as A's value", "12:00:01;120;80\n812;118;79\n", Columns(1, 2, 3, 2, 1, 0, 1),
         false},
        {"column 0", "812;120;80\n790;118;79\n", Columns(0, 2, 3, 0, 1, 0, 1), true},
        {"column beyond the file", "812;120;80\n790;118;79\n", Columns(1, 2, 7, 0, 1, 0, 1), true},
        {"offset beyond the file", "812;120;80\n790;118;79\n", Columns(1, 2, 3, 0, 1, 0, 50), true},
        {"empty file body", "", Columns(1, 2, 3, 0, 1, 0, 1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The head is prepended to every body, so with offset 1 the first data line is the third
        // line of the text.
        const auto row = CsvFindFirstRow(head + c.body, Semicolons3, c.s);
        EXPECT_EQ(CsvFirstRowRefused(row, c.s), c.refused);
    }

    // The length of the second line as prepared feeds the line estimate.
    const auto row = CsvFindFirstRow(head + "812;120;80\n  790;  118;79 \n", Semicolons3,
                                     Columns(1, 2, 3, 0, 1, 0, 1));
    // The second line "  790;  118;79 " is prepared to "790; 118;79": the end blanks are removed
    // and the run of two blanks shrinks to one, giving a length of 11. The values a and b are the
    // RR column of the two lines, 812 and 790.
    ASSERT_TRUE(row.found);
    EXPECT_EQ(row.lineLength, std::string("790; 118;79").size());
    EXPECT_DOUBLE_EQ(row.a, 812);
    EXPECT_DOUBLE_EQ(row.b, 790);
}

TEST(CsvFirstRow, SearchStopsBeforeLine100)
{
    // Pairs of lines are read after the name line; the pair whose second line
    // is the 100th line read is no longer taken.
    auto fileWithDataAt = [](int firstDataLine) {
        std::string t = "RRI;SBP;DBP\n";
        // The loop adds firstDataLine-1 comment lines, so the data starts at line firstDataLine
        // after the name line. Since pairs start at odd lines, the odd arguments used below put a
        // whole data pair in place.
        for (int i = 1; i < firstDataLine; ++i)
            t += "comment\n";
        for (int i = 0; i < 4; ++i)
            t += "812;120;80\n";
        return t;
    };
    const auto s = Columns(1, 2, 3);
    EXPECT_TRUE(CsvFindFirstRow(fileWithDataAt(97), Semicolons3, s).found);  // pair 97/98
    EXPECT_FALSE(CsvFindFirstRow(fileWithDataAt(99), Semicolons3, s).found); // pair 99/100
}

// Every output line is running time, RR (two decimals), then SBP, MBP and DBP (four decimals). A
// calculated MBP is (SBP+2·DBP)/3, e.g. (120.5+160.5)/3 = 93.6667. A heart rate becomes
// 60000/rate: 75 gives 800. In running-time files, the first line only starts the clock, and each
// beat takes the pressures of its later line. Unreadable RR lines are dropped, while an unreadable
// pressure is written as 0 and also zeroes the calculated MBP.
TEST(CsvConversionPass, BeatsAsTheFrameWritesThem)
{
    struct Case {
        const char* name;
        std::string text;
        TImportSettings s;
        std::vector<std::string> vor;
    } cases[] = {
        {"RR intervals, MBP calculated",
         "812;120.5;80.25\n790;120.5;80.25\n",
         Columns(1, 2, 3),
         {"812.00 812.00 120.5000 93.6667 80.2500", "1602.00 790.00 120.5000 93.6667 80.2500"}},
        {"heart rate 75, gain not applied",
         "75;120;80\n",
         Columns(1, 2, 3, 1, 2),
         {"800.00 800.00 120.0000 93.3333 80.0000"}},
        {"heart rate above 3000 and below 20",
         "5000;120;80\n15;120;80\n",
         Columns(1, 2, 3, 1),
         {"20.00 20.00 120.0000 93.3333 80.0000", "4020.00 4000.00 120.0000 93.3333 80.0000"}},
        {"RR above 3000",
         "3500;120;80\n",
         Columns(1, 2, 3),
         {"3000.00 3000.00 120.0000 93.3333 80.0000"}},
        {"RR times gain",
         "400;120;80\n",
         Columns(1, 2, 3, 0, 2),
         {"800.00 800.00 120.0000 93.3333 80.0000"}},
        {"running times",
         "1000;120;80\n1812;121;81\n2602;122;82\n",
         Columns(1, 2, 3, 2),
         {"812.00 812.00 121.0000 94.3333 81.0000", "1602.00 790.00 122.0000 95.3333 82.0000"}},
        {"running time truncated",
         "1000.9;120;80\n1812.2;120;80\n",
         Columns(1, 2, 3, 2),
         {"811.00 811.00 120.0000 93.3333 80.0000"}},
        {"running time going back",
         "1000;120;80\n1812;120;80\n1762;120;80\n",
         Columns(1, 2, 3, 2),
         {"812.00 812.00 120.0000 93.3333 80.0000", "762.00 -50.00 120.0000 93.3333 80.0000"}},
        {"negative RR becomes 1",
         "-5;120;80\n",
         Columns(1, 2, 3),
         {"1.00 1.00 120.0000 93.3333 80.0000"}},
        {"negative heart rate becomes 1",
         "-5;120;80\n",
         Columns(1, 2, 3, 1),
         {"60000.00 60000.00 120.0000 93.3333 80.0000"}},
        {"heart rate 0 or nearly 0 is skipped",
         "0;120;80\n1e-320;120;80\n1e-5;120;80\n75;120;80\n",
         Columns(1, 2, 3, 1),
         {"800.00 800.00 120.0000 93.3333 80.0000"}},
        {"text rows between beats",
         "1000;120;80\ncomment\n\n1812;120;80\n",
         Columns(1, 2, 3, 2),
         {"812.00 812.00 120.0000 93.3333 80.0000"}},
        {"MBP recorded, then missing: the beat stays, its MBP written as 0",
         "812;120;95;80\n812;120;x;80\n",
         Columns(1, 2, 4, 0, 1, 3),
         {"812.00 812.00 120.0000 95.0000 80.0000", "1624.00 812.00 120.0000 0.0000 80.0000"}},
        {"a missing pressure keeps its beat and the running time",
         "812;;80\n790;120;\n812;120;80\n",
         Columns(1, 2, 3),
         {"812.00 812.00 0.0000 0.0000 80.0000", "1602.00 790.00 120.0000 0.0000 0.0000",
          "2414.00 812.00 120.0000 93.3333 80.0000"}},
        {"column names are no beat",
         "Ch1;Ch2;Ch3\nRRI;SBP;DBP\n812;120;80\n",
         Columns(1, 2, 3),
         {"812.00 812.00 120.0000 93.3333 80.0000"}},
        {"exponent reads as in the first-row test",
         "1.2E3;120;80\n",
         Columns(1, 2, 3),
         {"1200.00 1200.00 120.0000 93.3333 80.0000"}},
        {"blank before a separator",
         "812 ;120;80\n790;120 ;80\n 812;120;80 \n",
         Columns(1, 2, 3),
         {"790.00 790.00 0.0000 0.0000 80.0000", "1602.00 812.00 120.0000 93.3333 80.0000"}},
        {"offset lines skipped",
         "790;120;80\n812;120;80\n",
         Columns(1, 2, 3, 0, 1, 0, 1),
         {"812.00 812.00 120.0000 93.3333 80.0000"}},
        {"SBP and DBP in one column",
         "812;120;80\n",
         Columns(1, 2, 2),
         {"812.00 812.00 120.0000 120.0000 120.0000"}},
        {"values beyond a double",
         "1e999;120;80\n812;1e999;80\n",
         Columns(1, 2, 3),
         {"812.00 812.00 0.0000 0.0000 80.0000"}},
        {"broken running time",
         "1000;120;80\n5e12;120;80\n2000;120;80\n2812;120;80\n",
         Columns(1, 2, 3, 2),
         {"3000.00 3000.00 120.0000 93.3333 80.0000", "3812.00 812.00 120.0000 93.3333 80.0000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The layout width follows the settings: 4 columns when an MBP column is recorded,
        // otherwise 3, matching the case texts.
        const CsvLayout layout{';', c.s.MBPRecorded ? 4 : 3};
        // The estimate of 10 lines only drives progress, which this test does not observe.
        const auto conv = ConvertCsvText(c.text, layout, c.s, 10);
        EXPECT_EQ(Lines(conv.vor), c.vor);
        EXPECT_EQ(conv.linesWritten, static_cast<int64_t>(c.vor.size()));
        // linesRead counts every line after the offset, including text rows and dropped lines, so
        // it can exceed linesWritten.
        EXPECT_EQ(conv.linesRead, static_cast<int64_t>(Lines(c.text).size()) - c.s.Offset);
        // The output's last line must also end in CR LF; the check is skipped when nothing was
        // written.
        if (!conv.vor.empty()) {
            EXPECT_EQ(conv.vor.substr(conv.vor.size() - 2), "\r\n");
        }
    }
}

// Each interval is 600 plus (i·7919 mod 600) plus a quarter step, so it lies in [600, 1199.75] and
// is a multiple of 0.25. Such values and their sums stay exact in a double, so the running total
// can be compared as text. Example: i=1 gives 719.25, so the second running time is 1319.25.
TEST(CsvConversionPass, RunningTimeIsTheSumOfIntervals)
{
    // Independent reference: sum the intervals in the test.
    std::string text;
    std::vector<double> rr;
    for (int i = 0; i < 500; ++i) {
        const double v = 600 + (i * 7919) % 600 + 0.25 * (i % 4);
        rr.push_back(v);
        text += FormatFixed(v, 2) + ";" + std::to_string(100 + i % 50) + ";" +
                std::to_string(60 + i % 30) + "\n";
    }
    // Columns(1, 2, 3) reads the values as RR intervals with gain 1, so the written RR equals the
    // input value.
    const auto conv = ConvertCsvText(text, Semicolons3, Columns(1, 2, 3), 500);
    const auto lines = Lines(conv.vor);
    ASSERT_EQ(lines.size(), rr.size());
    double sum = 0;
    for (size_t i = 0; i < rr.size(); ++i) {
        sum += rr[i];
        // Only the first blank-delimited field, the running time, is compared.
        EXPECT_EQ(lines[i].substr(0, lines[i].find(' ')), FormatFixed(sum, 2)) << i;
    }
}

// With 400 lines and an estimate of 200, progress must rise strictly and reach 100 without passing
// it.
TEST(CsvConversionPass, ProgressOnlyGrows)
{
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "812;120;80\n";
    std::vector<int> seen;
    // An estimate below the real count: the bar stops at 100.
    ConvertCsvText(text, Semicolons3, Columns(1, 2, 3), 200, [&](int p) { seen.push_back(p); });
    ASSERT_FALSE(seen.empty());
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i], seen[i - 1]);
    EXPECT_EQ(seen.front(), 1); // 1 line of 200 is 0.5 %, rounded to even 0; 2 lines give 1
    EXPECT_EQ(seen.back(), 100);
    // 100 strictly rising values from 1 to 100 mean every percent is reported exactly once, even
    // though the real count is double the estimate.
    EXPECT_EQ(seen.size(), 100u);

    seen.clear();
    // With an estimate of 0, no percentages are reported along the way, only a single final 100.
    ConvertCsvText(text, Semicolons3, Columns(1, 2, 3), 0, [&](int p) { seen.push_back(p); });
    EXPECT_EQ(seen, std::vector<int>{100});
}
