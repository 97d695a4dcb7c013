// ctest-labels: convert convert-finometer noqt
// The Finometer/BeatScope OUT converter: recognition, the dialog cycle, the
// conversion pass with its event markers, and the hand-written fixtures.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "import/ConvertDoubles.h"
#include "import/FinometerConvert.h"
#include "import/TextLines.h"
#include "recording/VorFile.h"
#include "state/DataFileConverters.h"
#include "support/ConverterFiles.h"
#include "support/GoldenFile.h"
#include "support/TestEnv.h"

using namespace qen;
using namespace qen::convert;
using qen::convert::doubles::ConvertRig;
using qen::convert::doubles::MemorySettings;
using qen::test::ImportFixture;
using qen::test::MatchesImportGolden;
using qen::test::TextLinesOf;

namespace fs = std::filesystem;

namespace
{

// Fills the column part of a TImportSettings with 1-based column numbers and turns on MBP or
// markers only when their column is nonzero. It also resets gain to 1 and EcgFormat to 0, so every
// case starts from the RR-interval reading and changes only what it needs.
void Columns(TImportSettings& c, int rri, int sbp, int dbp, int mbp = 0, int markers = 0)
{
    c.ColRRI = uint8_t(rri);
    c.ColSBP = uint8_t(sbp);
    c.ColDBP = uint8_t(dbp);
    c.ColMBP = uint8_t(mbp);
    // Because the flag follows the argument, a case that wants an MBP column that is named but not
    // recorded must set ColMBP after the call, as the "markers on in the MBP column" check does.
    c.MBPRecorded = mbp != 0;
    c.ColMarkers = uint8_t(markers);
    // Likewise, a marker column set after a call with markers 0 stays switched off, which the
    // "markers off" cases rely on.
    c.ShowMarkers = markers != 0;
    c.Gain = 1;
    c.EcgFormat = 0;
}

// A column-name line and n blank-separated beats of RR 800 ms; with
// markerEvery, rows 1, 1 + markerEvery, ... carry a marker text (so the
// probe line, row 1, shows five columns).
std::string BlankFile(int n, int markerEvery = 0)
{
    // Five names but only four values on unmarked rows, so the probe line decides the column count
    // the converter sees.
    std::string t = "Time IBI SBP DBP Marker\r\n";
    for (int i = 0; i < n; ++i) {
        // Times step by 800 from 1000, matching the IBI column, so row i ends at 800 * (i + 1) ms
        // once converted.
        t += std::to_string(1000 + 800 * i) + " 800 120 80";
        // For example, markerEvery 10 over 40 rows marks rows 1, 11, 21 and 31: four markers, the
        // first being "M1".
        if (markerEvery && i % markerEvery == 1)
            t += " M" + std::to_string(i);
        t += "\r\n";
    }
    return t;
}

// Globals are reset both before and after each test, so settings, file names and markers left by
// one test cannot reach the next; results go to a fresh "results" folder inside the temporary
// directory.
class FinometerConverter : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ResetGlobals();
        FinometerExt = "OUT";
        ResultsDir = (dir.path() / "results").string();
        fs::create_directory(ResultsDir);
    }
    void TearDown() override { ResetGlobals(); }

    // Writes the file and makes it the current DataFileName, which ConvertFinometerDataFile takes
    // as its source.
    std::string Place(const std::string& name, const std::string& content)
    {
        DataFileName = dir.write(name, content);
        return DataFileName;
    }

    qen::test::TempDir dir;
    // The rig's scripted dialog, message, progress, settings, file and redirect services are
    // passed to the converter as rig.sv, and each one records what the converter asked of it.
    ConvertRig rig;
};

} // namespace

