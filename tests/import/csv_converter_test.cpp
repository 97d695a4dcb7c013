// ctest-labels: convert noqt
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/NumText.h"
#include "import/ConvertDoubles.h"
#include "import/CsvConvert.h"
#include "import/TextLines.h"
#include "state/DataFileConverters.h"
#include "support/ConverterFiles.h"
#include "support/GlobalsTest.h"
#include "support/GoldenFile.h"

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

// Columns of the Nexfin fixtures: time, SBP, DBP, MBP, heart rate, interval.
void NexfinColumns(TImportSettings& c)
{
    // Columns count from 1, so ColRRI 6 is the interval column named above, and MBP is read from
    // column 4 rather than computed.
    c.Offset = 0;
    c.ColRRI = 6;
    c.ColSBP = 2;
    c.ColDBP = 3;
    c.ColMBP = 4;
    c.MBPRecorded = true;
    c.Gain = 1;
    c.EcgFormat = 0;
}

// A small MS-Excel file of n beats with RR intervals rr (ms).
std::string SmallExcel(int n, double rr = 812)
{
    // One header line and then n rows, so the file has n + 1 lines. For example, SmallExcel(28)
    // gives the 29 lines the short-file check expects.
    std::string t = "RRI;SBP;DBP\r\n";
    for (int i = 0; i < n; ++i)
        t += FormatFixed(rr, 1) + ";120;80\r\n";
    return t;
}

void ExcelColumns(TImportSettings& c)
{
    // Columns 1 to 3 match SmallExcel's RRI;SBP;DBP. With MBPRecorded false, MBP is computed, and
    // ColMBP is left as the dialog had it.
    c.Offset = 0;
    c.ColRRI = 1;
    c.ColSBP = 2;
    c.ColDBP = 3;
    c.MBPRecorded = false;
    c.Gain = 1;
    c.EcgFormat = 0;
}

class CsvConverter : public test::GlobalsTest
{
  protected:
    void SetUp() override
    {
        // The results folder is created before each test so a converter sending its output there
        // has a folder to write into.
        GlobalsTest::SetUp();
        ResultsDir = (dir.path() / "results").string();
        fs::create_directory(ResultsDir);
    }

    std::string Place(const std::string& name, const std::string& content)
    {
        // The file is written into the temporary folder and becomes DataFileName, the global the
        // converters read. After a successful conversion, the converters replace it with the
        // output path.
        DataFileName = dir.write(name, content);
        return DataFileName;
    }

    qen::test::TempDir dir;
    // rig bundles the fakes the converters use through rig.sv. The dialog plays back the queued
    // Continue edits in order and answers Back once they run out.
    ConvertRig rig;
};

} // namespace

