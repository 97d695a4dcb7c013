// ctest-labels: settings noqt
#include <clocale>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/CompilerQuirks.h"
#include "base/IniDocument.h"
#include "base/NumText.h"
#include "model/Bands.h"
#include "settings/SystemSettings.h"
#include "state/Variable.h"
#include "support/GlobalsTest.h"

using namespace qen;
namespace fs = std::filesystem;

namespace
{

// Template reads a shipped file from the source program folder. ReadText writes text as the
// edition's system file in the test folder, reads it as a start-up does, and returns how many
// problems were reported.
class SystemSettings : public test::ProgramDirTest
{
  protected:
    std::string Template(const char* name) const
    {
        return test::ReadWholeFile((test::SourceProgramDir() / name).string());
    }
    // Reads text as the system settings file at start-up.
    int ReadText(const std::string& text, SettingsProblems* problems = nullptr)
    {
        // The file name is picked by the Edition global, which ApplyBuildFlavour sets: 'c' gives
        // QENsystem.cfg and 'h' gives qzQENsys.cfg.
        dir.write(SystemFileNames[Edition], text);
        SettingsProblems local;
        // The read itself must succeed even when values are unusable; those are counted in
        // problems instead. A local list is used when the caller passes none.
        EXPECT_TRUE(ReadSystemSettings(problems ? problems : &local));
        return static_cast<int>((problems ? problems : &local)->Items().size());
    }
};

// Replaces only the first occurrence. If from is missing, the check fails and the text comes back
// unchanged, so a changed template shows up as a failure instead of a case that tests nothing.
std::string Replace(std::string s, const std::string& from, const std::string& to)
{
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        s.replace(at, from.size(), to);
    return s;
}

} // namespace

TEST_F(SystemSettings, ShippedTemplateGivesTheDefaults)
{
    // Both build flavours, each with its own template and settings file name.
    for (char flavour : {'c', 'h'}) {
        SCOPED_TRACE(flavour);
        ResetGlobals();
        ApplyBuildFlavour(flavour);
        ProgramDir = dir.str();
        const std::string text = Template(flavour == 'c' ? "QENsystem.qwd" : "qzQENsys.qwd");
        // A shipped template must read with no problem reported.
        EXPECT_EQ(ReadText(text), 0);
        EXPECT_EQ(SystemIniName, File(flavour == 'c' ? "QENsystem.cfg" : "qzQENsys.cfg"));

        std::vector<std::string> lines;
        SplitLines(text, lines);
        // SystemCfgLines holds every line as read, so that the mode 1 exit can write the file back
        // unchanged.
        EXPECT_EQ(SystemCfgLines, lines);
        EXPECT_EQ(lines[0], "[settings]");
        EXPECT_EQ(lines[1], "savesett.=0");

        EXPECT_EQ(SaveSettingsMode, 0);
        EXPECT_EQ(DataDir, "");
        EXPECT_EQ(ResultsDir, "");
        EXPECT_EQ(DefaultFormat, 1);
        EXPECT_EQ(CurrentDesktop, 1);
        EXPECT_EQ(ReportFormat, 0);
        EXPECT_TRUE(EventMarkers.EventMarkersShown);
        EXPECT_EQ(FinometerExt, "OUT");
        EXPECT_EQ(TextFormatExt, "TXT");
        // Only general properties are checked for each import record: columns from 1, RRI, SBP and
        // DBP in distinct columns, and a positive gain.
        for (const TImportSettings* s :
             {&CsvSettings, &FinometerSettings, &ChartSettings, &TextSettings, &NexfinSettings}) {
            EXPECT_GE(s->ColRRI, 1);
            EXPECT_GE(s->ColSBP, 1);
            EXPECT_GE(s->ColDBP, 1);
            EXPECT_NE(s->ColRRI, s->ColSBP);
            EXPECT_NE(s->ColSBP, s->ColDBP);
            EXPECT_GT(s->Gain, 0);
            EXPECT_EQ(s->EcgFormat, 0);
        }
        EXPECT_EQ(FinometerSettings.ColMarkers, 10);
        EXPECT_DOUBLE_EQ(ChartSettings.Gain, 1000);
        // In the defaults, each band's upper limit is the next band's lower limit, and the first
        // and last bands are off.
        const double lo[] = {0, 0.003, 0.04, 0.15, 0.4}, hi[] = {0.003, 0.04, 0.15, 0.4, 1};
        const bool on[] = {false, true, true, true, false};
        for (int k = 0; k < BandCount; ++k) {
            EXPECT_DOUBLE_EQ(BandLimits.BandMin[k], lo[k]) << k;
            EXPECT_DOUBLE_EQ(BandLimits.BandMax[k], hi[k]) << k;
            EXPECT_EQ(BandLimits.BandEnabled[k], on[k]) << k;
        }
    }
}

