// ctest-labels: convert shape noqt
#include <clocale>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/CompilerQuirks.h"
#include "import/ConvertDoubles.h"
#include "import/NumberFields.h"
#include "import/SystemIniSections.h"
#include "import/TextLines.h"
#include "import/VorOutput.h"
#include "settings/SystemSettings.h"
#include "support/TestEnv.h"

using namespace qen;
using namespace qen::convert;

// Accepted fields show that leading blanks, a sign, a point with digits on one side only and a
// complete exponent are allowed. Refused fields show that none of these pass: trailing blanks,
// empty or blank fields, times, two points, a decimal comma, an exponent with no digits or no
// mantissa, a doubled sign, a value beyond double range such as 1e999, inf, nan, hex and trailing
// text.
TEST(ConvertNumbers, NumberTestOfAField)
{
    struct Case {
        const char* field;
        bool number;
    } cases[] = {
        {"812", true},  {"  812", true},     {"-3.5", true},   {"+7", true},     {"120.", true},
        {".5", true},   {"1.2E3", true},     {"1e-2", true},   {"812 ", false},  {"", false},
        {" ", false},   {"12:00:01", false}, {"1.2.3", false}, {"812,5", false}, {"1e", false},
        {"e5", false},  {"-", false},        {"+-5", false},   {"1e999", false}, {"inf", false},
        {"nan", false}, {"0x10", false},     {"Ch1", false},   {"812ms", false},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE tags any failure with its field, since every case goes through the one
        // EXPECT below.
        SCOPED_TRACE(c.field);
        EXPECT_EQ(IsNumberField(c.field), c.number);
    }
}