TEST_F(CsvConverter, QuotedNexfinFileConvertsToTheExpectedVor)
{
    const std::string source = Place("nexfin_quoted.csv", ImportFixture("nexfin_quoted.csv"));
    NexfinSettings.ColRRI = 9; // beyond the file's 6 columns: lowered before the dialog
    rig.dialog.Continue(NexfinColumns);

    ConvertFacts facts;
    // A false return means the conversion went through. True means the open dialog is to be shown
    // again. facts receives the counts of lines read and written.
    ASSERT_FALSE(ConvertNexfinDataFile(rig.sv, &facts));
    const std::string vor = (dir.path() / "nexfin_quoted.VOR").string();
    EXPECT_EQ(DataFileName, vor);
    EXPECT_TRUE(MatchesImportGolden(vor, "nexfin_quoted.expected.VOR"));
    EXPECT_EQ(facts.linesWritten, 40);
    // One line read gives no beat, so linesRead is one more than linesWritten.
    EXPECT_EQ(facts.linesRead, 41);

    // What the dialog was given.
    ASSERT_EQ(rig.dialog.shown.size(), 1u);
    const ColumnDialogSetup& st = rig.dialog.shown[0];
    EXPECT_EQ(st.caption, "Nexfin\u2122 Data File - " + source);
    EXPECT_EQ(st.columnCount, 6);
    EXPECT_EQ(st.columns.ColRRI, 6);
    // The preview holds 24 rows with the header in row 0. Column 6's title sits at index 5 of the
    // zero-based row.
    ASSERT_EQ(st.preview.size(), 24u);
    EXPECT_EQ(st.preview[0][5], "Interbeat Interval (ms)");
    EXPECT_EQ(st.preview[1][0], "12:00:00");
    // These gain limits are the same ones InvalidGainText reports when the gain is out of range.
    EXPECT_DOUBLE_EQ(st.gainMin, 0.01);
    EXPECT_DOUBLE_EQ(st.gainMax, 100000);
    EXPECT_FALSE(st.markerControls);

    // Settings kept in memory and stored in their section.
    EXPECT_EQ(NexfinSettings.ColRRI, 6);
    EXPECT_TRUE(NexfinSettings.MBPRecorded);
    const auto key = [](const char* k) { return MemorySettings::Key("Nexfin Format", k); };
    EXPECT_EQ(rig.settings.values.at(key("RRI column")), "6");
    EXPECT_EQ(rig.settings.values.at(key("SBP column")), "2");
    EXPECT_EQ(rig.settings.values.at(key("MBP column")), "4");
    EXPECT_EQ(rig.settings.values.at(key("DBP column")), "3");
    EXPECT_EQ(rig.settings.values.at(key("offset")), "0");
    EXPECT_EQ(rig.settings.values.at(key("gain")), "1");
    EXPECT_EQ(rig.settings.values.at(key("ECG format")), "0");
    EXPECT_EQ(rig.settings.values.at(key("MBP")), "1");

    // One progress start and one end surround the conversion, with at least one position reported
    // in between.
    EXPECT_EQ(rig.progress.started, 1);
    EXPECT_EQ(rig.progress.ended, 1);
    EXPECT_FALSE(rig.progress.positions.empty());
    EXPECT_TRUE(rig.messages.boxes.empty());
}

TEST_F(CsvConverter, UnquotedFileIsRefusedAsNexfinAndConvertsAsExcel)
{
    Place("nexfin_unquoted.csv", ImportFixture("nexfin_unquoted.csv"));
    const std::string source = DataFileName;
    rig.dialog.Continue(NexfinColumns);
    // The unquoted file fails the Nexfin check before any dialog appears. The refusal names the
    // format and the example files, leaves unused example slots empty, writes no output and keeps
    // the source as DataFileName.
    EXPECT_TRUE(ConvertNexfinDataFile(rig.sv));
    ASSERT_EQ(rig.messages.notOfFormat.size(), 1u);
    const auto& call = rig.messages.notOfFormat[0];
    EXPECT_EQ(call.formatName, "a BMEYE\u2122 Nexfin\u2122 CSV format");
    EXPECT_FALSE(call.isPlaceholder);
    EXPECT_EQ(call.extra, "");
    EXPECT_EQ(call.examples, (std::array<std::string, 4>{"QEN-Nexfin_example.CSV",
                                                         "TAL-Nexfin_example.CSV", "", ""}));
    EXPECT_TRUE(rig.dialog.shown.empty());
    EXPECT_EQ(DataFileName, source);
    EXPECT_FALSE(fs::exists(dir.path() / "nexfin_unquoted.VOR"));

    // The same file opened as MS-Excel.
    ASSERT_FALSE(ConvertExcelDataFile(rig.sv));
    EXPECT_EQ(rig.dialog.shown.at(0).caption, "CSV Data File - " + source);
    // Opened as CSV, the same file gives the same golden output as the quoted file. Its settings
    // are stored under CSV Format only, and the Nexfin section is not touched.
    EXPECT_TRUE(MatchesImportGolden(DataFileName, "nexfin_quoted.expected.VOR"));
    EXPECT_TRUE(rig.settings.values.count(MemorySettings::Key("CSV Format", "RRI column")));
    EXPECT_FALSE(rig.settings.values.count(MemorySettings::Key("Nexfin Format", "RRI column")));
}

