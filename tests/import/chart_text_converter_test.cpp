// ctest-labels: convert convert-chart-text data-fixes noqt
// The PowerLab Chart text and text DAT converters: recognition, separators,
// the dialog cycle and the conversion pass, with the worked examples.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "import/ChartConvert.h"
#include "import/ConvertDoubles.h"
#include "import/Separators.h"
#include "import/TextConvert.h"
#include "import/TextLines.h"
#include "state/DataFileConverters.h"
#include "support/ConverterFiles.h"
#include "support/TestEnv.h"

using namespace qen;
using namespace qen::convert;
using qen::convert::doubles::ConvertRig;
using qen::convert::doubles::MemorySettings;
using qen::test::TextLinesOf;

namespace fs = std::filesystem;

namespace
{

// A Chart export: six head lines, then samples every step seconds with the
// time and the RRI, SBP and DBP channels. rri[i] is the RRI text of sample
// i; samples beyond it have an empty RRI field.
std::string ChartFile(const std::vector<std::string>& rri, int samples = 40,
                      const std::string& step = "0.001")
{
    std::string t = "Interval=\t" + step +
                    " s\r\n"
                    "ExcelDateTime=\t3.9e4\t12.03.2005 10:00\r\n"
                    "TimeFormat=\tStartOfBlock\r\n"
                    "DateFormat=\t\r\n"
                    "ChannelTitle=\tRRI\tSBP\tDBP\r\n"
                    "Range=\t10 V\t200 mmHg\t200 mmHg\r\n";
    // The dereference needs a numeric step text; every caller passes one, such as "0.001" or
    // "1e300", and the second makes every time after the first huge.
    const double dt = *TryParseNumber(step);
    // Each sample line carries the time i·step, the RRI text when i is below rri.size() and an
    // empty field otherwise, then the constant pressures 120 and 80; the worked example's 812 ms
    // beat is 0.812 s times a gain of 1000.
    for (int i = 0; i < samples; ++i)
        t += FormatGeneral(i * dt) + "\t" + (size_t(i) < rri.size() ? rri[size_t(i)] : "") +
             "\t120\t80\r\n";
    return t;
}

// Rows every 0.1 s from 0: the time, then what row i holds.
std::string ChartRows(int rows, const std::function<std::string(int)>& row)
{
    // Rows end in a bare "\n" and have no head, because they go straight to the conversion pass;
    // ChartRows(16, …) gives times 0 to 1.5 s.
    std::string t;
    for (int i = 0; i < rows; ++i)
        t += FormatGeneral(i * 0.1) + "\t" + row(i) + "\n";
    return t;
}

// Column indices count from 0, so column 0 is the time; a "Column 12" appears as 11 and the stored
// "RRI column" for this setting is "1". The gain of 1000 turns the seconds of the RRI column into
// milliseconds.
void ChartColumns(TImportSettings& c)
{
    c.ColRRI = 1;
    c.ColSBP = 2;
    c.ColDBP = 3;
    c.Gain = 1000;
    // With 0 the RRI column is read as intervals; the cases set 1 for heart rates, which the gain
    // does not touch, and the text cases set 2 for running times.
    c.EcgFormat = 0;
}

// A text DAT file: a head line, then rows; padded to at least 33 lines with
// rows that hold no number.
std::string TextFile(const std::vector<std::string>& rows, int headLines = 1)
{
    // A file of 32 lines is refused as too short and one of 33 reaches the dialog, so the "end"
    // rows pad to that bound without adding anything the pass turns into a beat.
    std::string t;
    for (int i = 0; i < headLines; ++i)
        t += "Recording of " + std::to_string(i) + "\r\n";
    for (const auto& r : rows)
        t += r + "\r\n";
    for (int n = headLines + int(rows.size()); n < 33; ++n)
        t += "end\r\n";
    return t;
}

// With MBP at 32 the worked examples expect the MBP calculated as (SBP + 2·DBP) / 3, e.g. (120 +
// 160) / 3 = 93.3333; a real column reads it instead. The gain is 1 because text values are
// already milliseconds, and the offset of 1 skips the one head line TextFile writes by default.
void TextColumns(TImportSettings& c, int rri = 0, int sbp = 1, int mbp = 32, int dbp = 2)
{
    c.ColRRI = uint8_t(rri);
    c.ColSBP = uint8_t(sbp);
    c.ColMBP = uint8_t(mbp);
    c.ColDBP = uint8_t(dbp);
    c.Gain = 1;
    c.EcgFormat = 0;
    c.Offset = 1;
}

// Each test starts and ends with the globals reset, so settings one test changes, such as
// ChartSettings or DataFileName, cannot reach the next. The rig's fakes record the dialogs,
// messages, settings writes, progress and redirect calls the converters make.
class Converters : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ResetGlobals();
        // The results directory lives inside the test's temporary directory, so nothing is written
        // outside it.
        ResultsDir = (dir.path() / "results").string();
        fs::create_directory(ResultsDir);
    }
    void TearDown() override { ResetGlobals(); }

    // The converters read the source from DataFileName, and a successful conversion leaves it
    // naming the new VOR file next to the source.
    std::string Place(const std::string& name, const std::string& content)
    {
        DataFileName = dir.write(name, content);
        return DataFileName;
    }

    qen::test::TempDir dir;
    // The dialog answers each show with the next queued Continue edit and, once those run out,
    // with Back, which makes the converter return true.
    ConvertRig rig;
};

} // namespace