// NumericBeginning reads the longest number at the start of a field and ignores what follows.
// "12:00:01" gives 12, "1.5e2x" gives 150, and "7e" gives 7 because the unfinished exponent is
// dropped. A field with no number, a lone point or an overflowing 1e999 gives 0.
TEST(ConvertNumbers, NumericBeginning)
{
    struct Case {
        const char* field;
        double value;
    } cases[] = {
        {"12:00:01", 12}, {"  -4.5abc", -4.5}, {"abc", 0},   {"", 0},
        {"1.5e2x", 150},  {"7e", 7},           {"1e999", 0}, {".", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_DOUBLE_EQ(NumericBeginning(c.field), c.value);
    }
}

TEST(ConvertLines, ReaderAcceptsLfCrLfAndCr)
{
    // The input mixes LF, CR LF and a bare CR. The CR LF after d ends d, and the following CR LF
    // is an empty line of its own, which gives six lines.
    convert::TextLines r("a\nb\r\nc\rd\r\n\r\ne");
    std::vector<std::string> lines;
    while (!r.AtEnd())
        lines.emplace_back(r.Next());
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
    // Next past the end returns an empty string rather than failing, so only AtEnd tells an empty
    // line from the end.
    EXPECT_TRUE(r.Next().empty());

    // A final line end adds no empty line; Skip stops at the end.
    convert::TextLines t("x\ny\n");
    t.Skip(1);
    EXPECT_EQ(t.Next(), "y");
    EXPECT_TRUE(t.AtEnd());
    // Skipping more lines than remain is not an error: the reader simply stays at its end.
    t.Skip(5);
    EXPECT_TRUE(t.AtEnd());
}

TEST(ConvertVor, LineLayout)
{
    // VorLine writes two values with two decimals and three with four, separated by single spaces
    // and ended by CR LF. For example, 93.666666666 is rounded to 93.6667.
    EXPECT_EQ(VorLine(812, 812, 120.5, 93.666666666, 80.25),
              "812.00 812.00 120.5000 93.6667 80.2500\r\n");
    // Negative values keep their sign, and zeros still show every decimal, so each line has the
    // same layout.
    EXPECT_EQ(VorLine(1602, -50, 0, 0, 0), "1602.00 -50.00 0.0000 0.0000 0.0000\r\n");
}

TEST(ConvertVor, LineLayoutIgnoresTheLocale)
{
    // The current numeric locale is saved so it can be put back. The German locale uses a decimal
    // comma, so this checks that VorLine still prints points under it.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale";
    const std::string line = VorLine(1.5, 2.25, 3.125, 4, 5);
    // The locale is restored as soon as the line is made, so only the VorLine call runs under the
    // decimal-comma locale.
    std::setlocale(LC_NUMERIC, old.c_str());
    EXPECT_EQ(line, "1.50 2.25 3.1250 4.0000 5.0000\r\n");
}

// Only the text after the last point of the final path component is replaced by VOR. Points in
// folder names such as v1.2 are left alone, a name without an extension gets .VOR appended, and a
// name starting with a point, such as .hidden, is treated as all extension and becomes .VOR.
TEST(ConvertVor, OutputNameChangesOnlyTheFileNameExtension)
{
    struct Case {
        const char* source;
        const char* output;
    } cases[] = {
        {"/data/rec.csv", "/data/rec.VOR"},
        {"/data/a.b.csv", "/data/a.b.VOR"},
        {"/data/v1.2/record", "/data/v1.2/record.VOR"},
        {"/data/v1.2/record.CSV", "/data/v1.2/record.VOR"},
        {"record", "record.VOR"},
        {"/data/.hidden", "/data/.VOR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(VorOutputName(c.source), c.output);
    }
    // HasVorExtension compares the extension without regard to case and looks only at the file
    // name. A folder named x.vor does not count, and neither does a name that ends in vor without
    // a point.
    EXPECT_TRUE(HasVorExtension("/x/rec.vor"));
    EXPECT_TRUE(HasVorExtension("/x/rec.VoR"));
    EXPECT_FALSE(HasVorExtension("/x.vor/rec.csv"));
    EXPECT_FALSE(HasVorExtension("/x/recvor"));
}

TEST(ConvertVor, NoteFiles)
{
    // Only the first path, with upper-case NOTE right before .CSV, is a note file. Lower-case
    // note, a bare NOTE with no extension, and NOT.csv are all refused.
    EXPECT_TRUE(IsNoteFile("/s/QEN-Nexfin_exampleNOTE.CSV"));
    EXPECT_FALSE(IsNoteFile("/s/QEN-Nexfin_examplenote.CSV"));
    EXPECT_FALSE(IsNoteFile("/s/NOTE"));
    EXPECT_FALSE(IsNoteFile("NOT.csv"));
}

TEST(ConvertSettings, StoreThenLoadRoundTrips)
{
    doubles::MemorySettings memory;
    TImportSettings s;
    s.Offset = 3;
    s.ColRRI = 6;
    s.ColSBP = 2;
    s.ColMBP = 4;
    s.ColDBP = 3;
    s.Gain = 0.25;
    s.EcgFormat = 2;
    s.MBPRecorded = true;
    // StoreImportSettings writes each field as a key in the section of the given format, which is
    // CSV Format for ImportFormat::Excel. The gain keeps its decimals and the Boolean MBP is
    // written as 1.
    StoreImportSettings(memory, ImportFormat::Excel, s);

    EXPECT_EQ(memory.values.at(doubles::MemorySettings::Key("CSV Format", "gain")), "0.25");
    EXPECT_EQ(memory.values.at(doubles::MemorySettings::Key("CSV Format", "MBP")), "1");
    EXPECT_EQ(memory.values.at(doubles::MemorySettings::Key("CSV Format", "RRI column")), "6");
    // Eight writes, one for each of the eight fields set above.
    EXPECT_EQ(memory.writes, 8);

    // Read back as the next start reads the system settings.
    IniDocument ini;
    SystemIniSections sections(ini);
    // The same store goes through SystemIniSections into an IniDocument. ReadImportSettings then
    // returns 0, the number of values it had to replace.
    StoreImportSettings(sections, ImportFormat::Excel, s);
    TImportSettings back;
    EXPECT_EQ(ReadImportSettings(ini, ImportFormat::Excel, back), 0);
    EXPECT_EQ(back.Offset, 3);
    EXPECT_EQ(back.ColRRI, 6);
    EXPECT_EQ(back.ColSBP, 2);
    EXPECT_EQ(back.ColMBP, 4);
    EXPECT_EQ(back.ColDBP, 3);
    EXPECT_DOUBLE_EQ(back.Gain, 0.25);
    EXPECT_EQ(back.EcgFormat, 2);
    EXPECT_TRUE(back.MBPRecorded);

    // The other section is untouched.
    TImportSettings other;
    other.ColSBP = 9;
    // The Nexfin section holds nothing here, so reading it leaves the field as it was: ColSBP
    // stays 9.
    ReadImportSettings(ini, ImportFormat::Nexfin, other);
    EXPECT_EQ(other.ColSBP, 9);
}

TEST(ConvertSettings, BadValuesFallBackToTheTemplate)
{
    IniDocument ini;
    // The section is found whatever its case.
    ini.Parse("[nexfin format]\r\nRRI column=300\r\nSBP column=x\r\nECG format=3\r\n"
              "offset=-1\r\ngain=0,04\r\n");
    TImportSettings s;
    s.ColRRI = 5;
    s.ColSBP = 2;
    s.EcgFormat = 1;
    s.Offset = 4;
    EXPECT_EQ(ReadImportSettings(ini, ImportFormat::Nexfin, s), 4);
    // The shipped template's Nexfin columns, offset and format.
    EXPECT_EQ(s.ColRRI, 2);
    EXPECT_EQ(s.ColSBP, 3);
    EXPECT_EQ(s.EcgFormat, 0);
    EXPECT_EQ(s.Offset, 1);
    EXPECT_DOUBLE_EQ(s.Gain, 0.04);

    // WriteString spells the section differently from the parsed header, yet the count still
    // includes the four earlier bad values, so the write lands in the same section. A gain of
    // zero, a negative gain or a gain that is not a number is a fifth bad value: the gain becomes
    // 1.0 and does not keep the 0.5 set before the read.
    for (const char* g : {"0", "-2", "abc"}) {
        SCOPED_TRACE(g);
        ini.WriteString("Nexfin Format", "gain", g);
        s.Gain = 0.5;
        EXPECT_EQ(ReadImportSettings(ini, ImportFormat::Nexfin, s), 5);
        EXPECT_DOUBLE_EQ(s.Gain, 1.0);
    }
}

namespace
{

// The value of a key that is no column, as a number.
double FieldValue(const TImportSettings& s, SettingsKey key)
{
    // Integers and Booleans become doubles so one EXPECT_EQ can compare every key that is not a
    // column. A key this switch does not cover gives -1.
    switch (key) {
    case SettingsKey::Offset:
        return s.Offset;
    case SettingsKey::Gain:
        return s.Gain;
    case SettingsKey::EcgFormat:
        return s.EcgFormat;
    case SettingsKey::ShowMarkers:
        return s.ShowMarkers;
    case SettingsKey::MBP:
        return s.MBPRecorded;
    default:
        return -1;
    }
}

} // namespace

TEST(ConvertSettings, EveryKeyReadsWithinTheRangeOfItsSection)
{
    // What the shipped template holds is what a value out of range falls back to.
    IniDocument shipped;
    // ASSERT stops the test if the template cannot be loaded, since every fallback value below is
    // read from it.
    ASSERT_TRUE(shipped.Load((qen::test::SourceProgramDir() / "QENsystem.qwd").string()));
    // The grid dialogs number the file's columns from 1; the Chart and text
    // dialogs store the item of a list of 16 or 32 columns, the text MBP list
    // one more ("CALCULATED").
    struct Case {
        ImportFormat format;
        int lo, hi, mbpHi;
    } cases[] = {
        {ImportFormat::Excel, 1, 255, 255},  {ImportFormat::Finometer, 1, 255, 255},
        {ImportFormat::Chart, 0, 15, 15},    {ImportFormat::Text, 0, 31, 32},
        {ImportFormat::Nexfin, 1, 255, 255},
    };
    // For each format, the template is first read into fallback. Then each key its section lists
    // is parsed alone from a one-line ini, and the test checks what ReadImportSettings does with
    // it.
    for (const Case& c : cases) {
        const ImportSection& section = Section(c.format);
        SCOPED_TRACE(section.name);
        TImportSettings fallback;
        ASSERT_EQ(ReadImportSettings(shipped, c.format, fallback), 0);
        // Each call builds a fresh IniDocument, so no values build up between reads. s is passed
        // in and kept across calls, which the non-column checks rely on.
        const auto read = [&](SettingsKey key, const std::string& text, TImportSettings& s) {
            IniDocument ini;
            QEN_GCC12_STRING_COPY_BEGIN
            ini.Parse("[" + std::string(section.name) + "]\r\n" + KeyName(key) + "=" + text +
                      "\r\n");
            QEN_GCC12_STRING_COPY_END
            return ReadImportSettings(ini, c.format, s);
        };
        for (const SettingsKey key : section.keys) {
            SCOPED_TRACE(KeyName(key));
            TImportSettings s;
            // ColumnField gives a pointer to the column member for a column key and null for the
            // keys handled further down, which splits the loop into two paths.
            if (uint8_t* column = ColumnField(s, key)) {
                const int hi = key == SettingsKey::MBPColumn ? c.mbpHi : c.hi;
                // Both ends of the range are accepted exactly as written, for example Chart 0 and
                // 15, or Text MBP column 0 and 32.
                for (const int v : {c.lo, hi}) {
                    EXPECT_EQ(read(key, std::to_string(v), s), 0);
                    EXPECT_EQ(*column, v);
                }
                // One step outside the range, such as 0 and 256 for the grid formats, counts as
                // one bad value. The column is set to 7 first, so ending on the template's value
                // shows a fallback and not an unchanged field.
                for (const int v : {c.lo - 1, hi + 1}) {
                    *column = 7;
                    EXPECT_EQ(read(key, std::to_string(v), s), 1) << v;
                    EXPECT_EQ(*column, *ColumnField(fallback, key)) << v;
                }
                continue;
            }
            // Read in turn into one record: a value that is not used shows
            // whether it falls back or keeps the value before it.
            struct Read {
                const char* text;
                int bad;
                double value;
            };
            std::vector<Read> reads;
            switch (key) {
            case SettingsKey::Offset:
                // Offset accepts 0 up to 2147483647, the largest 32-bit int. -1 and 2147483648
                // fall back to the template's offset, and the 5 between them shows that the field
                // is not stuck.
                reads = {{"0", 0, 0},
                         {"2147483647", 0, 2147483647},
                         {"-1", 1, double(fallback.Offset)},
                         {"5", 0, 5},
                         {"2147483648", 1, double(fallback.Offset)}};
                break;
            case SettingsKey::EcgFormat:
                // 3 and -1 both give 0, not the 2 or 1 read just before them, so a bad ECG format
                // falls back and does not keep the previous value.
                reads = {{"2", 0, 2}, {"3", 1, 0}, {"1", 0, 1}, {"-1", 1, 0}};
                break;
            case SettingsKey::Gain:
                // Gain accepts a decimal comma. A negative or zero gain is bad and reads as 1,
                // even when 2 was read just before.
                reads = {{"0,5", 0, 0.5}, {"-0.5", 1, 1}, {"2", 0, 2}, {"0", 1, 1}};
                break;
            default: // the Booleans
                // "true" and a nonzero number such as 2 read as 1, and 0 reads as 0. "yes" is
                // counted as bad and leaves the field at 1.
                reads = {{"true", 0, 1}, {"0", 0, 0}, {"2", 0, 1}, {"yes", 1, 1}};
                break;
            }
            for (const Read& r : reads) {
                SCOPED_TRACE(r.text);
                EXPECT_EQ(read(key, r.text, s), r.bad);
                EXPECT_EQ(FieldValue(s, key), r.value);
            }
        }
    }
}

TEST(ConvertFiles, AtomicWriteReplacesOnlyWhenComplete)
{
    qen::test::TempDir dir;
    const std::string target = dir.write("rec.VOR", "old contents\r\n");
    StdFileSystem fs;
    std::string error;
    // WriteAtomic reports failure by returning false with a message in error. Here it must
    // succeed, and the new contents must take the place of the old.
    ASSERT_TRUE(fs.WriteAtomic(target, "new\r\n", error)) << error;
    EXPECT_EQ(qen::test::ReadWholeFile(target), "new\r\n");
    // No temporary file is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);

    // A folder that does not exist: an error, nothing written.
    EXPECT_FALSE(fs.WriteAtomic(dir.str() + "/missing/rec.VOR", "x", error));
    EXPECT_FALSE(error.empty());

    // SameFile treats a path with a /./ step as the same file, and another name in the same folder
    // as a different file.
    EXPECT_TRUE(fs.SameFile(target, dir.str() + "/./rec.VOR"));
    EXPECT_FALSE(fs.SameFile(target, dir.str() + "/other.VOR"));
    EXPECT_EQ(fs.ReadAll(target).value_or(""), "new\r\n");
    // ReadAll returns the contents in an optional, which is empty when the path cannot be read as
    // a file.
    EXPECT_FALSE(fs.ReadAll(dir.str()).has_value()); // a folder is no file
}

TEST(SystemIniSections, ConverterSectionsGoThroughTheSystemSettings)
{
    qen::IniDocument ini;
    ini.Parse("[settings]\r\nsavesett.=0\r\n[Nexfin Format]\r\nRRI column=3\r\ngain=1\r\n");
    qen::convert::SystemIniSections sections(ini);
    // SystemIniSections finds sections and keys regardless of case and gives no value for an
    // absent section. It writes integers and Booleans as text into the IniDocument it wraps, and
    // here it creates the CSV Format section.
    EXPECT_EQ(sections.ReadString("nexfin format", "rri column"), std::optional<std::string>("3"));
    EXPECT_FALSE(sections.ReadString("CSV Format", "gain").has_value());
    sections.WriteInteger("Nexfin Format", "offset", 7);
    sections.WriteBool("CSV Format", "MBP", true);
    EXPECT_EQ(ini.ReadString("Nexfin Format", "offset", ""), "7");
    EXPECT_EQ(ini.ReadString("CSV Format", "MBP", ""), "1");
    // The untouched lines keep their place and spelling.
    EXPECT_EQ(ini.Text().substr(0, 38), "[settings]\r\nsavesett.=0\r\n[Nexfin Forma");
}
