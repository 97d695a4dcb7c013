// ctest-labels: convert-fixes settings
// What a converter's column dialog stored reads back unchanged at the next
// start: each converter runs on a file that fits choices at the ends of
// their ranges, writes its section of the system settings file, and the
// file is read again as a start-up reads it.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/CompilerQuirks.h"
#include "base/NumText.h"
#include "import/ChartConvert.h"
#include "import/ConvertDoubles.h"
#include "import/CsvConvert.h"
#include "import/FinometerConvert.h"
#include "import/SystemIniSections.h"
#include "import/TextConvert.h"
#include "settings/SettingsFiles.h"
#include "settings/SystemSettings.h"
#include "state/DataFileConverters.h"
#include "state/Variable.h"
#include "support/Fixtures.h"

using namespace qen;
using namespace qen::convert;

namespace
{

// Rows of columns values; every value of row i is 1000 + i/100, so that any
// column passes as RR intervals (gain 0.01), heart rates or running times
// (gain 100000).
std::string Rows(int rows, int columns, char separator, bool quoted = false, int firstRow = 0)
{
    // Every value of a row is equal. For example, row 150 gives 1000 + 1.5, written "1001.50".
    // With quoted set, each value is wrapped in double quotes.
    std::string t;
    for (int i = firstRow; i < firstRow + rows; ++i) {
        const std::string v = FormatFixed(1000 + i / 100.0, 2);
        for (int c = 0; c < columns; ++c) {
            // A separator goes only between values, never after the last one of a row.
            if (c)
                t += separator;
            t += quoted ? "\"" + v + "\"" : v;
        }
        t += "\r\n";
    }
    return t;
}

// n copies of line, each ending in CRLF. These are used as head lines above the data so that
// offsets up to 1000 can be chosen.
std::string Lines(int n, const std::string& line)
{
    std::string t;
    for (int i = 0; i < n; ++i)
        t += line + "\r\n";
    return t;
}

// A Chart export: a head line, then samples every millisecond in column 1
// and 15 channels.
std::string ChartExport(int samples)
{
    // After the head line, each sample line has its time in column 1 with three decimals (i = 1500
    // gives "1.500") followed by 15 equal channel values. That makes 16 columns, so "Column 16" is
    // the last list item.
    std::string t = "Interval=\t0.001 s\r\n";
    for (int i = 0; i < samples; ++i) {
        t += FormatFixed(i / 1000.0, 3);
        QEN_GCC12_STRING_COPY_BEGIN
        for (int c = 1; c < 16; ++c)
            t += "\t" + FormatFixed(1000 + i / 100.0, 2);
        QEN_GCC12_STRING_COPY_END
        t += "\r\n";
    }
    return t;
}

// convert is the converter under test, and record is the global settings record it fills and the
// next start reads back into. keys lists the settings that format stores, because not every format
// has every key.
struct Case {
    const char* name;
    bool (*convert)(ConvertServices&, ConvertFacts*);
    TImportSettings* record;
    const char* fileName;
    std::string text;
    TImportSettings chosen; // what the user leaves in the dialog
    std::vector<SettingsKey> keys;
};

// Columns are narrowed to uint8_t, so 255 is the largest column that fits; a larger value would
// wrap. EcgFormat is narrowed to int16_t.
TImportSettings Choice(int offset, int rri, int sbp, int mbp, int dbp, double gain, int format,
                       bool mbpRecorded = false, int markers = 0, bool showMarkers = false)
{
    TImportSettings s;
    s.Offset = offset;
    s.ColRRI = uint8_t(rri);
    s.ColSBP = uint8_t(sbp);
    s.ColMBP = uint8_t(mbp);
    s.ColDBP = uint8_t(dbp);
    s.Gain = gain;
    s.EcgFormat = int16_t(format);
    s.MBPRecorded = mbpRecorded;
    s.ColMarkers = uint8_t(markers);
    s.ShowMarkers = showMarkers;
    return s;
}

// The key lists differ by format. Chart has no MBP column and no MBP flag, text has no MBP flag,
// and Finometer adds the markers column and the show-markers flag.
std::vector<Case> Cases()
{
    using K = SettingsKey;
    const std::vector<K> csvKeys = {K::Offset,    K::RRIColumn, K::SBPColumn, K::MBPColumn,
                                    K::DBPColumn, K::Gain,      K::EcgFormat, K::MBP};
    const std::vector<K> finometerKeys = {
        K::Offset,        K::RRIColumn, K::SBPColumn, K::MBPColumn,   K::DBPColumn,
        K::MarkersColumn, K::Gain,      K::EcgFormat, K::ShowMarkers, K::MBP};
    const std::vector<K> chartKeys = {K::Offset,    K::RRIColumn, K::SBPColumn,
                                      K::DBPColumn, K::Gain,      K::EcgFormat};
    const std::vector<K> textKeys = {K::Offset,    K::RRIColumn, K::SBPColumn, K::MBPColumn,
                                     K::DBPColumn, K::Gain,      K::EcgFormat};
    // Columns of the CSV formats are numbered from 1 up to the file's last
    // (at most 255); the offset goes from 0 to 21.
    const std::string csv255 = Rows(60, 255, ';');
    // The same table with every value in double quotes.
    const std::string nexfin255 = Rows(60, 255, ';', true);
    // Finometer files have at most 32 columns.
    const std::string finometer = "Time\tBeat data\r\n" + Rows(60, 32, '\t');
    // Most formats are run once at the low end and once at the high end: columns 1 and 255 (or
    // 32), offsets 0 and 21 (Chart and text up to 1000), and gains 0.01 and 100000. In the text
    // case "MBP calculated", MBP 32 is the item after "Column 32", which the system settings tests
    // call "CALCULATED".
    return {
        {"MS-Excel, first columns and smallest gain", &ConvertExcelDataFile, &CsvSettings, "a.csv",
         csv255, Choice(0, 1, 255, 255, 255, 0.01, 0, true), csvKeys},
        {"MS-Excel, last columns and largest gain", &ConvertExcelDataFile, &CsvSettings, "b.csv",
         csv255, Choice(21, 255, 1, 1, 1, 100000, 2, false), csvKeys},
        {"Nexfin, first columns", &ConvertNexfinDataFile, &NexfinSettings, "c.csv", nexfin255,
         Choice(0, 1, 255, 255, 255, 0.01, 0, true), csvKeys},
        {"Nexfin, last columns", &ConvertNexfinDataFile, &NexfinSettings, "d.csv", nexfin255,
         Choice(21, 255, 1, 1, 1, 100000, 2, false), csvKeys},
        {"Finometer, markers off in the last column", &ConvertFinometerDataFile, &FinometerSettings,
         "e.OUT", finometer, Choice(0, 32, 1, 1, 1, 0.01, 0, true, 32, false), finometerKeys},
        {"Finometer, markers off in the first column", &ConvertFinometerDataFile,
         &FinometerSettings, "f.OUT", finometer,
         Choice(21, 1, 32, 32, 32, 100000, 2, false, 1, false), finometerKeys},
        {"Finometer, markers shown", &ConvertFinometerDataFile, &FinometerSettings, "g.OUT",
         finometer, Choice(1, 2, 3, 4, 5, 1, 1, true, 6, true), finometerKeys},
        // The Chart and text lists are stored by item: "Column 1" is 0.
        {"Chart, \"Column 1\" and no head lines", &ConvertChartDataFile, &ChartSettings, "h.txt",
         ChartExport(60), Choice(0, 0, 0, 0, 0, 0.1, 0), chartKeys},
        {"Chart, \"Column 16\" below 1000 head lines", &ConvertChartDataFile, &ChartSettings,
         "i.txt", ChartExport(1100), Choice(1000, 15, 15, 0, 15, 100000, 1), chartKeys},
        {"Text, \"Column 1\" everywhere", &ConvertTextDataFile, &TextSettings, "j.dat",
         Rows(40, 32, ' '), Choice(0, 0, 0, 0, 0, 0.01, 0), textKeys},
        {"Text, \"Column 32\" and MBP calculated", &ConvertTextDataFile, &TextSettings, "k.dat",
         Lines(1000, "head") + Rows(40, 32, ' '), Choice(1000, 31, 31, 32, 31, 100000, 2),
         textKeys},
        {"Text, MBP in \"Column 32\"", &ConvertTextDataFile, &TextSettings, "l.dat",
         Rows(40, 32, ' '), Choice(0, 0, 0, 31, 0, 1, 1), textKeys},
    };
}

// Compares only the keys the format stores. Columns are cast to int so that a failure prints
// numbers instead of uint8_t characters. Gain is compared exactly, so 0.01 and 100000 must survive
// writing to text and reading back without rounding.
void ExpectStored(const TImportSettings& back, const TImportSettings& chosen,
                  const std::vector<SettingsKey>& keys)
{
    for (const SettingsKey k : keys) {
        switch (k) {
        case SettingsKey::Offset:
            EXPECT_EQ(back.Offset, chosen.Offset);
            break;
        case SettingsKey::RRIColumn:
            EXPECT_EQ(int(back.ColRRI), int(chosen.ColRRI));
            break;
        case SettingsKey::SBPColumn:
            EXPECT_EQ(int(back.ColSBP), int(chosen.ColSBP));
            break;
        case SettingsKey::MBPColumn:
            EXPECT_EQ(int(back.ColMBP), int(chosen.ColMBP));
            break;
        case SettingsKey::DBPColumn:
            EXPECT_EQ(int(back.ColDBP), int(chosen.ColDBP));
            break;
        case SettingsKey::MarkersColumn:
            EXPECT_EQ(int(back.ColMarkers), int(chosen.ColMarkers));
            break;
        case SettingsKey::Gain:
            EXPECT_EQ(back.Gain, chosen.Gain);
            break;
        case SettingsKey::EcgFormat:
            EXPECT_EQ(back.EcgFormat, chosen.EcgFormat);
            break;
        case SettingsKey::ShowMarkers:
            EXPECT_EQ(back.ShowMarkers, chosen.ShowMarkers);
            break;
        case SettingsKey::MBP:
            EXPECT_EQ(back.MBPRecorded, chosen.MBPRecorded);
            break;
        }
    }
}

using SettingsRoundTrip = test::ProgramFolderTest;

} // namespace