TEST_F(CsvConverter, ExcelVariants)
{
    // Independent reference values come from the fixture's own numbers.
    {
        SCOPED_TRACE("semicolons, decimal commas, heart rate, MBP calculated");
        const std::string text = ImportFixture("excel_semicolon_hr.csv");
        // Offset 2 leaves the first three source lines without a beat, hence src[i + 3]. The gain
        // of 5 is set to show that heart rates are not scaled.
        Place("hr.csv", text);
        rig.dialog.Continue([](TImportSettings& c) {
            ExcelColumns(c);
            c.Offset = 2;
            c.EcgFormat = 1;
            c.Gain = 5; // not applied to heart rates
        });
        ASSERT_FALSE(ConvertExcelDataFile(rig.sv));
        const auto vor = TextLinesOf(qen::test::ReadWholeFile(DataFileName));
        const auto src = TextLinesOf(text);
        ASSERT_EQ(vor.size(), src.size() - 3);
        double t = 0;
        for (size_t i = 0; i < vor.size(); ++i) {
            std::string row = src[i + 3];
            // Decimal commas become points before the number parse, and the fields are then split
            // on semicolons.
            for (char& ch : row)
                if (ch == ',')
                    ch = '.';
            const double hr = *TryParseNumber(row.substr(0, row.find(';')));
            const std::string rest = row.substr(row.find(';') + 1);
            const double sbp = *TryParseNumber(rest.substr(0, rest.find(';')));
            const double dbp = *TryParseNumber(rest.substr(rest.find(';') + 1));
            // A heart rate becomes an interval of 60000 / hr ms; for example, 75 gives 800. MBP is
            // computed as dbp + (sbp - dbp) / 3, so 120 over 80 gives 93.3333. The running time t
            // adds up the intervals.
            const double rr = 60000 / hr;
            t += rr;
            EXPECT_EQ(vor[i], FormatFixed(t, 2) + " " + FormatFixed(rr, 2) + " " +
                                  FormatFixed(sbp, 4) + " " +
                                  FormatFixed(dbp + (sbp - dbp) / 3, 4) + " " + FormatFixed(dbp, 4))
                << i;
        }
    }
    {
        SCOPED_TRACE("commas, running time, MBP recorded, CR line ends");
        const std::string text = ImportFixture("excel_running_time.csv");
        Place("rt.csv", text);
        // With EcgFormat 2, column 2 holds a running time. Each interval is the difference between
        // consecutive times; for example, times 1000 and 1812 give 812.
        rig.dialog.Continue([](TImportSettings& c) {
            ExcelColumns(c);
            c.ColRRI = 2;
            c.ColSBP = 3;
            c.ColMBP = 4;
            c.ColDBP = 5;
            c.MBPRecorded = true;
            c.EcgFormat = 2;
        });
        ASSERT_FALSE(ConvertExcelDataFile(rig.sv));
        const auto vor = TextLinesOf(qen::test::ReadWholeFile(DataFileName));
        const auto src = TextLinesOf(text);
        // The first beat only starts the running time.
        ASSERT_EQ(vor.size(), src.size() - 2);
        // field returns the k-th comma-separated field, counted from 1, by skipping k - 1 commas.
        const auto field = [](const std::string& row, int k) {
            size_t b = 0;
            for (int i = 1; i < k; ++i)
                b = row.find(',', b) + 1;
            return *TryParseNumber(row.substr(b, row.find(',', b) - b));
        };
        double prev = field(src[1], 2);
        double t = 0;
        for (size_t i = 0; i < vor.size(); ++i) {
            const std::string& row = src[i + 2];
            const double now = field(row, 2);
            const double rr = now - prev;
            t += rr;
            prev = now;
            EXPECT_EQ(vor[i], FormatFixed(t, 2) + " " + FormatFixed(rr, 2) + " " +
                                  FormatFixed(field(row, 3), 4) + " " +
                                  FormatFixed(field(row, 4), 4) + " " +
                                  FormatFixed(field(row, 5), 4))
                << i;
        }
    }
}