TEST_F(SystemSettings, ReadsEveryKeyWhateverItsCase)
{
    // Section and key names come in mixed case, and two band limits use a decimal comma ("0,05"
    // and "0,45").
    const std::string text =
        "[SETTINGS]\n"
        "Savesett.=2\n"
        "[system]\n"
        "data directory=/data/recordings\n"
        "results DIRECTORY=/data/results\n"
        "Default Format=4\n"
        "Screen=3\n"
        "report format=1\n"
        "[CSV Format]\n"
        "RRI column=11\nSBP column=12\nMBP column=13\nDBP column=14\noffset=15\nMBP=0\ngain=0.5\n"
        "ECG format=1\n"
        "[Markers]\nshow=0\n"
        "[Finometer Format]\n"
        "RRI column=21\nSBP column=22\nMBP column=23\nDBP column=24\nMarkers column=25\noffset=26\n"
        "gain=2\nECG format=2\nfile extension=BSout\nshow markers=0\nMBP=1\n"
        "[Chart Format]\n"
        "offset=31\nRRI column=15\nSBP column=13\nDBP column=0\ngain=1000\nECG format=1\n"
        "[Text Format]\n"
        "file exstension=dat\nRRI column=0\nSBP column=31\nMBP column=32\nDBP "
        "column=30\noffset=45\n"
        "gain=3\nECG format=2\n"
        "[Nexfin Format]\n"
        "RRI column=51\nSBP column=52\nMBP column=53\nDBP column=54\noffset=55\nMBP=1\ngain=4\n"
        "ECG format=1\n"
        "[Freq. Limits]\n"
        "ulf-enable=1\nf-ulf-min=0.001\nf-ulf-max=0.002\n"
        "vlf-enable=0\nf-vlf-min=0.002\nf-vlf-max=0.05\n"
        "lf-enable=1\nf-lf-min=0,05\nf-lf-max=0.14\n"
        "hf-enable=0\nf-hf-min=0.14\nf-hf-max=0,45\n"
        "vhf-enable=1\nf-vhf-min=0.45\nf-vhf-max=2\n";
    EXPECT_EQ(ReadText(text), 0);

    EXPECT_EQ(SaveSettingsMode, 2);
    EXPECT_EQ(DataDir, "/data/recordings");
    EXPECT_EQ(ResultsDir, "/data/results");
    EXPECT_EQ(DefaultFormat, 4);
    EXPECT_EQ(CurrentDesktop, 3);
    EXPECT_EQ(ReportFormat, 1);
    EXPECT_FALSE(EventMarkers.EventMarkersShown);

    struct Expect {
        const TImportSettings* s;
        int rri, sbp, mbp, dbp, offset;
        double gain;
        int ecg;
        bool mbpRecorded;
    };
    // The Chart and text columns are the items of their lists, from 0.
    for (const Expect& e : std::vector<Expect>{{&CsvSettings, 11, 12, 13, 14, 15, 0.5, 1, false},
                                               {&FinometerSettings, 21, 22, 23, 24, 26, 2, 2, true},
                                               {&ChartSettings, 15, 13, 0, 0, 31, 1000, 1, false},
                                               {&TextSettings, 0, 31, 32, 30, 45, 3, 2, false},
                                               {&NexfinSettings, 51, 52, 53, 54, 55, 4, 1, true}}) {
        // The offsets 15, 26, 31, 45 and 55 differ, so one of them names the record in a failure
        // message.
        SCOPED_TRACE(e.offset);
        EXPECT_EQ(e.s->ColRRI, e.rri);
        EXPECT_EQ(e.s->ColSBP, e.sbp);
        EXPECT_EQ(e.s->ColMBP, e.mbp);
        EXPECT_EQ(e.s->ColDBP, e.dbp);
        EXPECT_EQ(e.s->Offset, e.offset);
        EXPECT_DOUBLE_EQ(e.s->Gain, e.gain);
        EXPECT_EQ(e.s->EcgFormat, e.ecg);
        EXPECT_EQ(e.s->MBPRecorded, e.mbpRecorded);
    }
    EXPECT_EQ(FinometerSettings.ColMarkers, 25);
    EXPECT_FALSE(FinometerSettings.ShowMarkers);
    // Four characters kept; the two keys are spelled differently.
    EXPECT_EQ(FinometerExt, "BSou");
    // The text extension is read from the key spelled "file exstension".
    EXPECT_EQ(TextFormatExt, "dat");

    // Each band keeps exactly the limits and switch given above, comma-written ones included.
    const double lo[] = {0.001, 0.002, 0.05, 0.14, 0.45}, hi[] = {0.002, 0.05, 0.14, 0.45, 2};
    const bool on[] = {true, false, true, false, true};
    for (int k = 0; k < BandCount; ++k) {
        EXPECT_DOUBLE_EQ(BandLimits.BandMin[k], lo[k]) << k;
        EXPECT_DOUBLE_EQ(BandLimits.BandMax[k], hi[k]) << k;
        EXPECT_EQ(BandLimits.BandEnabled[k], on[k]) << k;
    }
}