TEST_F(SettingsRoundTrip, WhatTheConvertersStoreReadsBackUnchanged)
{
    // Puts the templates into the test folder, so the first read below has a file to start from.
    CopyTemplates();
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        ResetGlobals();
        // Points the settings read at the test folder rather than at the folder the test binary
        // runs in.
        ProgramDir = dir.str();
        ASSERT_TRUE(ReadSystemSettings());
        // The converters read the file named by the DataFileName global.
        DataFileName = dir.write(c.fileName, c.text);

        doubles::ScriptedColumnDialog dialog;
        doubles::RecordingMessages messages;
        SystemIniSections sections(SystemIni());
        doubles::TestFileSystem files;
        doubles::RecordingProgress progress;
        // The last member is a callable that returns the name it is given unchanged; its bool
        // argument is ignored.
        ConvertServices sv{dialog, messages, sections,
                           files,  progress, [](const std::string& name, bool) { return name; }};
        // The scripted dialog overwrites whatever the converter proposes with c.chosen, as a user
        // editing every field would.
        dialog.Continue([&c](TImportSettings& s) { s = c.chosen; });
        // The converter must return false here. Otherwise the failure shows the text of the last
        // message box, or "no message" if none was shown.
        ASSERT_FALSE(c.convert(sv, nullptr))
            << (messages.boxes.empty() ? std::string("no message") : messages.boxes.back().text);
        // Writes the section the converter stored to disk; without this, the next start would read
        // the old file.
        ASSERT_TRUE(SaveSystemIni());

        // The next start.
        ResetGlobals();
        ProgramDir = dir.str();
        SettingsProblems problems;
        ASSERT_TRUE(ReadSystemSettings(&problems));
        // An empty message means no stored value was found out of range and replaced by a default.
        EXPECT_EQ(problems.MessageText(), "");
        // record points at the same global the converter filled, which the start-up read has now
        // refilled.
        ExpectStored(*c.record, c.chosen, c.keys);
    }
}