TEST_F(CsvConverter, DialogCycleEdgeCases)
{
    using Edit = std::function<void(TImportSettings&)>;
    const std::string notCompatible = CsvFormat(CsvKind::Excel).notCompatibleText;
    struct Box {
        std::string kind, text;
        bool operator==(const Box&) const = default;
    };
    // Each case queues one edit per Continue press, then Back follows. It also records whether the
    // open dialog comes back, the message boxes in order, and how many beats the VOR file gets. A
    // matching column is an error only when that column is used; an MBP column that is not
    // recorded is ignored. SBP equal to DBP only warns, and the gain never scales heart rates,
    // even at 0.
    struct Case {
        const char* name;
        std::string file;
        std::vector<Edit> continues; // then Back
        bool showOpenAgain;
        std::vector<Box> boxes;
        int beatsWritten; // -1: no VOR file
    } cases[] = {
        {"Back at once", SmallExcel(40), {}, true, {}, -1},
        {"RRI column equals DBP column",
         SmallExcel(40),
         {[](auto& c) { ExcelColumns(c), c.ColRRI = 3; }},
         true,
         {{"error", MsgSameColumn}},
         -1},
        {"RRI column equals SBP column, then corrected",
         SmallExcel(40),
         {[](auto& c) { ExcelColumns(c), c.ColSBP = 1; }, ExcelColumns},
         false,
         {{"error", MsgSameColumn}},
         40},
        {"RRI column equals the recorded MBP column",
         SmallExcel(40),
         {[](auto& c) { ExcelColumns(c), c.ColMBP = 1, c.MBPRecorded = true; }},
         true,
         {{"error", MsgSameColumn}},
         -1},
        {"RRI column equals an MBP column not recorded",
         SmallExcel(40),
         {[](auto& c) { ExcelColumns(c), c.ColMBP = 1; }},
         false,
         {},
         40},
        {"SBP column equals DBP column",
         SmallExcel(40),
         {[](auto& c) { ExcelColumns(c), c.ColDBP = 2; }},
         false,
         {{"warning", MsgSbpDbpSameColumn}},
         40},
        {"RR intervals of 9 ms, then gain 2",
         SmallExcel(40, 9),
         {ExcelColumns, [](auto& c) { ExcelColumns(c), c.Gain = 2; }},
         false,
         {{"error", notCompatible}},
         40},
        {"a column beyond the file's columns",
         SmallExcel(40),
         {[](auto& c) { ExcelColumns(c), c.ColDBP = 7; }},
         true,
         {{"error", notCompatible}},
         -1},
        {"a column of 0",
         SmallExcel(40),
         {[](auto& c) { ExcelColumns(c), c.ColSBP = 0; }},
         true,
         {{"error", notCompatible}},
         -1},
        {"offset beyond the file",
         SmallExcel(40),
         {[](auto& c) { ExcelColumns(c), c.Offset = 200; }},
         true,
         {{"error", notCompatible}},
         -1},
        {"gain out of range",
         SmallExcel(40),
         {[](auto& c) { ExcelColumns(c), c.Gain = 0.001; }},
         true,
         {{"error", InvalidGainText(0.01, 100000)}},
         -1},
        {"heart rates ignore the gain",
         SmallExcel(40, 75),
         {[](auto& c) { ExcelColumns(c), c.Gain = 0, c.EcgFormat = 1; }},
         false,
         {},
         40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from cleared globals, so choices kept in memory by one case cannot feed
        // the next. ResultsDir is set again, as SetUp does.
        ResetGlobals();
        ResultsDir = (dir.path() / "results").string();
        ConvertRig r;
        Place("edge.csv", c.file);
        // A VOR file from an earlier case is removed, so the exists checks see only this case's
        // output.
        fs::remove(dir.path() / "edge.VOR");
        for (const auto& e : c.continues)
            r.dialog.Continue(e);
        const bool again = ConvertExcelDataFile(r.sv);
        EXPECT_EQ(again, c.showOpenAgain);
        std::vector<Box> boxes;
        for (const auto& b : r.messages.boxes)
            boxes.push_back({b.kind, b.text});
        EXPECT_EQ(boxes, c.boxes);
        // Every failed check shows the dialog again; the last show ends with Back
        // unless the conversion went through.
        EXPECT_EQ(r.dialog.shown.size(), c.continues.size() + (c.showOpenAgain ? 1 : 0));
        const fs::path vor = dir.path() / "edge.VOR";
        // A refused conversion leaves no output, starts no progress and keeps the source as
        // DataFileName. A completed one points DataFileName at the VOR file and stores all eight
        // settings.
        if (c.beatsWritten < 0) {
            EXPECT_FALSE(fs::exists(vor));
            EXPECT_EQ(r.settings.writes, 0); // nothing stored before the checks pass
            EXPECT_EQ(r.progress.started, 0);
            EXPECT_EQ(DataFileName, (dir.path() / "edge.csv").string());
        } else {
            ASSERT_TRUE(fs::exists(vor));
            EXPECT_EQ(TextLinesOf(qen::test::ReadWholeFile(vor.string())).size(),
                      size_t(c.beatsWritten));
            EXPECT_EQ(DataFileName, vor.string());
            EXPECT_EQ(r.settings.writes, 8);
        }
        // Progress starts and ends are balanced in every case, including the refused ones.
        EXPECT_EQ(r.progress.started, r.progress.ended);
    }
}

TEST_F(CsvConverter, ChoicesReappearAfterAFailedCheckAndStayAfterBack)
{
    Place("rec.csv", SmallExcel(40));
    // RRI column 3 equals the DBP column, so the check fails and the dialog returns with the same
    // choices. The queue is then empty, so Back ends the cycle.
    rig.dialog.Continue([](auto& c) { ExcelColumns(c), c.ColRRI = 3, c.Offset = 4; });
    EXPECT_TRUE(ConvertExcelDataFile(rig.sv));
    ASSERT_EQ(rig.dialog.shown.size(), 2u);
    EXPECT_EQ(rig.dialog.shown[1].columns.ColRRI, 3);
    EXPECT_EQ(rig.dialog.shown[1].columns.ColDBP, 3);
    EXPECT_EQ(rig.dialog.shown[1].columns.Offset, 4);
    // Kept in memory, not yet in the settings file.
    EXPECT_EQ(CsvSettings.ColRRI, 3);
    EXPECT_EQ(CsvSettings.Offset, 4);
    // The choices stay in CsvSettings, but nothing reaches the settings store until a conversion
    // passes its checks.
    EXPECT_TRUE(rig.settings.values.empty());
}

TEST_F(CsvConverter, AnExistingVorFileSurvivesUntilTheNewOneIsComplete)
{
    const std::string old = "1.00 1.00 1.0000 1.0000 1.0000\r\n";
    const std::string vor = dir.write("rec.VOR", old);
    {
        SCOPED_TRACE("Back after a failed check");
        Place("rec.csv", SmallExcel(40));
        // RRI column 2 equals the SBP column, so the check fails and Back follows before anything
        // is written.
        rig.dialog.Continue([](auto& c) { ExcelColumns(c), c.ColRRI = 2; });
        EXPECT_TRUE(ConvertExcelDataFile(rig.sv));
        EXPECT_EQ(qen::test::ReadWholeFile(vor), old);
    }
    {
        SCOPED_TRACE("the write fails");
        ConvertRig r;
        Place("rec.csv", SmallExcel(40));
        // failWrites makes the fake file writer fail. The old VOR file survives, the source stays
        // as DataFileName and one error box appears.
        r.files.failWrites = true;
        r.dialog.Continue(ExcelColumns);
        EXPECT_TRUE(ConvertExcelDataFile(r.sv));
        EXPECT_EQ(qen::test::ReadWholeFile(vor), old);
        EXPECT_EQ(DataFileName, (dir.path() / "rec.csv").string());
        ASSERT_EQ(r.messages.boxes.size(), 1u);
        EXPECT_EQ(r.messages.boxes[0].kind, "error");
        // The window is given back: progress ended.
        EXPECT_EQ(r.progress.started, 1);
        EXPECT_EQ(r.progress.ended, 1);
        EXPECT_FALSE(r.progress.active);
    }
    {
        SCOPED_TRACE("success replaces it");
        ConvertRig r;
        Place("rec.csv", SmallExcel(40));
        r.dialog.Continue(ExcelColumns);
        EXPECT_FALSE(ConvertExcelDataFile(r.sv));
        // Only a complete conversion replaces the old file, here with 40 beats.
        EXPECT_EQ(TextLinesOf(qen::test::ReadWholeFile(vor)).size(), 40u);
    }
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 3); // results, rec.csv, rec.VOR: no temporary files left
}