// Matching is case-sensitive: lower-case "time" and "beatscope" fail. Leading blanks and a leading
// date are passed over before the first letter is looked at.
TEST(FinometerRecognition, HeaderTest)
{
    struct Case {
        const char* line;
        bool passes;
    } cases[] = {
        {"Time SBP DBP", true},
        {"T-Start", true},
        {"  Time", true},
        {"Beat data of BeatScope 1.1", true},
        {"BeatScope", true},
        {"12.03.2005 Time", true}, // the first letter counts, not the first character
        {"BeatScope: results", false},
        {"beatscope results", false},
        {"Results", false},
        {"time sbp dbp", false},
        {"1000 812 120 80", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(FinometerHeaderPasses(c.line), c.passes);
    }
}

// In every Ok case the probe line is the line at index offset + 1, counted from 0. For example,
// eight lines before the first data row give offset 8, and the line after that row
// ("1812,790,118,79") sets the separator and the four columns.
TEST(FinometerRecognition, HeadLinesSeparatorAndColumns)
{
    using Status = FinometerRecognition::Status;
    std::string thirtyFive = "Time IBI SBP DBP\n";
    for (int k = 1; k <= 35; ++k)
        thirtyFive += "comment number " + std::to_string(k) + " here\n";
    thirtyFive += "1000 812 120 80\n1812 790 118 79\n";
    // A header, one data line, then a probe line of 32 values each followed by a TAB, which counts
    // as 33 fields against the limit of 32.
    std::string wide = "Time\n1\n";
    for (int k = 0; k < 32; ++k)
        wide += std::to_string(k) + "\t";
    wide += "\n";

    struct Case {
        const char* name;
        std::string text;
        Status status;
        int offset;
        char separator;
        int columns;
    } cases[] = {
        {"blanks, marker with a blank in the probe line",
         "Time IBI SBP DBP\n1000 812 120 80\n1812 790 118 79 Stand up\n", Status::Ok, 1, ' ', 6},
        {"comment lines, then data",
         "Time IBI SBP DBP\n;a\n;b\n;c\n;d\n;e\n;f\n;g\n1000,812,120,80\n1812,790,118,79\n",
         Status::Ok, 8, ',', 4},
        {"a date on line 2 ends the search", "Time IBI SBP DBP\n12.03.2005\n1000;812;120\n",
         Status::Ok, 1, ';', 3},
        {"line 1 of numbers is the first data line when it passes", "1 Time\n2 3 4\n", Status::Ok,
         0, ' ', 3},
        {"35 comment lines: offset 29, line 31 is the probe", thirtyFive, Status::Ok, 29, ' ', 4},
        // Decimal commas never split a value.
        {"semicolons and decimal commas", "Time;SBP;DBP\n1,0;120,5;80,1\n1,8;118,3;80,1\n",
         Status::Ok, 1, ';', 3},
        {"comma-separated with blanks after the commas", "Time\n1, 812, 120\n2, 790, 118\n",
         Status::Ok, 1, ',', 3},
        {"blanks and decimal commas", "Time\n1,0 812,5 120\n1,8 790,5 118\n", Status::Ok, 1, ' ',
         3},
        // TABs are counted as they stand: the empty marker field is a column.
        {"TABs, an empty last field", "Time\n0\t812\t120\t\n0.8\t790\t118\t\n", Status::Ok, 1, '\t',
         4},
        {"TABs, a marker with a blank", "Time\n0\t812\t120\n0.8\t790\t118\tStart test\n",
         Status::Ok, 1, '\t', 4},
        {"header fails", "Results\n1000 812\n1812 790\n", Status::NotOfFormat, 0, 0, 0},
        {"probe line without separator", "Time\n1000\n1812\n", Status::NotOfFormat, 0, 0, 0},
        {"file ends before the probe line", "Time\n1000 812 120\n", Status::TooShort, 0, 0, 0},
        {"more than 32 columns", wide, Status::TooManyColumns, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = RecogniseFinometer(c.text);
        // ASSERT stops at the first wrong status. Cases refused on purpose skip the layout checks,
        // because their layout fields are only placeholders in the table.
        ASSERT_EQ(r.status, c.status);
        if (c.status != Status::Ok)
            continue;
        EXPECT_EQ(r.layout.offset, c.offset);
        EXPECT_EQ(r.layout.separator, c.separator);
        EXPECT_EQ(r.layout.columnCount, c.columns);
    }
    // A header and one data line give 2 lines, where the probe line after the first data line
    // would be the third.
    const auto tooShort = RecogniseFinometer("Time\n1000 812 120\n");
    EXPECT_EQ(tooShort.lines, 2);
    EXPECT_EQ(tooShort.neededLines, 3);
    // The trailing TAB adds an empty 33rd field, and the count found is reported beyond the limit.
    EXPECT_EQ(RecogniseFinometer(wide).columnsFound, 33);
}

TEST(FinometerRecognition, LinesAreSplitAtTheSeparatorTurnedIntoTabs)
{
    // Offset 1, blank separator, six columns, in the order the layout fields were checked above.
    const FinometerLayout blanks{1, ' ', 6};
    // Runs of blanks, including leading and trailing ones, yield no empty fields.
    auto f = SplitFinometerLine("  1812  790 118 79 Stand   up ", blanks);
    EXPECT_EQ(f, (std::vector<std::string>{"1812", "790", "118", "79", "Stand", "up"}));
    // Eight values into six columns: the seventh and eighth are joined onto the sixth with TABs
    // instead of being dropped.
    f = SplitFinometerLine("1 2 3 4 5 6 7 8", blanks);
    EXPECT_EQ(f.back(), "6\t7\t8"); // the surplus stays in the last field

    const FinometerLayout tabs{1, '\t', 4};
    // With TABs, two separators in a row give an empty field, which keeps the later columns in
    // place.
    f = SplitFinometerLine("0,8\t790\t\tStart,  supine", tabs);
    // The decimal comma becomes a point in the value fields, while the text in column 4 keeps its
    // comma and has its run of blanks reduced to one.
    FinometerDecimalPoints(f, 4);
    EXPECT_EQ(f, (std::vector<std::string>{"0.8", "790", "", "Start, supine"}));
    // A line with fewer fields is padded with empty strings up to the column count. With 0 as the
    // marker column, no field is left out of the decimal conversion.
    f = SplitFinometerLine("0,8\t790", tabs);
    FinometerDecimalPoints(f, 0);
    EXPECT_EQ(f, (std::vector<std::string>{"0.8", "790", "", ""}));
}

// The loop runs in one fixture, so each case repeats the SetUp steps and builds its own rig, so
// that dialog answers and recorded calls don't carry over.
TEST_F(FinometerConverter, FixturesConvertToTheExpectedVorAndMarkerFiles)
{
    struct Case {
        const char* file;
        std::function<void(TImportSettings&)> columns;
        int offset;          // what the dialog shows
        const char* markers; // expected event-marker file, or nullptr
    } cases[] = {
        {"finometer_blanks", [](auto& c) { Columns(c, 2, 3, 4, 0, 5); }, 1,
         "finometer_blanks.expected.ema"},
        {"finometer_beatscope_tab", [](auto& c) { Columns(c, 6, 2, 3, 4, 7); }, 2,
         "finometer_beatscope_tab.expected.ema"},
        {"finometer_semicolon", [](auto& c) { Columns(c, 4, 2, 3); }, 1, nullptr},
        {"finometer_comments", [](auto& c) { Columns(c, 2, 3, 4); }, 29, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ResetGlobals();
        FinometerExt = "OUT";
        ResultsDir = (dir.path() / "results").string();
        ConvertRig r;
        const std::string source =
            Place(std::string(c.file) + ".OUT", ImportFixture(std::string(c.file) + ".OUT"));
        r.dialog.Continue(c.columns);
        ConvertFacts facts;
        // False means the pass is finished and the dialog should not be offered again.
        ASSERT_FALSE(ConvertFinometerDataFile(r.sv, &facts));
        const std::string vor = (dir.path() / (std::string(c.file) + ".VOR")).string();
        // After converting, the current data file is the VOR written next to the source under the
        // same base name.
        EXPECT_EQ(DataFileName, vor);
        EXPECT_TRUE(MatchesImportGolden(vor, std::string(c.file) + ".expected.VOR"));
        ASSERT_EQ(r.dialog.shown.size(), 1u);
        // The offset shown is the one recognition found in the file, which for finometer_comments
        // is 29.
        EXPECT_EQ(r.dialog.shown[0].columns.Offset, c.offset);
        EXPECT_TRUE(r.dialog.shown[0].markerControls);
        EXPECT_EQ(r.dialog.shown[0].caption,
                  "Finometer\u2122 OUT file - " + std::string(c.file) + ".OUT");
        const fs::path ema = dir.path() / (std::string(c.file) + ".ema");
        if (c.markers) {
            ASSERT_TRUE(fs::exists(ema));
            EXPECT_TRUE(MatchesImportGolden(ema.string(), c.markers));
            EXPECT_EQ(facts.markerFileName, ema.string());
            // The file reads back through the program's own marker reader.
            const EventMarkerData back = ParseEventMarkers(ImportFixture(c.markers));
            // The program's marker arrays are 1-based, hence i + 1. The marker file holds seconds,
            // so times are compared in ms within half a millisecond.
            EXPECT_EQ(int(back.time.size()), int(EventMarkers.EventMarkerCount));
            for (size_t i = 0; i < back.time.size(); ++i) {
                EXPECT_NEAR(EventMarkers.EventMarkerTime[i + 1], back.time[i] * 1000, 0.5);
                EXPECT_EQ(EventMarkers.EventMarkerText[i + 1], back.text[i]);
            }
        } else {
            EXPECT_FALSE(fs::exists(ema));
        }
        EXPECT_TRUE(r.messages.boxes.empty());
        // Whatever the estimate, the progress bar finishes at 100.
        EXPECT_EQ(r.progress.positions.back(), 100);
    }
}

// Header plus seven remark lines put the first data row at index 8, so the stored offset 3 is
// replaced. The stored RRI column 9 lies beyond the five columns and is lowered to 5 for the
// dialog.
TEST_F(FinometerConverter, TheDialogShowsWhatWillBeUsed)
{
    // Offset found 8; the settings held 3 and an RRI column beyond the file.
    std::string text = "Time,IBI,SBP,DBP,Marker\r\n";
    for (int k = 0; k < 7; ++k)
        text += "; remark\r\n";
    for (int i = 0; i < 40; ++i)
        text += std::to_string(1000 + 800 * i) + ",800,120,80,\r\n";
    Place("rec.OUT", text);
    FinometerSettings.Offset = 3;
    FinometerSettings.ColRRI = 9;
    // The scripted dialog answers in order: first Continue with RRI 5, then Back when it is shown
    // again after the refusal.
    rig.dialog.Continue([](auto& c) { Columns(c, 5, 3, 4); });
    rig.dialog.Back();
    EXPECT_TRUE(ConvertFinometerDataFile(rig.sv));
    ASSERT_EQ(rig.dialog.shown.size(), 2u);
    EXPECT_EQ(rig.dialog.shown[0].columns.Offset, 8);
    // A 1-based column equal to the column count is a column of the file.
    EXPECT_EQ(rig.dialog.shown[0].columnCount, 5);
    EXPECT_EQ(rig.dialog.shown[0].columns.ColRRI, 5);
    // The preview starts at the header line, so preview[8] is the first data row and its field 1
    // is the IBI value.
    ASSERT_EQ(rig.dialog.shown[0].preview.size(), 24u);
    EXPECT_EQ(rig.dialog.shown[0].preview[0],
              (std::vector<std::string>{"Time", "IBI", "SBP", "DBP", "Marker"}));
    EXPECT_EQ(rig.dialog.shown[0].preview[8][1], "800");
    // RRI 5 is an empty column: refused, and the choice comes back.
    ASSERT_EQ(rig.messages.boxes.size(), 1u);
    EXPECT_EQ(rig.messages.boxes[0].text,
              "The selected file either is not a Finometer\u2122 OUT compatible file\r\n or the "
              "parameters were set incorrectly.");
    EXPECT_EQ(rig.dialog.shown[1].columns.ColRRI, 5);
    // The offset found is kept in memory even though nothing was converted.
    EXPECT_EQ(FinometerSettings.Offset, 8);
    // Nothing reaches the settings store when the dialog ends with Back.
    EXPECT_TRUE(rig.settings.values.empty());
}

TEST_F(FinometerConverter, ColumnChecks)
{
    using Edit = std::function<void(TImportSettings&)>;
    const std::string notCompatible = FinometerNotCompatibleText(FinometerExt);
    // Each row's expected box is the refusal for that edit, or empty when the file converts.
    // Worked numbers: gain 0 lies outside 0.01 to 100000, and gain 0.01 turns RR 800 into 8 ms,
    // which is refused as not compatible. In the column-0 case ShowMarkers stays on from Columns,
    // so marker column 0 is reported as outside the five columns.
    struct Case {
        const char* name;
        Edit edit;
        std::string box; // empty: converted
    } cases[] = {
        {"RRI equals DBP", [](auto& c) { Columns(c, 2, 3, 2); }, MsgSameColumn},
        {"RRI equals a recorded MBP", [](auto& c) { Columns(c, 2, 3, 4, 2); }, MsgSameColumn},
        {"markers on in the RRI column", [](auto& c) { Columns(c, 2, 3, 4, 0, 2); },
         MsgMarkerSameAsSignal},
        {"markers on in the DBP column", [](auto& c) { Columns(c, 2, 3, 4, 0, 4); },
         MsgMarkerSameAsSignal},
        {"markers off in the RRI column", [](auto& c) { Columns(c, 2, 3, 4), c.ColMarkers = 2; },
         ""},
        {"markers on in the MBP column", [](auto& c) { Columns(c, 2, 3, 4, 0, 5), c.ColMBP = 5; },
         MsgMarkerSameAsMBP},
        {"markers on beyond the file", [](auto& c) { Columns(c, 2, 3, 4, 0, 7); },
         MarkerColumnOutsideText(7, 5)},
        {"markers on in column 0",
         [](auto& c) { Columns(c, 2, 3, 4, 0, 5), c.ColMarkers = 0, c.ColMBP = 1; },
         MarkerColumnOutsideText(0, 5)},
        {"SBP beyond the file", [](auto& c) { Columns(c, 2, 6, 4); }, notCompatible},
        {"recorded MBP beyond the file", [](auto& c) { Columns(c, 2, 3, 4, 9); }, notCompatible},
        {"gain out of range", [](auto& c) { Columns(c, 2, 3, 4), c.Gain = 0; },
         InvalidGainText(0.01, 100000)},
        {"RR of 8 ms after the gain", [](auto& c) { Columns(c, 2, 3, 4), c.Gain = 0.01; },
         notCompatible},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGlobals();
        FinometerExt = "OUT";
        ConvertRig r;
        // Forty beats with markers on rows 1, 8, 15, ... so the probe line carries a marker and
        // counts five columns.
        Place("checks.OUT", BlankFile(40, 7));
        // Removing the previous case's VOR makes the "no VOR" check below show that this case
        // wrote nothing.
        fs::remove(dir.path() / "checks.VOR");
        r.dialog.Continue(c.edit);
        const bool again = ConvertFinometerDataFile(r.sv);
        if (c.box.empty()) {
            EXPECT_FALSE(again);
            EXPECT_TRUE(r.messages.boxes.empty());
            // One VOR line per beat: all 40 rows convert.
            EXPECT_EQ(TextLinesOf(qen::test::ReadWholeFile(DataFileName)).size(), 40u);
        } else {
            EXPECT_TRUE(again);
            ASSERT_EQ(r.messages.boxes.size(), 1u);
            EXPECT_EQ(r.messages.boxes[0].text, c.box);
            EXPECT_EQ(r.dialog.shown.size(), 2u); // the dialog again, then Back
            EXPECT_FALSE(fs::exists(dir.path() / "checks.VOR"));
        }
    }
}

// Header and two rows pass recognition, since the probe line exists, but the conversion pass still
// refuses them as not compatible.
TEST_F(FinometerConverter, TwoDataRowsAreNotEnough)
{
    Place("two.OUT", "Time IBI SBP DBP\r\n1000 812 120 80\r\n1812 790 118 79\r\n");
    rig.dialog.Continue([](auto& c) { Columns(c, 2, 3, 4); });
    EXPECT_TRUE(ConvertFinometerDataFile(rig.sv));
    ASSERT_EQ(rig.messages.boxes.size(), 1u);
    EXPECT_EQ(rig.messages.boxes[0].text, FinometerNotCompatibleText(FinometerExt));
}

// The extension global is set to BEAT, and the format name in the window follows it. The example
// file names stay the OUT ones, with the two unused slots empty.
TEST_F(FinometerConverter, FilesRefusedBeforeTheDialog)
{
    struct Case {
        const char* name;
        std::string text;
        std::string error; // empty: the "not of the format" window
    } cases[] = {
        {"no header", "Results\r\n1000 812 120 80\r\n1812 790 118 79\r\n", ""},
        {"no separator", "Time\r\n1000\r\n1812\r\n", ""},
        {"too short", "Time IBI SBP DBP\r\n1000 812 120 80\r\n", TooShortText(2, 3)},
        {"33 columns", "Time\r\n1\r\n" + std::string(32, ',') + "\r\n", TooManyColumnsText(33, 32)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertRig r;
        FinometerExt = "BEAT";
        Place("refused.beat", c.text);
        EXPECT_TRUE(ConvertFinometerDataFile(r.sv));
        // Refusal comes before the dialog, so no choice is ever offered for these files.
        EXPECT_TRUE(r.dialog.shown.empty());
        if (c.error.empty()) {
            ASSERT_EQ(r.messages.notOfFormat.size(), 1u);
            EXPECT_EQ(r.messages.notOfFormat[0].formatName, "a Finometer\u2122 BEAT format");
            EXPECT_EQ(r.messages.notOfFormat[0].examples,
                      (std::array<std::string, 4>{"QEN-Finometer_example.OUT",
                                                  "TAL-Finometer_example.OUT", "", ""}));
            EXPECT_TRUE(r.messages.boxes.empty());
        } else {
            EXPECT_TRUE(r.messages.notOfFormat.empty());
            ASSERT_EQ(r.messages.boxes.size(), 1u);
            EXPECT_EQ(r.messages.boxes[0].text, c.error);
        }
    }
}

// ConvertFinometerText is called straight on a body with no header. Worked MBP: (120 + 2 * 80) / 3
// = 93.3333, and beat times add up the RR values: 812, then 812 + 790 = 1602.
TEST_F(FinometerConverter, BeatsAsThePassWritesThem)
{
    const FinometerLayout blanks{1, ' ', 5};
    struct Case {
        const char* name;
        std::string body;
        std::function<void(TImportSettings&)> columns;
        std::vector<std::string> vor;
        std::vector<std::string> markers; // "time text"
    } cases[] = {
        {"a missing pressure keeps its beat and its RR",
         "1000 812 120 80\n1812 790 x 79\n2602 800 118\n",
         [](auto& c) { Columns(c, 2, 3, 4); },
         {"812.00 812.00 120.0000 93.3333 80.0000", "1602.00 790.00 0.0000 0.0000 79.0000",
          "2402.00 800.00 118.0000 0.0000 0.0000"},
         {}},
        {"RR above 3000 ms is written as 3000",
         "1000 3500 120 80\n",
         [](auto& c) { Columns(c, 2, 3, 4); },
         {"3000.00 3000.00 120.0000 93.3333 80.0000"},
         {}},
        {"heart rates; 0 is no beat",
         "0 75 120 80\n0 0 120 80\n0 3500 120 80\n",
         [](auto& c) { Columns(c, 2, 3, 4), c.EcgFormat = 1; },
         {"800.00 800.00 120.0000 93.3333 80.0000", "820.00 20.00 120.0000 93.3333 80.0000"},
         {}},
        {"running time: the first row writes nothing and adds no marker",
         "1000 1 120 80 First\n1812.9 1 121 81 Second\n1762 1 122 82 Back\n",
         [](auto& c) { Columns(c, 1, 3, 4, 0, 5), c.EcgFormat = 2; },
         {"812.00 812.00 121.0000 94.3333 81.0000", "762.00 -50.00 122.0000 95.3333 82.0000"},
         {"812 Second", "762 Back"}},
        {"markers off: nothing collected",
         "1000 812 120 80 Start\n",
         [](auto& c) { Columns(c, 2, 3, 4), c.ColMarkers = 5; },
         {"812.00 812.00 120.0000 93.3333 80.0000"},
         {}},
        {"rows without a number in the RRI column are skipped",
         "1000 812 120 80 A\n; note\n\n1812 790 120 80 B\n",
         [](auto& c) { Columns(c, 2, 3, 4, 0, 5); },
         {"812.00 812.00 120.0000 93.3333 80.0000", "1602.00 790.00 120.0000 93.3333 80.0000"},
         {"812 A", "1602 B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TImportSettings s;
        c.columns(s);
        const auto conv = ConvertFinometerText(c.body, blanks, s, 1);
        EXPECT_EQ(TextLinesOf(conv.vor), c.vor);
        std::vector<std::string> markers;
        for (const auto& m : conv.markers)
            markers.push_back(FormatGeneral(m.timeMs) + " " + m.text);
        EXPECT_EQ(markers, c.markers);
        EXPECT_FALSE(conv.tooManyMarkers);
    }
    TImportSettings hr;
    Columns(hr, 2, 3, 4);
    hr.EcgFormat = 1;
    const auto conv = ConvertFinometerText("0 75 1 1\n0 0 1 1\n0 0 1 1\n", blanks, hr, 1);
    EXPECT_EQ(conv.skipped.count, 2);
    EXPECT_EQ(conv.skipped.firstLine, 2);
}

TEST_F(FinometerConverter, AHundredMarkersAreKeptTheHundredAndFirstDropsThemAll)
{
    // Rows 0 to n - 1 carry markers M0 to M(n-1), so n is exactly the marker count. The limit
    // shown here is that 100 are kept and 101 are all dropped.
    for (int n : {100, 101}) {
        SCOPED_TRACE(n);
        ResetGlobals();
        FinometerExt = "OUT";
        ConvertRig r;
        // Rows n..n+19 carry no marker.
        std::string text = "Time IBI SBP DBP Marker\r\n";
        for (int i = 0; i < n + 20; ++i)
            text += std::to_string(1000 + 800 * i) + " 800 120 80" +
                    (i < n ? " M" + std::to_string(i) : std::string()) + "\r\n";
        Place("markers.OUT", text);
        fs::remove(dir.path() / "markers.ema");
        r.dialog.Continue([](auto& c) { Columns(c, 2, 3, 4, 0, 5); });
        ASSERT_FALSE(ConvertFinometerDataFile(r.sv));
        // The VOR is written with every beat in both cases, even when the markers are dropped.
        EXPECT_EQ(TextLinesOf(qen::test::ReadWholeFile(DataFileName)).size(), size_t(n + 20));
        const fs::path ema = dir.path() / "markers.ema";
        if (n == 100) {
            EXPECT_TRUE(r.messages.boxes.empty());
            ASSERT_TRUE(fs::exists(ema));
            const auto back = ParseEventMarkers(qen::test::ReadWholeFile(ema.string()));
            ASSERT_EQ(back.time.size(), 100u);
            // M99 sits on row 99, which ends at 800 * 100 ms = 80 s, and the marker file stores
            // seconds.
            EXPECT_DOUBLE_EQ(back.time[99], 100 * 0.8);
            EXPECT_EQ(back.text[99], "M99");
            EXPECT_EQ(EventMarkers.EventMarkerCount, 100);
            EXPECT_TRUE(FinometerSettings.ShowMarkers);
        } else {
            ASSERT_EQ(r.messages.boxes.size(), 1u);
            EXPECT_EQ(r.messages.boxes[0].kind, "warning");
            EXPECT_EQ(r.messages.boxes[0].text, MsgTooManyMarkers);
            EXPECT_EQ(r.messages.beeps, 1);
            EXPECT_FALSE(fs::exists(ema));
            EXPECT_EQ(EventMarkers.EventMarkerCount, 0);
            // Off in memory for the next file; the settings file keeps what
            // was stored before the pass.
            EXPECT_FALSE(FinometerSettings.ShowMarkers);
            EXPECT_EQ(r.settings.values.at(MemorySettings::Key("Finometer Format", "show markers")),
                      "1");
        }
    }
}

// With an existing rec.EMA, its content stays byte for byte and no rec.ema is created beside it.
TEST_F(FinometerConverter, AnExistingMarkerFileIsKept)
{
    Place("rec.OUT", BlankFile(40, 5));
    const std::string own = dir.write("rec.EMA", "5000\tmine\r\n");
    rig.dialog.Continue([](auto& c) { Columns(c, 2, 3, 4, 0, 5); });
    ASSERT_FALSE(ConvertFinometerDataFile(rig.sv));
    EXPECT_EQ(qen::test::ReadWholeFile(own), "5000\tmine\r\n");
    EXPECT_FALSE(fs::exists(dir.path() / "rec.ema"));
    EXPECT_TRUE(rig.messages.boxes.empty());
}

TEST_F(FinometerConverter, AMarkerFileThatCannotBeWrittenIsReported)
{
    Place("rec.OUT", BlankFile(40, 5));
    // Every write whose name ends in ".ema" fails, so only the marker file is hit.
    rig.files.failWritesTo = ".ema";
    rig.dialog.Continue([](auto& c) { Columns(c, 2, 3, 4, 0, 5); });
    ASSERT_FALSE(ConvertFinometerDataFile(rig.sv));
    EXPECT_TRUE(fs::exists(DataFileName));
    ASSERT_EQ(rig.messages.boxes.size(), 1u);
    EXPECT_EQ(rig.messages.boxes[0].kind, "warning");
    // rfind at position 0 checks that the warning begins with this sentence, whatever detail
    // follows it.
    EXPECT_EQ(rig.messages.boxes[0].text.rfind("The event markers could not be written.", 0), 0u);
}

TEST_F(FinometerConverter, ASourceOnAReadOnlyVolume)
{
    fs::create_directory(dir.path() / "cd");
    Place("cd/rec.OUT", BlankFile(40, 5));
    // Writes under the cd folder count as read-only, so both outputs go to ResultsDir under the
    // source's base name.
    rig.redirect.readOnlyRoots = {(dir.path() / "cd").string()};
    rig.dialog.Continue([](auto& c) { Columns(c, 2, 3, 4, 0, 5); });
    ASSERT_FALSE(ConvertFinometerDataFile(rig.sv));
    EXPECT_EQ(DataFileName, ResultsDir + "/rec.VOR");
    EXPECT_TRUE(fs::exists(ResultsDir + "/rec.ema"));
    EXPECT_FALSE(fs::exists(dir.path() / "cd" / "rec.VOR"));
    // The information box once, just before the conversion pass.
    int shown = 0;
    for (const auto& call : rig.redirect.calls)
        shown += call.showMessage;
    EXPECT_EQ(shown, 1);
}

TEST_F(FinometerConverter, SettingsStoredInTheirSectionAndOrder)
{
    Place("rec.OUT", BlankFile(40, 5));
    rig.dialog.Continue([](auto& c) { Columns(c, 2, 3, 4, 0, 5), c.Gain = 2.5; });
    ASSERT_FALSE(ConvertFinometerDataFile(rig.sv));
    const auto key = [](const char* k) { return MemorySettings::Key("Finometer Format", k); };
    // Ten values are written on a converted pass, all under the "Finometer Format" section. Gain
    // is stored as "2.5" and the unrecorded MBP as "0".
    EXPECT_EQ(rig.settings.writes, 10);
    EXPECT_EQ(rig.settings.values.at(key("offset")), "1");
    EXPECT_EQ(rig.settings.values.at(key("RRI column")), "2");
    EXPECT_EQ(rig.settings.values.at(key("Markers column")), "5");
    EXPECT_EQ(rig.settings.values.at(key("gain")), "2.5");
    EXPECT_EQ(rig.settings.values.at(key("show markers")), "1");
    EXPECT_EQ(rig.settings.values.at(key("MBP")), "0");
}

TEST_F(FinometerConverter, BackLeavesAnExistingVorFileAsItWas)
{
    const std::string old = "1.00 1.00 1.0000 1.0000 1.0000\r\n";
    const std::string vor = dir.write("rec.VOR", old);
    Place("rec.OUT", BlankFile(40));
    // No Continue was scripted, so the dialog answers Back at once and the old VOR is left
    // untouched.
    EXPECT_TRUE(ConvertFinometerDataFile(rig.sv)); // Back at once
    EXPECT_EQ(qen::test::ReadWholeFile(vor), old);
}

TEST_F(FinometerConverter, TheProgressBarReachesItsEnd)
{
    // The line the estimate is taken from is short, the rest long: the
    // estimate of the line count is far too high.
    std::string text = "Time IBI SBP DBP\r\n1 800 120 80\r\n801 800 120 80\r\n1601 800 120 80\r\n";
    for (int i = 0; i < 200; ++i)
        text += std::to_string(100000 + 800 * i) + " 800.000000 120.000000 80.000000\r\n";
    Place("rec.OUT", text);
    rig.dialog.Continue([](auto& c) { Columns(c, 2, 3, 4); });
    ASSERT_FALSE(ConvertFinometerDataFile(rig.sv));
    ASSERT_FALSE(rig.progress.positions.empty());
    EXPECT_EQ(rig.progress.positions.back(), 100);
    // Positions never go down, even though the line-count estimate is wrong.
    EXPECT_TRUE(std::is_sorted(rig.progress.positions.begin(), rig.progress.positions.end()));
}

// The program globals are given marked values first. Each case then checks that ConvertFinometer
// left them alone and reported everything through its result.
TEST_F(FinometerConverter, TheRequestAndTheResultAreTheOnlyWayInAndOut)
{
    // What the program holds stays as it was, whatever the conversion does.
    DataFileName = "/elsewhere/other.VOR";
    FinometerExt = "BSOU";
    FinometerSettings.ColRRI = 7;
    EventMarkers.EventMarkerCount = 3;
    const auto markersIn5 = [](TImportSettings& c) { Columns(c, 2, 3, 4, 0, 5); };
    struct Case {
        const char* name;
        std::string file;
        bool back;
        bool again;
        int markers; // -1: the result leaves the recording's markers alone
        bool markersShownAfter;
    } cases[] = {
        {"converted with markers", BlankFile(40, 10), false, false, 4, true},
        {"back from the dialog", BlankFile(40, 10), true, true, -1, false},
        {"too many markers", BlankFile(300, 2), false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertRig r;
        const std::string source = dir.write("rec.OUT", c.file);
        fs::remove(dir.path() / "rec.VOR");
        fs::remove(dir.path() / "rec.ema");
        if (c.back)
            r.dialog.Back();
        else
            r.dialog.Continue(markersIn5);
        TImportSettings asked;
        asked.ColRRI = 9; // beyond the file: lowered for the dialog
        // The caption uses the extension passed here ("OUT"), not the global one.
        const ConvertResult result = ConvertFinometer({source, asked}, "OUT", r.sv);

        EXPECT_EQ(result.again, c.again);
        ASSERT_EQ(r.dialog.shown.size(), 1u);
        EXPECT_EQ(r.dialog.shown[0].caption, "Finometer\u2122 OUT file - rec.OUT");
        EXPECT_EQ(r.dialog.shown[0].columns.ColRRI, 5);
        EXPECT_EQ(result.settings.Offset, 1); // as the file proposed it
        // On Back the result keeps the column as the dialog showed it, lowered from 9 to 5. On
        // Continue it is the scripted 2.
        EXPECT_EQ(result.settings.ColRRI, c.back ? 5 : 2);
        EXPECT_EQ(result.settings.ShowMarkers, c.markersShownAfter);
        // An output name is given only when the pass converted.
        EXPECT_EQ(result.facts.outputName,
                  c.again ? std::string() : (dir.path() / "rec.VOR").string());
        if (c.markers < 0) {
            EXPECT_FALSE(result.eventMarkers.has_value());
        } else {
            ASSERT_TRUE(result.eventMarkers.has_value());
            ASSERT_EQ(int(result.eventMarkers->size()), c.markers);
            if (c.markers > 0) {
                EXPECT_EQ(result.eventMarkers->front().text, "M1");
                // "M1" is on row 1, which ends after two beats of 800 ms, at 1600 ms.
                EXPECT_DOUBLE_EQ(result.eventMarkers->front().timeMs, 1600);
            }
        }

        EXPECT_EQ(DataFileName, "/elsewhere/other.VOR");
        EXPECT_EQ(FinometerSettings.ColRRI, 7);
        EXPECT_EQ(EventMarkers.EventMarkerCount, 3);
    }
}