// ---- PowerLab Chart ---------------------------------------------------------------

TEST_F(Converters, ChartWorkedExample)
{
    // Samples 0 to 4 hold 0.812 s and 5 to 7 hold 0.790 s, at 1 ms each; with the gain of 1000
    // they give beats of 812 and 790 ms, whose running times are 812 and 812 + 790 = 1602.
    const std::string source =
        Place("run.txt",
              ChartFile({"0.812", "0.812", "0.812", "0.812", "0.812", "0.790", "0.790", "0.790"}));
    // The dialog shows the proposed offset of 6 instead, and that 6 is what gets stored.
    ChartSettings.Offset = 3; // replaced by the proposal
    ChartSettings.Gain = 1000;
    rig.dialog.Continue(ChartColumns);
    ConvertFacts facts;
    // False means the conversion ran and wrote the VOR file; true means the user went back or the
    // file was refused.
    ASSERT_FALSE(ConvertChartDataFile(rig.sv, &facts));
    EXPECT_EQ(DataFileName, (dir.path() / "run.VOR").string());
    EXPECT_EQ(TextLinesOf(qen::test::ReadWholeFile(DataFileName)),
              (std::vector<std::string>{"812.00 812.00 120.0000 93.3333 80.0000",
                                        "1602.00 790.00 120.0000 93.3333 80.0000"}));
    // Only one dialog is shown, because the single Continue passed every check.
    ASSERT_EQ(rig.dialog.shown.size(), 1u);
    const ColumnDialogSetup& st = rig.dialog.shown[0];
    EXPECT_EQ(st.caption, "PowerLab\u2122 Chart file - run.txt");
    EXPECT_EQ(st.columns.Offset, 6);
    EXPECT_EQ(st.offsetMax, 1000);
    EXPECT_DOUBLE_EQ(st.gainMin, 0.1);
    EXPECT_DOUBLE_EQ(st.gainMax, 100000);
    EXPECT_EQ(st.gainDecimals, 0);
    // The preview holds 31 lines of the file, and its first line has its blanks removed: "0.001 s"
    // shows as "0.001s".
    ASSERT_EQ(st.previewLines.size(), 31u);
    EXPECT_EQ(st.previewLines[0], "Interval=\t0.001s"); // line 1 loses its blanks
    EXPECT_EQ(st.previewLines[1], "ExcelDateTime=\t3.9e4\t12.03.2005 10:00");

    // Chart writes six settings, and neither an MBP column nor an MBP key is among them.
    const auto key = [](const char* k) { return MemorySettings::Key("Chart Format", k); };
    EXPECT_EQ(rig.settings.writes, 6);
    EXPECT_EQ(rig.settings.values.at(key("offset")), "6");
    EXPECT_EQ(rig.settings.values.at(key("RRI column")), "1");
    EXPECT_EQ(rig.settings.values.at(key("gain")), "1000");
    EXPECT_FALSE(rig.settings.values.count(key("MBP column")));
    EXPECT_FALSE(rig.settings.values.count(key("MBP")));
    EXPECT_EQ(rig.progress.positions.back(), 100);
    EXPECT_TRUE(rig.messages.boxes.empty());
}