TEST_F(CsvConverter, ASourceThatWouldBeItsOwnOutputIsRefused)
{
    // Both spellings are refused, because the extension compares without regard to case. The
    // refusal comes before any dialog, and the source file is left byte for byte.
    for (const char* name : {"rec.VOR", "rec.vor"}) {
        SCOPED_TRACE(name);
        ConvertRig r;
        const std::string text = SmallExcel(40);
        Place(name, text);
        r.dialog.Continue(ExcelColumns);
        EXPECT_TRUE(ConvertExcelDataFile(r.sv));
        EXPECT_TRUE(r.dialog.shown.empty());
        ASSERT_EQ(r.messages.boxes.size(), 1u);
        EXPECT_EQ(r.messages.boxes[0].text, MsgSourceIsVor);
        EXPECT_EQ(qen::test::ReadWholeFile(DataFileName), text);
    }
}

TEST_F(CsvConverter, OutputNames)
{
    fs::create_directory(dir.path() / "v1.2");
    Place("v1.2/a.b.csv", SmallExcel(40));
    rig.dialog.Continue(ExcelColumns);
    ASSERT_FALSE(ConvertExcelDataFile(rig.sv));
    // Only the file's extension is replaced, so the output lands beside the source, in the folder
    // whose name contains a point.
    EXPECT_EQ(DataFileName, (dir.path() / "v1.2" / "a.b.VOR").string());
    EXPECT_TRUE(fs::exists(DataFileName));
}