TEST_F(SystemSettings, ValuesOutOfRangeFallBackToDefaults)
{
    const std::string base = Template("QENsystem.qwd");
    struct Case {
        const char* from; // a line of the template
        const char* to;   // its damaged form
        std::function<bool()> defaultUsed;
        int bad; // values reported as unusable
    };
    // Each case changes one line of the template. bad is how many unusable values must be
    // reported, and 0 means the change is accepted without a message. Screen accepts 1 to 3, so 0,
    // 4 and 257 fall back to 1. "99999999999" is too large for an int. A bad Chart gain falls back
    // to 1, not to the template's 1000, and a missing gain also gives 1 without a message. An
    // upper limit below its lower limit ("f-lf-max=0.01") restores both limits of that band.
    const std::vector<Case> cases = {
        {"savesett.=0", "savesett.=3", [] { return SaveSettingsMode == 0; }, 1},
        {"screen=1", "screen=0", [] { return CurrentDesktop == 1; }, 1},
        {"screen=1", "screen=4", [] { return CurrentDesktop == 1; }, 1},
        {"screen=1", "screen=257", [] { return CurrentDesktop == 1; }, 1},
        {"default format=1", "default format=7", [] { return DefaultFormat == 1; }, 1},
        {"default format=1", "default format=x", [] { return DefaultFormat == 1; }, 1},
        {"Report format=0", "Report format=99999999999", [] { return ReportFormat == 0; }, 1},
        {"RRI column=2", "RRI column=0", [] { return CsvSettings.ColRRI == 2; }, 1},
        {"RRI column=2", "RRI column=256", [] { return CsvSettings.ColRRI == 2; }, 1},
        // Beyond the Chart list ("Column 16" is 15) and the text lists
        // ("Column 32" is 31, the MBP list's "CALCULATED" 32).
        {"offset=1\r\nRRI column=2", "offset=1\r\nRRI column=16",
         [] { return ChartSettings.ColRRI == 2; }, 1},
        {"TXT\r\nRRI column=1", "TXT\r\nRRI column=32", [] { return TextSettings.ColRRI == 1; }, 1},
        {"MBP column=3", "MBP column=33", [] { return TextSettings.ColMBP == 3; }, 1},
        {"Markers column=10", "Markers column=-1",
         [] { return FinometerSettings.ColMarkers == 10; }, 1},
        {"offset=0", "offset=-3", [] { return TextSettings.Offset == 0; }, 1},
        {"ECG format=0\r\n\r\n[Markers]", "ECG format=3\r\n\r\n[Markers]",
         [] { return CsvSettings.EcgFormat == 0; }, 1},
        {"ECG format=0\r\n\r\n[Markers]", "ECG format=40000\r\n\r\n[Markers]",
         [] { return CsvSettings.EcgFormat == 0; }, 1},
        {"gain=1000", "gain=0", [] { return ChartSettings.Gain == 1; }, 1},
        {"gain=1000", "gain=-2", [] { return ChartSettings.Gain == 1; }, 1},
        {"gain=1000", "gain=fast", [] { return ChartSettings.Gain == 1; }, 1},
        {"gain=1000\r\n", "", [] { return ChartSettings.Gain == 1; }, 0}, // missing: 1
        {"file extension=OUT", "file extension=*.o_t1x", [] { return FinometerExt == "o_t1"; }, 0},
        {"file extension=OUT", "file extension=*.*", [] { return FinometerExt == "OUT"; }, 1},
        {"file exstension=TXT", "file exstension=", [] { return TextFormatExt == "TXT"; }, 1},
        {"file exstension=TXT", "file exstension=a b|c", [] { return TextFormatExt == "abc"; }, 0},
        {"f-lf-max=0.15", "f-lf-max=0.01",
         [] { return BandLimits.BandMin[2] == 0.04 && BandLimits.BandMax[2] == 0.15; }, 1},
        {"f-hf-min=0.15", "f-hf-min=-0.1", [] { return BandLimits.BandMin[3] == 0.15; }, 1},
        {"f-hf-min=0.15", "f-hf-min=nan", [] { return BandLimits.BandMin[3] == 0.15; }, 1},
        {"f-vhf-max=1\r\n", "", [] { return BandLimits.BandMax[4] == 1.0; }, 0}, // missing
        {"MBP=1", "MBP=maybe", [] { return CsvSettings.MBPRecorded; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        ResetGlobals();
        ProgramDir = dir.str();
        // For this one case the value is set beforehand, so the check shows that it was kept
        // rather than read.
        if (std::string(c.from) == "MBP=1")
            CsvSettings.MBPRecorded = true; // an unusable Boolean keeps the value
        SettingsProblems problems;
        ReadText(Replace(base, c.from, c.to), &problems);
        EXPECT_TRUE(c.defaultUsed());
        // A tolerated change leaves the problem list completely empty.
        if (c.bad == 0) {
            EXPECT_TRUE(problems.Empty()) << problems.MessageText();
        } else {
            // However a value fails, the file gives one BadValues item whose count is the number
            // of unusable values, and it names the system file.
            ASSERT_EQ(problems.Items().size(), 1u);
            EXPECT_EQ(problems.Items()[0].kind, SettingsProblem::Kind::BadValues);
            EXPECT_EQ(problems.Items()[0].count, c.bad);
            EXPECT_EQ(problems.Items()[0].file, File("QENsystem.cfg"));
        }
    }
}

TEST_F(SystemSettings, MissingKeysKeepTheCurrentValues)
{
    // These values are set beforehand, and the file holds only the savesett. line.
    DataDir = "/kept";
    CurrentDesktop = 2;
    CsvSettings.ColRRI = 7;
    CsvSettings.Gain = 5;
    EventMarkers.EventMarkersShown = true;
    BandLimits.BandEnabled[4] = true;
    TextSettings.ColSBP = 32; // beyond the list: the default instead
    EXPECT_EQ(ReadText("[settings]\r\nsavesett.=1\r\n"), 0);
    EXPECT_EQ(SaveSettingsMode, 1);
    EXPECT_EQ(DataDir, "/kept");
    EXPECT_EQ(CurrentDesktop, 2);
    EXPECT_EQ(CsvSettings.ColRRI, 7);
    EXPECT_DOUBLE_EQ(CsvSettings.Gain, 1); // a missing gain reads as 1
    EXPECT_TRUE(EventMarkers.EventMarkersShown);
    EXPECT_TRUE(BandLimits.BandEnabled[4]);
    // The preset 32 is beyond the text list, so it is replaced by 2.
    EXPECT_EQ(TextSettings.ColSBP, 2);
    EXPECT_EQ(DefaultFormat, 1);
    EXPECT_EQ(FinometerExt, "OUT");
    EXPECT_EQ(TextFormatExt, "TXT");
    EXPECT_DOUBLE_EQ(BandLimits.BandMin[2], 0.04);
    EXPECT_DOUBLE_EQ(BandLimits.BandMax[2], 0.15);
}

TEST_F(SystemSettings, DecimalCommaAndPointReadAlike)
{
    struct Case {
        const char* text;
        double value;
        bool ok;
    };
    // Comma and point both work as the decimal separator, and surrounding blanks and an exponent
    // are accepted. A number that uses both, as in "1,000.5", is rejected, as are empty text and
    // letters. ParseFloat gives 0 wherever TryParseDecimal fails.
    for (const Case& c : std::vector<Case>{{"0,04", 0.04, true},
                                           {"0.04", 0.04, true},
                                           {"2,75", 2.75, true},
                                           {" 1.5 ", 1.5, true},
                                           {"1e-3", 0.001, true},
                                           {"1,000.5", 0, false},
                                           {"", 0, false},
                                           {"abc", 0, false}}) {
        SCOPED_TRACE(c.text);
        double v = -1;
        EXPECT_EQ(TryParseDecimal(c.text, v), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value);
        }
        EXPECT_DOUBLE_EQ(ParseFloat(c.text), c.ok ? c.value : 0.0);
    }
    // A comma works in band limits and in a gain alike.
    ReadText("[Freq. Limits]\r\nf-lf-min=0,04\r\nf-lf-max=0.15\r\n[CSV Format]\r\ngain=1,5\r\n");
    EXPECT_DOUBLE_EQ(BandLimits.BandMin[2], 0.04);
    EXPECT_DOUBLE_EQ(CsvSettings.Gain, 1.5);
}

// Leaving without saving rewrites the file as read, only "savesett." changed.
TEST_F(SystemSettings, ModeOneExitChangesOnlyTheSaveSettingsLine)
{
    const std::string crlf = Template("QENsystem.qwd");
    std::string lf = crlf;
    QEN_GCC12_STRING_COPY_BEGIN
    for (size_t at; (at = lf.find("\r\n")) != std::string::npos;)
        lf.replace(at, 2, "\n");
    QEN_GCC12_STRING_COPY_END
    std::string padded = crlf; // as the first-run copy leaves it: 250 lines
    for (int i = 0; i < 170; ++i)
        padded += "\r\n";
    // The LF form without its final newline.
    const std::string noFinalEnd = lf.substr(0, lf.size() - 1);

    for (const std::string& original : {crlf, lf, padded, noFinalEnd}) {
        // The four forms differ only at their end, so their last 12 characters identify them in a
        // failure message.
        SCOPED_TRACE(original.substr(original.size() - 12));
        ResetGlobals();
        ProgramDir = dir.str();
        ReadText(original);
        // The user changes folders, formats and band limits; commands write keys.
        ResultsDir = "/new/results";
        SystemIni().WriteInteger("System", "default format", 4);
        SystemIni().WriteString("Text Format", "file exstension", "ASC");
        BandLimits.BandMax[2] = 0.2;
        StoreShutdownSettings();
        SaveSettingsMode = 1;
        std::string error;
        ASSERT_TRUE(WriteSystemCfg(&error)) << error;
        // The written file must equal the original byte for byte apart from savesett.=0 becoming
        // savesett.=1, so line ends, the blank padding and a missing final newline all survive.
        EXPECT_EQ(test::ReadWholeFile(File("QENsystem.cfg")),
                  Replace(original, "savesett.=0", "savesett.=1"));
    }
}

TEST_F(SystemSettings, SaveSettingsLineIsFoundOrAdded)
{
    struct Case {
        std::string read;
        std::string written;
    };
    // The savesett. key is looked for only inside a [settings] section, whatever its case. Its
    // value is replaced, keeping the key's spelling and the blank before '=' ("SaveSett. = 0"
    // becomes "SaveSett. =2"). If the section exists but lacks the key, the key goes right after
    // the section line. If the section is missing, both lines go first, using the file's own line
    // ends, and an empty file gets CRLF lines.
    const std::vector<Case> cases = {
        // Not on line 2: replaced where it is.
        {"[System]\r\nscreen=2\r\n[Settings]\r\n; mode\r\nSaveSett. = 0\r\n",
         "[System]\r\nscreen=2\r\n[Settings]\r\n; mode\r\nSaveSett. =2\r\n"},
        // A key of that name in another section is not it.
        {"[System]\nsavesett.=0\n[settings]\nother=1\n",
         "[System]\nsavesett.=0\n[settings]\nsavesett.=2\nother=1\n"},
        // No section: both lines go first.
        {"[System]\nscreen=2", "[settings]\nsavesett.=2\n[System]\nscreen=2"},
        // Nothing read at all.
        {"", "[settings]\r\nsavesett.=2\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        // With nothing read, the file is removed too, so writing has to create it.
        if (c.read.empty())
            fs::remove(File("QENsystem.cfg"));
        else
            dir.write("QENsystem.cfg", c.read);
        // Sets the held lines as a read would have, without reading the file from disk.
        SetSystemCfgText(c.read);
        SaveSettingsMode = 2;
        ASSERT_TRUE(WriteSystemCfg());
        EXPECT_EQ(test::ReadWholeFile(File("QENsystem.cfg")), c.written);
    }
}

TEST_F(SystemSettings, ModeZeroSavePersistsTheChangedKeys)
{
    ReadText(Template("QENsystem.qwd") + "\r\n\r\n\r\n");
    ResultsDir = "/home/user/QEN results";
    BandLimits.BandEnabled = {true, true, true, true, true};
    BandLimits.BandMin = {0.0001, 0.0033, 0.05, 0.16, 0.5};
    BandLimits.BandMax = {0.0033, 0.05, 0.16, 0.5, 0.9};
    SystemIni().WriteInteger("System", "default format", 6);
    SystemIni().WriteInteger("System", "screen", 3);
    // savesett. is changed through SystemIni like any other key, and the saved file must still
    // have it on its second line.
    SystemIni().WriteInteger("settings", "savesett.", 2);
    SystemIni().WriteInteger("CSV Format", "RRI column", 9);
    SystemIni().WriteString("CSV Format", "gain", "2.5");
    SystemIni().WriteInteger("Nexfin Format", "ECG format", 2);
    StoreShutdownSettings();
    std::string error;
    ASSERT_TRUE(SaveSystemIni(&error)) << error;

    std::vector<std::string> lines;
    SplitLines(test::ReadWholeFile(File("QENsystem.cfg")), lines);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[settings]");
    EXPECT_EQ(lines[1], "savesett.=2");

    ResetGlobals();
    ProgramDir = dir.str();
    SettingsProblems problems;
    ASSERT_TRUE(ReadSystemSettings(&problems));
    EXPECT_TRUE(problems.Empty()) << problems.MessageText();
    EXPECT_EQ(ResultsDir, "/home/user/QEN results");
    EXPECT_EQ(DefaultFormat, 6);
    EXPECT_EQ(CurrentDesktop, 3);
    EXPECT_EQ(SaveSettingsMode, 2);
    EXPECT_EQ(CsvSettings.ColRRI, 9);
    EXPECT_DOUBLE_EQ(CsvSettings.Gain, 2.5);
    EXPECT_EQ(NexfinSettings.EcgFormat, 2);
    const double lo[] = {0.0001, 0.0033, 0.05, 0.16, 0.5}, hi[] = {0.0033, 0.05, 0.16, 0.5, 0.9};
    for (int k = 0; k < BandCount; ++k) {
        EXPECT_TRUE(BandLimits.BandEnabled[k]);
        EXPECT_DOUBLE_EQ(BandLimits.BandMin[k], lo[k]);
        EXPECT_DOUBLE_EQ(BandLimits.BandMax[k], hi[k]);
    }
    // The keys of "Freq. Limits" stay in their order, band by band.
    const std::string text = test::ReadWholeFile(File("QENsystem.cfg"));
    // Each band key must be found after the previous one, in the order of Bands: enable, then min,
    // then max.
    size_t last = text.find("[Freq. Limits]");
    ASSERT_NE(last, std::string::npos);
    for (const SpectralBand& band : Bands)
        for (const char* key : {band.keys.enable, band.keys.min, band.keys.max}) {
            // Matching from a line start keeps a key from being found inside a longer one; for
            // example, "lf-enable=" is part of "ulf-enable=" and "vlf-enable=".
            const size_t at = text.find(std::string("\n") + key + "=", last);
            ASSERT_NE(at, std::string::npos) << key;
            last = at;
        }
}

TEST_F(SystemSettings, ShutdownWritesIntoAFileWithoutTheKeys)
{
    // The file has no Results directory key and no [Freq. Limits] section. The save adds the key
    // after the last line of [System] and appends the section, keeping LF line ends and writing
    // numbers short ("0", "0.003").
    ReadText("[settings]\nsavesett.=0\n[System]\nscreen=2\n");
    ResultsDir = "/r";
    BandLimits.BandEnabled = {false, true, true, true, false};
    BandLimits.BandMin = {0, 0.003, 0.04, 0.15, 0.4};
    BandLimits.BandMax = {0.003, 0.04, 0.15, 0.4, 1};
    StoreShutdownSettings();
    ASSERT_TRUE(SaveSystemIni());
    EXPECT_EQ(test::ReadWholeFile(File("QENsystem.cfg")),
              "[settings]\nsavesett.=0\n[System]\nscreen=2\nResults directory=/r\n"
              "[Freq. Limits]\n"
              "ulf-enable=0\nf-ulf-min=0\nf-ulf-max=0.003\n"
              "vlf-enable=1\nf-vlf-min=0.003\nf-vlf-max=0.04\n"
              "lf-enable=1\nf-lf-min=0.04\nf-lf-max=0.15\n"
              "hf-enable=1\nf-hf-min=0.15\nf-hf-max=0.4\n"
              "vhf-enable=0\nf-vhf-min=0.4\nf-vhf-max=1\n");
}

TEST_F(SystemSettings, BandLimitsWrittenUnderAGermanLocaleReadBackUnderC)
{
    // The current locale is kept so it can be restored after the read.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // Either common spelling of the German locale will do; with neither installed, the test is
    // skipped.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale installed";

    ReadText(Template("QENsystem.qwd"));
    // Every limit has decimals, which the German locale writes with a comma; the values must come
    // back exactly when read under C.
    BandLimits.BandMin = {0.0005, 0.0035, 0.045, 0.155, 0.405};
    BandLimits.BandMax = {0.0035, 0.045, 0.155, 0.405, 1.25};
    const auto expectedMin = BandLimits.BandMin;
    const auto expectedMax = BandLimits.BandMax;
    StoreShutdownSettings();
    ASSERT_TRUE(SaveSystemIni());

    std::setlocale(LC_ALL, "C");
    ResetGlobals();
    ProgramDir = dir.str();
    ASSERT_TRUE(ReadSystemSettings());
    std::setlocale(LC_ALL, previous.c_str());
    for (int k = 0; k < BandCount; ++k) {
        EXPECT_DOUBLE_EQ(BandLimits.BandMin[k], expectedMin[k]) << k;
        EXPECT_DOUBLE_EQ(BandLimits.BandMax[k], expectedMax[k]) << k;
    }
}

TEST_F(SystemSettings, MissingFileIsInstalledFromItsTemplate)
{
    // Only the template is present, with no .cfg, so the read has to install the file from it.
    fs::copy_file(test::SourceProgramDir() / "QENsystem.qwd", File("QENsystem.qwd"));
    SettingsProblems problems;
    ASSERT_TRUE(ReadSystemSettings(&problems));
    ASSERT_EQ(problems.Items().size(), 1u);
    EXPECT_EQ(problems.Items()[0].kind, SettingsProblem::Kind::Installed);
    EXPECT_EQ(problems.Items()[0].file, File("QENsystem.cfg"));
    // The installed copy has 250 lines, and every one is held for the exit.
    EXPECT_EQ(SystemCfgLines.size(), 250u);
    EXPECT_EQ(CurrentDesktop, 1);
    EXPECT_EQ(FinometerExt, "OUT");

    SaveSettingsMode = 1;
    // Mode 1 writes the held lines back: still 250 lines, with only the second one changed.
    ASSERT_TRUE(WriteSystemCfg());
    std::vector<std::string> lines;
    SplitLines(test::ReadWholeFile(File("QENsystem.cfg")), lines);
    EXPECT_EQ(lines.size(), 250u);
    EXPECT_EQ(lines[1], "savesett.=1");
}

TEST_F(SystemSettings, NoFileAndNoTemplateStillStarts)
{
    SettingsProblems problems;
    // With neither file nor template the read fails, but it reports one Missing item and leaves
    // the defaults in place.
    EXPECT_FALSE(ReadSystemSettings(&problems));
    ASSERT_EQ(problems.Items().size(), 1u);
    EXPECT_EQ(problems.Items()[0].kind, SettingsProblem::Kind::Missing);
    EXPECT_TRUE(SystemCfgLines.empty());
    EXPECT_EQ(CurrentDesktop, 1);
    EXPECT_EQ(DefaultFormat, 1);
    EXPECT_DOUBLE_EQ(BandLimits.BandMax[3], 0.4);
    // Saving creates the file.
    StoreShutdownSettings();
    ASSERT_TRUE(SaveSystemIni());
    IniDocument saved;
    ASSERT_TRUE(saved.Load(File("QENsystem.cfg")));
    // The default upper limit of band 3 is saved as "0.4".
    EXPECT_EQ(saved.ReadString("Freq. Limits", "f-hf-max", ""), "0.4");
}

TEST(SystemSettingsText, CleanExtension)
{
    struct Case {
        const char* text;
        const char* clean;
    };
    for (const Case& c : std::vector<Case>{{"OUT", "OUT"},
                                           {"txt", "txt"},
                                           {"ABCDE", "ABCD"},
                                           {".asc", "asc"},
                                           {"a*b?c[d]e", "abcd"},
                                           {"D-1", "D-1"},
                                           {"a b/c\\d|e(f)g", "abcd"},
                                           {"é_1.x", "é_1."},
                                           {"", "FB"},
                                           {"***", "FB"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CleanExtension(c.text, "FB"), c.clean);
    }
}