// Recognition needs a step that is regular once rounded to 0.1 ms, TABs between fields, a number
// within the first lines and a finite step. An 0.02-ms deviation passes; a 0.5-ms one does not.
TEST(ChartRecognition, HeadAndTimeStep)
{
    const std::vector<std::string> regular(40, "0.8");
    // The replacement starts after the "\r\n" and covers the five characters of "0.003", the time
    // of sample 3.
    std::string irregular = ChartFile(regular);
    // Sample 3 (line 10) at 0.0025 after 0.002.
    irregular.replace(irregular.find("\r\n0.003\t") + 2, 5, "0.0025");
    std::string rounded = ChartFile(regular);
    rounded.replace(rounded.find("\r\n0.003\t") + 2, 5, "0.00302");
    // Only times at a line's start are changed, where "\r\n0" is followed by a point; the RRI
    // fields after a TAB and the time "0" of sample 0 stay as they are.
    std::string commas = ChartFile(regular);
    for (size_t p = commas.find("\r\n0"); p != std::string::npos; p = commas.find("\r\n0", p + 1))
        if (commas[p + 3] == '.')
            commas[p + 3] = ',';
    std::string noTabs = ChartFile(regular);
    for (char& c : noTabs)
        if (c == '\t')
            c = ' ';
    std::string late = "x\r\n";
    for (int i = 0; i < 29; ++i)
        late += "head\r\n";
    for (int i = 0; i < 5; ++i)
        late += std::to_string(i) + "\t1\r\n";

    struct Case {
        const char* name;
        std::string text;
        bool ok;
        int firstDataLine;
    } cases[] = {
        {"regular samples", ChartFile(regular), true, 7},
        {"one irregular step", irregular, false, 0},
        {"a deviation rounded away at 0.1 ms", rounded, true, 7},
        {"decimal commas in the times", commas, true, 7},
        {"no TABs", noTabs, false, 0},
        {"no number in lines 2 to 29", late, false, 0},
        {"huge times are no step", ChartFile(regular, 40, "1e300"), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = RecogniseChart(ChartHead(c.text));
        EXPECT_EQ(r.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(r.firstDataLine, c.firstDataLine);
        }
    }
}

// Both files are stopped before any dialog. An irregular step gets the "not of the format" window
// with its example file, and 30 lines get the too-short box, which names 31 as the least count of
// lines.
TEST_F(Converters, ChartFilesRefusedBeforeTheDialog)
{
    std::string irregular = ChartFile(std::vector<std::string>(40, "0.8"));
    irregular.replace(irregular.find("\r\n0.003\t") + 2, 5, "0.0025");
    std::string thirty;
    for (int i = 0; i < 30; ++i)
        thirty += std::to_string(i) + "\t1\r\n";
    struct Case {
        const char* name;
        std::string text;
        std::string error; // empty: the "not of the format" window
    } cases[] = {
        {"an irregular step", irregular, ""},
        {"30 lines", thirty, TooShortText(30, 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig per case keeps each case's messages and dialog records apart, while Place
        // overwrites the same file each time.
        ConvertRig r;
        Place("refused.txt", c.text);
        EXPECT_TRUE(ConvertChartDataFile(r.sv));
        EXPECT_TRUE(r.dialog.shown.empty());
        if (c.error.empty()) {
            ASSERT_EQ(r.messages.notOfFormat.size(), 1u);
            EXPECT_EQ(r.messages.notOfFormat[0].formatName, "a PowerLab\u2122 Chart TXT format");
            EXPECT_EQ(r.messages.notOfFormat[0].examples,
                      (std::array<std::string, 4>{"", "TAL-PowerLab_example.TXT", "", ""}));
        } else {
            ASSERT_EQ(r.messages.boxes.size(), 1u);
            EXPECT_EQ(r.messages.boxes[0].text, c.error);
        }
    }
}

// Each body goes straight to the conversion pass with the given columns, and the VOR rows it
// writes are compared line by line.
TEST_F(Converters, ChartBeatsAsThePassWritesThem)
{
    struct Case {
        const char* name;
        std::string body; // rows after the offset: time, RRI, SBP, DBP
        std::function<void(TImportSettings&)> columns;
        std::vector<std::string> vor;
    } cases[] = {
        {"a run too short for a second beat is one beat",
         "0\t0.8\t120\t80\n0.25\t0.8\t120\t80\n0.5\t0.8\t120\t80\n0.75\t0.9\t120\t80\n",
         ChartColumns,
         {"800.00 800.00 120.0000 93.3333 80.0000", "1700.00 900.00 120.0000 93.3333 80.0000"}},
        {"a run that fills the file: its one change of the pressures proves no beat where "
         "no beat's start is known, nor places its values",
         ChartRows(16, [](int i) { return i < 8 ? "0.8\t120\t80" : "0.8\t126\t82"; }),
         ChartColumns,
         {"800.00 800.00 0.0000 0.0000 0.0000"}},
        {"a run of two intervals after a change of the RR text is two beats, each with its "
         "own pressures",
         ChartRows(24,
                   [](int i) {
                       // Three runs of eight rows at 0.1 s: 0.7 s from 0 to 0.7 s, then 0.8 s with
                       // 120/80 until 1.5 s, then 0.8 s with 126/82 until 2.3 s, giving beats at
                       // running times 700, 1500 and 2300.
                       return i < 8 ? "0.7\t118\t78" : i < 16 ? "0.8\t120\t80" : "0.8\t126\t82";
                   }),
         ChartColumns,
         {"700.00 700.00 118.0000 91.3333 78.0000", "1500.00 800.00 120.0000 93.3333 80.0000",
          "2300.00 800.00 126.0000 96.6667 82.0000"}},
        {"an interval shorter than a sample does not recur",
         "0\t0.8\t120\t80\n1\t0.8\t120\t80\n2\t0.8\t120\t80\n",
         ChartColumns,
         {"800.00 800.00 120.0000 93.3333 80.0000"}},
        {"a made-up interval does not recur",
         "0\t-0.5\t120\t80\n0.001\t-0.5\t120\t80\n0.002\t-0.5\t120\t80\n",
         ChartColumns,
         {"1.00 1.00 120.0000 93.3333 80.0000"}},
        {"an empty SBP cell at a beat's start is a missing sample: the beat and its run go on",
         "0\t0.8\t120\t80\n0.25\t0.9\t\t80\n0.5\t0.9\t121\t80\n0.75\t0.9\t121\t80\n"
         "1\t0.7\t122\t81\n",
         ChartColumns,
         {"800.00 800.00 120.0000 93.3333 80.0000", "1700.00 900.00 121.0000 93.6667 80.0000",
          "2400.00 700.00 122.0000 94.6667 81.0000"}},
        {"a text in the SBP cell is a missing sample too, not a row to drop",
         "0\t0.8\t120\t80\n0.25\t0.9\tx\t80\n0.5\t0.9\t121\t80\n0.75\t0.9\t121\t80\n"
         "1\t0.7\t122\t81\n",
         ChartColumns,
         {"800.00 800.00 120.0000 93.3333 80.0000", "1700.00 900.00 121.0000 93.6667 80.0000",
          "2400.00 700.00 122.0000 94.6667 81.0000"}},
        {"heart rate ignores the gain",
         "0\t75\t120\t80\n",
         [](auto& c) { ChartColumns(c), c.EcgFormat = 1; },
         {"800.00 800.00 120.0000 93.3333 80.0000"}},
        {"a negative interval becomes 1",
         "0\t-0.5\t120\t80\n",
         ChartColumns,
         {"1.00 1.00 120.0000 93.3333 80.0000"}},
        {"no 3000 ms limit",
         "0\t3.5\t120\t80\n",
         ChartColumns,
         {"3500.00 3500.00 120.0000 93.3333 80.0000"}},
        {"heart rate 0 and intervals beyond 32 bits are no beats",
         "0\t0\t120\t80\n1\t75\t120\t80\n2\t1e-9\t120\t80\n",
         [](auto& c) { ChartColumns(c), c.EcgFormat = 1; },
         {"800.00 800.00 120.0000 93.3333 80.0000"}},
        {"decimal commas",
         "0\t0,8\t120,5\t80,25\n",
         ChartColumns,
         {"800.00 800.00 120.5000 93.6667 80.2500"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TImportSettings s;
        c.columns(s);
        const auto conv = ConvertChartText(c.body, 4, s, 1);
        EXPECT_EQ(TextLinesOf(conv.vor), c.vor);
    }
    TImportSettings hr;
    ChartColumns(hr);
    hr.EcgFormat = 1;
    hr.Offset = 2;
    const auto conv = ConvertChartText("h\nh\n0\t0\t1\t1\n1\t1e-9\t1\t1\n", 4, hr, 1);
    EXPECT_EQ(conv.skipped.count, 2);
    EXPECT_EQ(conv.skipped.firstLine, 3);
}

// In each case the queued edits answer the dialog in turn, and then Back ends it. Each box whose
// kind is not "info" must come with one beep, and a refused case leaves no VOR file and writes no
// setting.
TEST_F(Converters, ChartDialogCycle)
{
    using Edit = std::function<void(TImportSettings&)>;
    const std::vector<std::string> rri = {"0.8", "0.8", "0.9", "0.9", "0.7"};
    struct Case {
        const char* name;
        std::vector<Edit> continues; // then Back
        bool again;
        std::vector<std::string> boxes;
        int storedRRI; // -1: nothing stored
    } cases[] = {
        {"RRI column 12 of a 4-column file becomes the last column",
         {[](auto& c) { ChartColumns(c), c.ColRRI = 11, c.ColDBP = 2; }},
         false,
         // Its "80" is an interval of 80 s shown for 0.04 s: a beat the
         // file's start and end cut, none wholly inside it, so nothing is
         // told.
         {},
         3},
        {"SBP beyond the file's columns",
         {[](auto& c) { ChartColumns(c), c.ColSBP = 9; }},
         true,
         {ChartNotCompatibleText},
         -1},
        {"one column for two values is allowed",
         {[](auto& c) { ChartColumns(c), c.ColDBP = 2; }},
         false,
         {},
         1},
        {"gain below 0.1, then corrected",
         {[](auto& c) { ChartColumns(c), c.Gain = 0.05; }, ChartColumns},
         false,
         {InvalidGainText(0.1, 100000)},
         1},
        {"heart rates need no gain",
         {[](auto& c) { ChartColumns(c), c.Gain = 0, c.EcgFormat = 1; }},
         false,
         {},
         1},
        {"an offset beyond the file",
         {[](auto& c) { ChartColumns(c), c.Offset = 900; }},
         true,
         {ChartNotCompatibleText},
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGlobals();
        ConvertRig r;
        Place("cycle.txt", ChartFile(rri));
        // Removing any VOR left by an earlier case makes the existence checks speak only of this
        // case.
        fs::remove(dir.path() / "cycle.VOR");
        for (const auto& e : c.continues)
            r.dialog.Continue(e);
        EXPECT_EQ(ConvertChartDataFile(r.sv), c.again);
        std::vector<std::string> boxes;
        int errors = 0;
        for (const auto& b : r.messages.boxes) {
            boxes.push_back(b.text);
            errors += b.kind != "info";
        }
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(r.messages.beeps, errors);
        // A negative storedRRI means the converter returned to the dialog without converting.
        if (c.storedRRI < 0) {
            EXPECT_FALSE(fs::exists(dir.path() / "cycle.VOR"));
            EXPECT_EQ(r.settings.writes, 0);
        } else {
            EXPECT_TRUE(fs::exists(dir.path() / "cycle.VOR"));
            EXPECT_EQ(r.settings.values.at(MemorySettings::Key("Chart Format", "RRI column")),
                      std::to_string(c.storedRRI));
        }
    }
    // The RRI column limited to the file's last column reappears so.
    ResetGlobals();
    // SBP 9 is refused, so the dialog is shown a second time, and its setup holds the RRI column
    // already limited from 11 to the file's last column, 3.
    ConvertRig r;
    Place("cycle.txt", ChartFile(rri));
    r.dialog.Continue([](auto& c) { ChartColumns(c), c.ColRRI = 11, c.ColSBP = 9; });
    EXPECT_TRUE(ConvertChartDataFile(r.sv));
    ASSERT_EQ(r.dialog.shown.size(), 2u);
    EXPECT_EQ(r.dialog.shown[1].columns.ColRRI, 3);
}

// Each gain shows with as many decimals as it needs: 0.125 with 3, and 1/3, which has no finite
// decimal form, with 6.
TEST_F(Converters, ChartGainIsShownWithItsDecimals)
{
    struct Case {
        double gain;
        int decimals;
    } cases[] = {{1000, 0}, {0.5, 1}, {0.125, 3}, {2.25, 2}, {1.0 / 3, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gain);
        EXPECT_EQ(GainDecimals(c.gain), c.decimals);
    }
    // No Continue is queued, so the only dialog answers Back, and its setup must still carry the 3
    // decimals of ChartSettings.Gain.
    Place("gain.txt", ChartFile({"0.8"}));
    ChartSettings.Gain = 0.125;
    EXPECT_TRUE(ConvertChartDataFile(rig.sv)); // Back
    ASSERT_EQ(rig.dialog.shown.size(), 1u);
    EXPECT_EQ(rig.dialog.shown[0].gainDecimals, 3);
}

// Going back from the dialog leaves the existing VOR untouched, and at most one redirect call
// occurs, none of which shows a message.
TEST_F(Converters, ChartBackLeavesAnExistingVorFileAsItWas)
{
    const std::string vor = dir.write("rec.VOR", "old\r\n");
    Place("rec.txt", ChartFile({"0.8"}));
    EXPECT_TRUE(ConvertChartDataFile(rig.sv));
    EXPECT_EQ(qen::test::ReadWholeFile(vor), "old\r\n");
    EXPECT_TRUE(rig.redirect.calls.size() <= 1u);
    for (const auto& call : rig.redirect.calls)
        EXPECT_FALSE(call.showMessage); // no CD-ROM box before the conversion pass
}

// ---- Text DAT ----------------------------------------------------------------------

TEST(TextSeparators, KindOfTheFirstDataLine)
{
    // As the cases show, kind 1 is commas, 2 blanks, 3 TABs, 4 semicolons and 0 a line with no
    // separator. A comma between blanks is a decimal comma, and an empty field between two TABs or
    // semicolons is kept as a column.
    struct Case {
        const char* line;
        int kind;
        int columns;
        std::vector<std::string> fields;
    } cases[] = {
        {"812   120.5  80.25", 2, 3, {"812", "120.5", "80.25"}},
        {"812.5, 120.1, 80.2", 1, 3, {"812.5", "120.1", "80.2"}},
        {"812,5 120,1 80,2", 2, 3, {"812.5", "120.1", "80.2"}},
        {"812,5;120,1;80,2", 4, 3, {"812.5", "120.1", "80.2"}},
        {"812,120,80", 1, 3, {"812", "120", "80"}},
        {"812\t120 x\t80", 3, 3, {"812", "120", "80"}},
        {"812\t\t120\t80", 3, 4, {"812", "", "120", "80"}}, // an empty field between TABs
        {"812;;120;80", 4, 4, {"812", "", "120", "80"}},
        {"-5 1.2E3 812ms", 2, 3, {"5", "1.23", "812"}},
        {"812", 0, 0, {}},
        {"", 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The kind is taken from the line with its runs of blanks and TABs collapsed, while the
        // layout and the split use the line as it stands.
        EXPECT_EQ(SeparatorKind(CollapseBlanksAndTabs(c.line)), c.kind);
        const auto layout = TextLayoutOf(c.line, 0);
        ASSERT_EQ(layout.has_value(), c.kind != 0);
        if (!layout)
            continue;
        EXPECT_EQ(layout->separator, SeparatorChar(c.kind));
        EXPECT_EQ(layout->columnCount, c.columns);
        EXPECT_EQ(SplitTextLine(c.line, *layout), c.fields);
    }
}

// Text rows give whole milliseconds. RR values are truncated, 812.7 to 812, and the running time
// sums them; heart rates turn 75 into 800 and 70 into 857. Running times give their differences,
// 1812.9 − 1000 to 812, and the first time gives no beat.
TEST(TextConversionPass, WorkedExamples)
{
    const TextLayout blanks{' ', 4};
    struct Case {
        const char* name;
        std::string body;
        std::function<void(TImportSettings&)> columns;
        std::vector<std::string> vor;
    } cases[] = {
        {"RR intervals truncated, the running time sums them",
         "812.7 120 80\n790.2 120 80\n",
         [](auto& c) { TextColumns(c), c.Offset = 0; },
         {"812 812 120.0000 93.3333 80.0000", "1602 790 120.0000 93.3333 80.0000"}},
        {"RR above 3000 ms is written as 3000",
         "3500 120 80\n",
         [](auto& c) { TextColumns(c), c.Offset = 0; },
         {"3000 3000 120.0000 93.3333 80.0000"}},
        {"heart rates",
         "75 120 80\n70 120 80\n3500 120 80\n15 120 80\n",
         [](auto& c) { TextColumns(c), c.Offset = 0, c.EcgFormat = 1; },
         {"800 800 120.0000 93.3333 80.0000", "1657 857 120.0000 93.3333 80.0000",
          "1677 20 120.0000 93.3333 80.0000", "5677 4000 120.0000 93.3333 80.0000"}},
        {"running times",
         "1000 120 80\n1812.9 120 80\n2602.4 120 80\n",
         [](auto& c) { TextColumns(c), c.Offset = 0, c.EcgFormat = 2; },
         {"812 812 120.0000 93.3333 80.0000", "1601 789 120.0000 93.3333 80.0000"}},
        {"MBP calculated",
         "812 120.5 80.25\n",
         [](auto& c) { TextColumns(c), c.Offset = 0; },
         {"812 812 120.5000 93.6667 80.2500"}},
        {"MBP recorded, missing in a row: the beat stays",
         "812 120 95 80\n790 120 x 80\n",
         [](auto& c) { TextColumns(c, 0, 1, 2, 3), c.Offset = 0; },
         {"812 812 120.0000 95.0000 80.0000", "1602 790 120.0000 0.0000 80.0000"}},
        {"a missing pressure keeps its beat",
         "812 120 80\n790 x 80\n800 120 80\n",
         [](auto& c) { TextColumns(c), c.Offset = 0; },
         {"812 812 120.0000 93.3333 80.0000", "1602 790 0.0000 0.0000 80.0000",
          "2402 800 120.0000 93.3333 80.0000"}},
        {"a head line after the offset is skipped",
         "RRI SBP DBP\n812 120 80\n",
         [](auto& c) { TextColumns(c), c.Offset = 0; },
         {"812 812 120.0000 93.3333 80.0000"}},
        {"heart rate 0 and steps back beyond 32 bits are no beats",
         "0 120 80\n75 120 80\n0.0000001 120 80\n",
         [](auto& c) { TextColumns(c), c.Offset = 0, c.EcgFormat = 1; },
         {"800 800 120.0000 93.3333 80.0000"}},
        {"a running time far back is no beat; the next counts from it",
         "5000000000000 120 80\n1000 120 80\n1800 120 80\n",
         [](auto& c) { TextColumns(c), c.Offset = 0, c.EcgFormat = 2; },
         {"800 800 120.0000 93.3333 80.0000"}},
    };
    // The layout is blanks with four columns for every case, and Offset is set to 0, so the first
    // body line is already data.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TImportSettings s;
        c.columns(s);
        const auto conv = ConvertTextText(c.body, blanks, s, 1);
        EXPECT_EQ(TextLinesOf(conv.vor), c.vor);
    }
    TImportSettings hr;
    TextColumns(hr);
    hr.Offset = 0;
    hr.EcgFormat = 1;
    const auto conv = ConvertTextText("75 1 1\n0 1 1\n0.0000001 1 1\n", blanks, hr, 1);
    EXPECT_EQ(conv.skipped.count, 2);
    EXPECT_EQ(conv.skipped.firstLine, 2);
}

// Forty semicolon rows with decimal commas follow two head lines, so the offset is 2. RRI column
// 12 of a 3-column file falls back to column 3, so the DBP 80.25 is read as the interval and
// truncated to 80.
TEST_F(Converters, TextFileThroughTheFrame)
{
    std::vector<std::string> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back(std::to_string(800 + i) + ";120,5;80,25");
    const std::string source = Place("rec.dat", TextFile(rows, 2));
    // The stored setting and the dialog edit both ask for column 12, so the preset cannot hide the
    // fallback to column 3.
    TextSettings.ColRRI = 11; // "Column 12"
    rig.dialog.Continue([](auto& c) { TextColumns(c, 11), c.Offset = 2; });
    ConvertFacts facts;
    ASSERT_FALSE(ConvertTextDataFile(rig.sv, &facts));
    const auto vor = TextLinesOf(qen::test::ReadWholeFile(DataFileName));
    ASSERT_EQ(vor.size(), 40u);
    // Column 12 of a 3-column file became column 3: DBP read as RR here.
    EXPECT_EQ(vor[0], "80 80 120.5000 93.6667 80.2500");
    const ColumnDialogSetup& st = rig.dialog.shown.at(0);
    EXPECT_EQ(st.caption, "Text Data File - " + source);
    ASSERT_EQ(st.previewLines.size(), 31u);
    EXPECT_EQ(st.previewLines[2], "800;120,5;80,25");
    EXPECT_EQ(st.offsetMax, 1000);
    const auto key = [](const char* k) { return MemorySettings::Key("Text Format", k); };
    // Text writes seven settings, one more than Chart, and its "MBP column" among them keeps 32.
    EXPECT_EQ(rig.settings.writes, 7);
    EXPECT_EQ(rig.settings.values.at(key("RRI column")), "2");
    EXPECT_EQ(rig.settings.values.at(key("MBP column")), "32");
    EXPECT_FALSE(rig.settings.values.count(key("MBP")));
    EXPECT_EQ(rig.progress.positions.back(), 100);
    // The CD-ROM check with its message at the start and before the pass.
    ASSERT_EQ(rig.redirect.calls.size(), 2u);
    EXPECT_TRUE(rig.redirect.calls[0].showMessage);
    EXPECT_TRUE(rig.redirect.calls[1].showMessage);
}

// Every refusal shows exactly one box of kind "error" with one beep and returns to the dialog, and
// a VOR file exists exactly when the converter does not ask again.
TEST_F(Converters, TextDialogCycle)
{
    using Edit = std::function<void(TImportSettings&)>;
    std::vector<std::string> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back("812 120 80");
    std::vector<std::string> single;
    for (int i = 0; i < 40; ++i)
        single.push_back("812");
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<Edit> continues; // then Back
        bool again;
        int boxes;
    } cases[] = {
        {"converted", rows, {[](auto& c) { TextColumns(c); }}, false, 0},
        {"one value a line: no separator", single, {[](auto& c) { TextColumns(c); }}, true, 1},
        {"SBP beyond the file", rows, {[](auto& c) { TextColumns(c, 0, 7); }}, true, 1},
        {"recorded MBP beyond the file", rows, {[](auto& c) { TextColumns(c, 0, 1, 5); }}, true, 1},
        {"gain out of range, then corrected",
         rows,
         {[](auto& c) { TextColumns(c), c.Gain = 0; }, [](auto& c) { TextColumns(c); }},
         false,
         1},
        {"offset beyond the file",
         rows,
         {[](auto& c) { TextColumns(c), c.Offset = 500; }},
         true,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGlobals();
        ConvertRig r;
        Place("cycle.dat", TextFile(c.rows));
        fs::remove(dir.path() / "cycle.VOR");
        for (const auto& e : c.continues)
            r.dialog.Continue(e);
        EXPECT_EQ(ConvertTextDataFile(r.sv), c.again);
        EXPECT_EQ(int(r.messages.boxes.size()), c.boxes);
        EXPECT_EQ(r.messages.beeps, c.boxes);
        for (const auto& b : r.messages.boxes)
            EXPECT_EQ(b.kind, "error");
        EXPECT_EQ(fs::exists(dir.path() / "cycle.VOR"), !c.again);
    }
}

// Thirty-two lines get the too-short box and no dialog; 33 lines reach the dialog; the placeholder
// file gets the "not of the format" window marked as a placeholder, with its example names.
TEST_F(Converters, TextFilesRefusedBeforeTheDialog)
{
    {
        SCOPED_TRACE("32 lines: too short");
        std::string t;
        for (int i = 0; i < 32; ++i)
            t += "812 120 80\r\n";
        Place("short.dat", t);
        EXPECT_TRUE(ConvertTextDataFile(rig.sv));
        EXPECT_TRUE(rig.dialog.shown.empty());
        ASSERT_EQ(rig.messages.boxes.size(), 1u);
        EXPECT_EQ(rig.messages.boxes[0].text, TooShortText(32, 33));
        EXPECT_TRUE(rig.messages.notOfFormat.empty());
    }
    {
        SCOPED_TRACE("33 lines reach the dialog");
        ConvertRig r;
        std::string t;
        for (int i = 0; i < 33; ++i)
            t += "812 120 80\r\n";
        Place("enough.dat", t);
        EXPECT_TRUE(ConvertTextDataFile(r.sv));
        EXPECT_EQ(r.dialog.shown.size(), 1u);
        EXPECT_TRUE(r.messages.boxes.empty());
    }
    {
        SCOPED_TRACE("an example placeholder");
        ConvertRig r;
        Place("QEN-TEXT_exampleNOTE.DAT", "Not included.\r\n");
        EXPECT_TRUE(ConvertTextDataFile(r.sv));
        ASSERT_EQ(r.messages.notOfFormat.size(), 1u);
        EXPECT_TRUE(r.messages.notOfFormat[0].isPlaceholder);
        EXPECT_EQ(r.messages.notOfFormat[0].formatName, "a TEXT format");
        EXPECT_EQ(r.messages.notOfFormat[0].examples,
                  (std::array<std::string, 4>{"QEN-TEXT_example.DAT", "", "QZ QEN-TEXT_example.TXT",
                                              ""}));
    }
}

// Going back from the dialog leaves the existing VOR file as it was.
TEST_F(Converters, TextBackLeavesAnExistingVorFileAsItWas)
{
    const std::string vor = dir.write("rec.VOR", "old\r\n");
    Place("rec.dat", TextFile({"812 120 80"}));
    EXPECT_TRUE(ConvertTextDataFile(rig.sv));
    EXPECT_EQ(qen::test::ReadWholeFile(vor), "old\r\n");
}