TEST_F(CsvConverter, ASourceOnAReadOnlyVolumeIsConvertedIntoTheResultsFolder)
{
    fs::create_directory(dir.path() / "cd");
    Place("cd/rec.csv", SmallExcel(40));
    // Paths under readOnlyRoots count as read-only, so the output goes to ResultsDir under the
    // same file name, and nothing is written beside the source.
    rig.redirect.readOnlyRoots = {(dir.path() / "cd").string()};
    rig.dialog.Continue(ExcelColumns);
    ASSERT_FALSE(ConvertExcelDataFile(rig.sv));
    EXPECT_EQ(DataFileName, ResultsDir + "/rec.VOR");
    EXPECT_TRUE(fs::exists(DataFileName));
    EXPECT_FALSE(fs::exists(dir.path() / "cd" / "rec.VOR"));
    // The program's redirection, with its message, at the start and again
    // before writing.
    ASSERT_EQ(rig.redirect.calls.size(), 2u);
    for (const auto& call : rig.redirect.calls) {
        EXPECT_EQ(call.fileName, (dir.path() / "cd" / "rec.VOR").string());
        EXPECT_TRUE(call.showMessage);
    }
    EXPECT_TRUE(rig.messages.boxes.empty());
}

TEST_F(CsvConverter, FilesThatAreNotCsvOrNotThere)
{
    {
        SCOPED_TRACE("29 lines: too short, not of another format");
        // SmallExcel(28) has 29 lines, one short of the 30 the format needs. The message gives
        // both counts, and no format refusal is shown.
        Place("short.csv", SmallExcel(28));
        rig.dialog.Continue(ExcelColumns);
        EXPECT_TRUE(ConvertExcelDataFile(rig.sv));
        EXPECT_TRUE(rig.messages.notOfFormat.empty());
        ASSERT_EQ(rig.messages.boxes.size(), 1u);
        EXPECT_EQ(rig.messages.boxes[0].kind, "error");
        EXPECT_EQ(rig.messages.boxes[0].text,
                  "The selected file is too short: it has 29 lines, and a file of this format "
                  "has at least 30.");
        EXPECT_TRUE(rig.dialog.shown.empty());
    }
    {
        SCOPED_TRACE("no separator in line 30");
        ConvertRig r;
        std::string text;
        for (int i = 0; i < 40; ++i)
            text += "812 120 80\r\n";
        Place("blanks.csv", text);
        EXPECT_TRUE(ConvertExcelDataFile(r.sv));
        ASSERT_EQ(r.messages.notOfFormat.size(), 1u);
        EXPECT_EQ(r.messages.notOfFormat[0].formatName, "an MS-Excel\u2122 CSV format");
        EXPECT_EQ(r.messages.notOfFormat[0].examples[2], "QZ QEN-MS-Excel_example.CSV");
        EXPECT_TRUE(r.dialog.shown.empty());
    }
    {
        SCOPED_TRACE("an example placeholder");
        ConvertRig r;
        // A one-line NOTE file is reported as a placeholder for an example, not as too short.
        Place("QEN-MS-Excel_exampleNOTE.CSV", "This example is not included.\r\n");
        EXPECT_TRUE(ConvertExcelDataFile(r.sv));
        ASSERT_EQ(r.messages.notOfFormat.size(), 1u);
        EXPECT_TRUE(r.messages.notOfFormat[0].isPlaceholder);
    }
    {
        SCOPED_TRACE("gone");
        ConvertRig r;
        // A source that does not exist gives one error box and no output file.
        DataFileName = (dir.path() / "missing.csv").string();
        EXPECT_TRUE(ConvertExcelDataFile(r.sv));
        ASSERT_EQ(r.messages.boxes.size(), 1u);
        EXPECT_EQ(r.messages.boxes[0].kind, "error");
        EXPECT_FALSE(fs::exists(dir.path() / "missing.VOR"));
    }
}

TEST_F(CsvConverter, TheProgressBarReachesItsEnd)
{
    // The line the estimate is taken from is short, the rest long: the
    // estimate of the line count is far too high.
    std::string text = "RRI;SBP;DBP\r\n812;120;80\r\n812;120;80\r\n";
    for (int i = 0; i < 200; ++i)
        text += "812.000000000;120.000000000;80.000000000\r\n";
    Place("rec.csv", text);
    rig.dialog.Continue(ExcelColumns);
    // Even though the line-count estimate is far too high, the positions must rise without going
    // back and must finish at 100.
    ASSERT_FALSE(ConvertExcelDataFile(rig.sv));
    ASSERT_FALSE(rig.progress.positions.empty());
    EXPECT_EQ(rig.progress.positions.back(), 100);
    EXPECT_TRUE(std::is_sorted(rig.progress.positions.begin(), rig.progress.positions.end()));
}

TEST_F(CsvConverter, RowsThatCannotBeBeatsAreReported)
{
    std::string text = "HR;SBP;DBP\r\n";
    for (int i = 0; i < 40; ++i)
        text += (i == 5 || i == 9 ? "0" : "75") + std::string(";120;80\r\n");
    Place("hr.csv", text);
    rig.dialog.Continue([](TImportSettings& c) { ExcelColumns(c), c.EcgFormat = 1; });
    ASSERT_FALSE(ConvertExcelDataFile(rig.sv));
    EXPECT_EQ(TextLinesOf(qen::test::ReadWholeFile(DataFileName)).size(), 38u);
    ASSERT_EQ(rig.messages.boxes.size(), 1u);
    EXPECT_EQ(rig.messages.boxes[0].kind, "info");
    EXPECT_EQ(rig.messages.boxes[0].text,
              "2 rows were left out of the recording: a heart rate of 0, or a value too large to "
              "be an interval in milliseconds (first at line 7).");
}
