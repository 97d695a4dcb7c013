// ctest-labels: settings mainwindow-fixes commands view-fixes
#include <clocale>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/IniDocument.h"
#include "settings/SettingsFiles.h"
#include "state/SettingsSlots.h"
#include "state/SlotNumber.h"
#include "state/Variable.h"
#include "support/Fixtures.h"

using namespace qen;
namespace fs = std::filesystem;

namespace
{

// The file is read whole and split with SplitLines, the same splitter the loader's tests rely on,
// so line counts agree with what the code under test sees.
std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> lines;
    SplitLines(test::ReadWholeFile(path), lines);
    return lines;
}

// 250 lines "v\r\n" from a function of the slot number.
template <typename F> std::string SlotText(F value, int count = SettingsSlots)
{
    // Slots run from 1 to count, so SlotText(f, 100) yields only slots 1..100. Each value goes
    // through std::to_string, so 64-bit and negative values are written exactly.
    std::string text;
    for (int k = 1; k <= count; ++k)
        text += std::to_string(value(k)) + "\r\n";
    return text;
}

using SettingsFiles = test::ProgramFolderTest;

// A template's values as a record of its kind.
template <SlotRecord R = SlotRecord::Profile>
SettingsRecord<R> ReadTemplate(const std::string& name)
{
    // Templates are read from the source program folder, not the test's temporary folder. Every
    // one of the SettingsSlots lines must be found before the values are copied into a record of
    // kind R.
    SlotFile f;
    EXPECT_TRUE(ReadSlotFile((test::SourceProgramDir() / name).string(), f)) << name;
    for (int k = 1; k <= SettingsSlots; ++k)
        EXPECT_TRUE(f.found[k]) << name << " line " << k;
    SettingsRecord<R> record;
    record.FileValues() = f.values;
    return record;
}

} // namespace

// The slot kinds of the display-profile pages: every flag slot holds 0 or 1,
// every list slot an index of its list, every colour slot an RGB value.
TEST(SettingsTemplates, ProfilesHoldValuesTheirSlotsAllow)
{
    // Slot numbers are grouped by kind. Directions must lie in 0..6 and patterns in 0..7. Colours
    // must lie in 0..0xFFFFFF, which rejects values with high bits set such as system colours, so
    // a template must hold plain RGB in these slots.
    const std::set<int> flags = {10, 11, 47,  39,  40,  41,  159, 160, 161, 162, 163, 164, 93, 94,
                                 95, 98, 129, 130, 131, 210, 211, 212, 60,  61,  62,  67,  69, 38};
    const std::set<int> directions = {46, 105, 158, 96, 128, 216, 59};
    const std::set<int> patterns = {165, 25, 31, 171, 172, 173, 30, 42, 213, 214, 215};
    const std::set<int> colours = {
        1,   2,   3,   4,   5,   6,   7,   8,   9,   12,  13,  14,  18,  24,  48,  49,  20,
        21,  22,  23,  102, 103, 104, 106, 107, 108, 109, 110, 111, 112, 113, 114, 116, 147,
        148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 15,  16,  78,  79,  80,  81,  82,
        83,  84,  86,  87,  88,  89,  90,  92,  97,  117, 118, 119, 120, 121, 122, 123, 124,
        125, 126, 127, 140, 17,  19,  198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208,
        209, 51,  52,  53,  54,  55,  56,  57,  58,  64,  65,  66,  68};
    // Six templates: standard, presentation and custom profiles in both file-name families.
    for (const char* name : {"QENstandard.qwd", "QENpresenta.qwd", "QENcustom.qwd", "qzQENsta.qwd",
                             "qzQENpre.qwd", "qzQENcus.qwd"}) {
        SCOPED_TRACE(name);
        const ProfileRecord p = ReadTemplate(name);
        const SlotValues& v = p.FileValues();
        for (int s : flags)
            EXPECT_TRUE(v[s] == 0 || v[s] == 1) << "flag slot " << s;
        for (int s : directions)
            EXPECT_TRUE(v[s] >= 0 && v[s] <= 6) << "direction slot " << s;
        for (int s : patterns)
            EXPECT_TRUE(v[s] >= 0 && v[s] <= 7) << "pattern slot " << s;
        for (int s : colours)
            EXPECT_TRUE(v[s] >= 0 && v[s] <= 0xFFFFFF) << "colour slot " << s;
        // Lines a reader can tell apart from their background.
        EXPECT_NE(p[timeview::RRIColour], p[timeview::PlotBack]);
        // Like the line above, each plotted line must differ from its plot background in the same
        // template.
        EXPECT_NE(p[ar::Line], p[ar::Look.plotBack]);
        EXPECT_NE(p[fft::LineColour], p[fft::Look.plotBack]);
    }
}

TEST(SettingsTemplates, CommonSettingsAreUsableDefaults)
{
    for (const char* name : {"QENcommon.qwd", "qzQENcom.qwd"}) {
        SCOPED_TRACE(name);
        const CommonRecord c = ReadTemplate<SlotRecord::Common>(name);
        // Only slots marked checked carry a min/max range to test against; the rest are free
        // values.
        for (const CommonSlot& r : CommonSlots()) {
            if (r.checked) {
                EXPECT_TRUE(c[r] >= r.min && c[r] <= r.max) << "slot " << SlotNumber::Of(r);
            }
        }
        EXPECT_GE(c[common::SelectedBP], 1);
        // SegmentedAutoScale must be 0 in the template, which matches what loading forces it to.
        EXPECT_EQ(c[common::SegmentedAutoScale], 0);
        EXPECT_LT(c[common::RRIAxisMin], c[common::RRIAxisMax]);
        EXPECT_LT(c[common::BPAxisMin], c[common::BPAxisMax]);
        // Manual spectral and frequency axes: minimum below maximum.
        for (auto [lo, hi] : std::vector<std::pair<int, int>>{{10, 11},
                                                              {12, 13},
                                                              {27, 28},
                                                              {29, 30},
                                                              {62, 63},
                                                              {64, 65},
                                                              {66, 67},
                                                              {73, 74},
                                                              {76, 77},
                                                              {79, 80},
                                                              {103, 104},
                                                              {110, 111},
                                                              {127, 128},
                                                              {129, 130},
                                                              {135, 136},
                                                              {142, 143},
                                                              {144, 145},
                                                              {146, 147}})
            EXPECT_LT(c.FileValues()[lo], c.FileValues()[hi]) << "slots " << lo << ", " << hi;
        EXPECT_EQ(c[common::NuLowLimit], 4000); // n.u. base from 0.04 Hz
        // A valid spectrum type lies in 1..3 and a window index in 0..11.
        const int64_t type = c[common::fftwindow::SpectrumType];
        EXPECT_TRUE(type >= 1 && type <= 3);
        const int64_t window = c[common::fftwindow::WindowIndex];
        EXPECT_TRUE(window >= 0 && window <= 11);
    }
}

TEST(SettingsTemplates, EverySettingsFileHasATemplate)
{
    // Ten settings files, five per edition; each needs a template next to the program under the
    // name TemplateName gives.
    for (const char* cfg :
         {"QENstandard.cfg", "QENpresenta.cfg", "QENcustom.cfg", "QENcommon.cfg", "QENsystem.cfg",
          "qzQENsta.cfg", "qzQENpre.cfg", "qzQENcus.cfg", "qzQENcom.cfg", "qzQENsys.cfg"}) {
        SCOPED_TRACE(cfg);
        const auto dirPath = test::SourceProgramDir();
        EXPECT_TRUE(fs::exists(dirPath / TemplateName(cfg)));
    }
    EXPECT_EQ(TemplateName("QENcustom.cfg"), "QENcustom.qwd");
    EXPECT_EQ(TemplateName("qzQENsys.cfg"), "qzQENsys.qwd");
    // Everything from the first dot is replaced, so "my.settings.cfg" becomes "my.qwd", not
    // "my.settings.qwd".
    EXPECT_EQ(TemplateName("my.settings.cfg"), "my.qwd");
}

TEST_F(SettingsFiles, LoadAndSaveRoundTripEveryFile)
{
    // Profile p slot k holds p*100000 + k; for example, profile 3 slot 7 holds 300007. This makes
    // every value distinct, so any slot shift or profile mix-up shows.
    auto profileValue = [](int p) { return [p](int k) { return int64_t(p) * 100000 + k; }; };
    // Scaled limits beyond 32 bits and negative values survive.
    auto commonValue = [](int k) {
        // Slot 13 holds 5000000000 and slot 20 holds -250. Slot 106, the stored SelectedBP, holds
        // a valid 2, and every other slot holds its own number.
        return k == 13    ? int64_t(5000000000)
               : k == 20  ? int64_t(-250)
               : k == 106 ? int64_t(2)
                          : int64_t(k);
    };
    dir.write("QENstandard.cfg", SlotText(profileValue(1)));
    dir.write("QENpresenta.cfg", SlotText(profileValue(2)));
    dir.write("QENcustom.cfg", SlotText(profileValue(3)));
    dir.write("QENcommon.cfg", SlotText(commonValue));

    // The same load runs with and without a trailing slash, so joining the folder and file name
    // must work either way.
    for (const std::string& folder : {dir.str(), dir.str() + "/"}) {
        SCOPED_TRACE(folder);
        ProgramDir = folder;
        SettingsProblems problems;
        LoadAllSettings(problems);
        EXPECT_TRUE(problems.Empty()) << problems.MessageText();
        for (int p = 1; p <= 3; ++p)
            for (int k = 1; k <= SettingsSlots; ++k)
                ASSERT_EQ(DesktopSettings[p].FileValues()[k], profileValue(p)(k)) << p << "/" << k;
        for (int k = 1; k <= SettingsSlots; ++k)
            if (k != 47) {
                ASSERT_EQ(CommonSettings.FileValues()[k], commonValue(k)) << k;
            }
    }

    SelectedBP = 0; // no window chose one: the stored choice stays
    std::string error;
    ASSERT_TRUE(SaveAllSettings(&error)) << error;
    EXPECT_EQ(test::ReadWholeFile(File("QENcustom.cfg")), SlotText(profileValue(3)));
    EXPECT_EQ(test::ReadWholeFile(File("QENstandard.cfg")), SlotText(profileValue(1)));
    EXPECT_EQ(test::ReadWholeFile(File("QENpresenta.cfg")), SlotText(profileValue(2)));
    // Slot 47 comes back as 0, the value loading left in the record.
    EXPECT_EQ(test::ReadWholeFile(File("QENcommon.cfg")),
              SlotText([&](int k) { return k == 47 ? int64_t(0) : commonValue(k); }));
}

TEST_F(SettingsFiles, SaveWritesSelectedBPOnLine106AndLoadClearsSlot47)
{
    CopyTemplates();
    // Slot 47 is set to 1 and slot 106 to 2; every other slot holds 7.
    dir.write("QENcommon.cfg", SlotText([](int k) { return k == 47 ? 1 : k == 106 ? 2 : 7; }));
    LoadCommonSettings();
    EXPECT_EQ(CommonSettings[common::SegmentedAutoScale], 0);
    EXPECT_EQ(CommonSettings[common::SelectedBP], 2);

    // On save, a nonzero SelectedBP overrides the stored one. Index 105 of the line list is slot
    // 106, index 46 is slot 47, and saving keeps the 1 set here.
    SelectedBP = 3;
    CommonSettings[common::SegmentedAutoScale] = 1;
    ASSERT_TRUE(SaveAllSettings());
    const auto lines = Lines(File("QENcommon.cfg"));
    ASSERT_EQ(lines.size(), 250u);
    EXPECT_EQ(lines[105], "3");
    EXPECT_EQ(lines[46], "1");
    // Saving also copies SelectedBP into the record itself.
    EXPECT_EQ(CommonSettings[common::SelectedBP], 3);

    // Reloading clears slot 47 again but keeps the saved choice 3.
    LoadCommonSettings();
    EXPECT_EQ(CommonSettings[common::SegmentedAutoScale], 0);
    EXPECT_EQ(CommonSettings[common::SelectedBP], 3);
    // SaveAllSettings writes the three profile files as well, each with all 250 lines.
    for (const char* name : {"QENcustom.cfg", "QENstandard.cfg", "QENpresenta.cfg"})
        EXPECT_EQ(Lines(File(name)).size(), 250u) << name;
}

TEST_F(SettingsFiles, QZEditionUsesItsOwnFiles)
{
    // 'h' selects the qz file names, and ProgramDir is set after the flavour is applied.
    ApplyBuildFlavour('h');
    ProgramDir = dir.str();
    CopyTemplates();
    SettingsProblems problems;
    LoadAllSettings(problems); // every file missing: installed from its template
    // Three profiles and the common file are loaded; each was absent and is reported as Installed
    // from its template.
    ASSERT_EQ(problems.Items().size(), 4u);
    for (const SettingsProblem& p : problems.Items())
        EXPECT_EQ(p.kind, SettingsProblem::Kind::Installed);
    for (const char* name : {"qzQENcus.cfg", "qzQENsta.cfg", "qzQENpre.cfg", "qzQENcom.cfg"}) {
        EXPECT_TRUE(fs::exists(File(name))) << name;
        // Each installed copy equals its template byte for byte.
        EXPECT_EQ(test::ReadWholeFile(File(name)), test::ReadWholeFile(File(TemplateName(name))));
    }
    // The QEN names of the other edition stay untouched.
    EXPECT_FALSE(fs::exists(File("QENcommon.cfg")));
    // Profile 2 is the presentation profile, so its record must equal the qz presentation
    // template.
    EXPECT_EQ(DesktopSettings[2], ReadTemplate("qzQENpre.qwd"));
}

// A damaged or missing file never stops the program and never shifts slots:
// each line that cannot be used takes the template's value.
TEST_F(SettingsFiles, DamagedFilesFallBackToTheTemplate)
{
    CopyTemplates();
    const CommonRecord tmpl = ReadTemplate<SlotRecord::Common>("QENcommon.qwd");
    // Values within the ranges of the checked slots, distinct from the template's.
    const auto fileValue = [](int k) -> int64_t {
        switch (k) {
        case 5:
            return 120;
        case 6:
            return 3;
        case 7:
            return 4;
        case 43:
            return 20;
        case 81:
            return 30;
        case 106:
            return 4;
        default:
            return 1000 + k;
        }
    };

    struct Case {
        const char* name;
        std::string content; // "" with exists = false: no file
        bool exists;
        SettingsProblem::Kind kind;
        int badCount;
        std::vector<int> fromTemplate; // slots expected to hold the template's value
        std::vector<int> fromFile;     // slots expected to hold fileValue
    };
    // Only slots 1..100 are written, so 150 slots are missing; slot 100 must still be read
    // although its line has no ending.
    std::string truncated = SlotText(fileValue, 100);
    truncated.resize(truncated.size() - 2); // the last line lost its end
    std::string garbled = SlotText(fileValue);
    {
        std::vector<std::string> lines;
        SplitLines(garbled, lines);
        // lines[i] holds slot i + 1.
        lines[9] = "abc";                  // slot 10: no integer
        // Only the leading integer is used, so slot 11 reads -12 and is not counted as bad. That
        // leaves slots 5, 6 and 10, a badCount of 3.
        lines[10] = "  -12 text";          // slot 11: integer, the rest ignored
        lines[4] = "0";                    // slot 5 (segment length) out of range
        lines[5] = "99999999999999999999"; // slot 6: does not fit
        garbled.clear();
        for (const auto& l : lines)
            garbled += l + "\r\n";
    }
    // Expected results: a missing file is installed with 0 bad lines, an empty file has all 250
    // bad, the truncated file 150 and the garbled file 3.
    const std::vector<Case> cases = {
        {"missing", "", false, SettingsProblem::Kind::Installed, 0, {1, 5, 106, 250}, {}},
        {"empty", "", true, SettingsProblem::Kind::BadValues, 250, {1, 5, 106, 250}, {}},
        {"truncated",
         truncated,
         true,
         SettingsProblem::Kind::BadValues,
         150,
         {101, 106, 250},
         {1, 5, 81, 100}},
        {"garbled",
         garbled,
         true,
         SettingsProblem::Kind::BadValues,
         3,
         {5, 6, 10},
         {1, 9, 12, 106, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = File("QENcommon.cfg");
        // The old file is removed and the record reset before each case, so the missing case truly
        // has no file and each value comes from this load alone.
        fs::remove(path);
        if (c.exists)
            dir.write("QENcommon.cfg", c.content);
        CommonSettings = CommonRecord{};
        SettingsProblems problems;
        // Loading succeeds in every case because the template is there to fill the gaps.
        EXPECT_TRUE(LoadCommonSettings(&problems));
        ASSERT_EQ(problems.Items().size(), 1u);
        EXPECT_EQ(problems.Items()[0].kind, c.kind);
        EXPECT_EQ(problems.Items()[0].file, path);
        EXPECT_EQ(problems.Items()[0].count, c.badCount);
        // A file installed from its template is no problem to tell the user.
        if (c.kind == SettingsProblem::Kind::Installed)
            EXPECT_EQ(problems.MessageText(), "");
        else
            EXPECT_NE(problems.MessageText().find(path), std::string::npos);
        for (int s : c.fromTemplate)
            EXPECT_EQ(CommonSettings.FileValues()[s], tmpl.FileValues()[s]) << "slot " << s;
        for (int s : c.fromFile)
            EXPECT_EQ(CommonSettings.FileValues()[s], fileValue(s)) << "slot " << s;
        // Whatever the file held, slot 47 ends up 0 after loading.
        EXPECT_EQ(CommonSettings[common::SegmentedAutoScale], 0);
    }
    // The garbled case runs last, so slot 11 still holds the parsed -12.
    EXPECT_EQ(CommonSettings.FileValues()[11], -12);
}

TEST_F(SettingsFiles, NoFileAndNoTemplateGivesBuiltInValues)
{
    // No templates are copied here, so both loads find neither file nor template, return false and
    // report Missing.
    SettingsProblems problems;
    EXPECT_FALSE(LoadDesktop("QENstandard.cfg", 1, &problems));
    EXPECT_FALSE(LoadCommonSettings(&problems));
    ASSERT_EQ(problems.Items().size(), 2u);
    EXPECT_EQ(problems.Items()[0].kind, SettingsProblem::Kind::Missing);
    EXPECT_EQ(problems.Items()[1].kind, SettingsProblem::Kind::Missing);
    // Without any source, the profile's colour slot stays 0.
    EXPECT_EQ(DesktopSettings[1][timeview::RRIColour], 0);
    // Slots that reading repairs still get a usable value.
    for (const CommonSlot& r : CommonSlotsRepairedOnReading()) {
        if (r.checked) {
            EXPECT_TRUE(CommonSettings[r] >= r.min && CommonSettings[r] <= r.max)
                << SlotNumber::Of(r);
        }
    }
    // The built-in values are a segment length of 60 and a model order of 16.
    EXPECT_EQ(CommonSettings[common::SegmentLength], 60); // segment length
    EXPECT_EQ(CommonSettings[common::ARModelOrder], 16);  // model order
    // Failing to load creates no file.
    EXPECT_FALSE(fs::exists(File("QENstandard.cfg")));
    // A profile number outside 1..3 reads nothing.
    EXPECT_FALSE(LoadDesktop("QENstandard.cfg", 4, &problems));
}

TEST_F(SettingsFiles, InstallCopiesExactly250Lines)
{
    // A short LF template: its lines, then empty lines up to 250.
    std::string shortTemplate;
    // 200 LF-ended lines; the copy gets 50 more '\n' lines, the same ending as the template, to
    // make 250.
    for (int k = 1; k <= 200; ++k)
        shortTemplate += std::to_string(k) + "\n";
    dir.write("QENcustom.qwd", shortTemplate);
    // An existing settings file is overwritten by the install.
    dir.write("QENcustom.cfg", "old\r\n");
    ASSERT_TRUE(InstallDefaultFile("QENcustom.cfg"));
    const std::string copy = test::ReadWholeFile(File("QENcustom.cfg"));
    EXPECT_EQ(copy, shortTemplate + std::string(50, '\n'));

    // An installed short template reads without complaint; its empty lines are 0.
    SettingsProblems problems;
    SlotValues& custom = DesktopSettings[3].FileValues();
    // Slot 250 is set to 9 first, so reading 0 afterwards proves that empty lines are loaded as 0
    // and not left as they were.
    custom[250] = 9;
    LoadDesktop("QENcustom.cfg", 3, &problems);
    EXPECT_TRUE(problems.Empty()) << problems.MessageText();
    EXPECT_EQ(custom[200], 200);
    EXPECT_EQ(custom[201], 0);
    EXPECT_EQ(custom[250], 0);

    // A longer template is cut at 250 lines.
    dir.write("QENcommon.qwd", SlotText([](int k) { return k; }) + "251\r\n252\r\n");
    ASSERT_TRUE(InstallDefaultFile("QENcommon.cfg"));
    EXPECT_EQ(test::ReadWholeFile(File("QENcommon.cfg")), SlotText([](int k) { return k; }));

    // Without a template the file stays as it is.
    dir.write("QENstandard.cfg", "keep me\r\n");
    // With no template, InstallDefaultFile returns false and leaves the existing file as it is.
    EXPECT_FALSE(InstallDefaultFile("QENstandard.cfg"));
    EXPECT_EQ(test::ReadWholeFile(File("QENstandard.cfg")), "keep me\r\n");
}

TEST_F(SettingsFiles, InstallDefaultFilesReplacesAllFive)
{
    // Both editions are run; Edition, set by ApplyBuildFlavour, picks each name from the file-name
    // arrays.
    for (char flavour : {'c', 'h'}) {
        ApplyBuildFlavour(flavour);
        ProgramDir = dir.str();
        SCOPED_TRACE(flavour);
        CopyTemplates();
        const std::vector<const char*> names = {
            SystemFileNames[Edition], CommonFileNames[Edition], CustomFileNames[Edition],
            StandardFileNames[Edition], PresentationFileNames[Edition]};
        for (const char* n : names)
            dir.write(n, "changed by the user\r\n");
        InstallDefaultFiles();
        for (const char* n : names) {
            const std::string copy = test::ReadWholeFile(File(n));
            const std::string tmpl = test::ReadWholeFile(File(TemplateName(n)));
            std::vector<std::string> tmplLines;
            SplitLines(tmpl, tmplLines);
            // The template, then empty lines up to 250 (the slot files have all 250).
            std::string padded = tmpl;
            // The expected copy pads the template with CRLF lines up to 250.
            for (size_t i = tmplLines.size(); i < 250; ++i)
                padded += "\r\n";
            EXPECT_EQ(copy, padded) << n;
            EXPECT_EQ(Lines(File(n)).size(), 250u) << n;
        }
    }
}

TEST_F(SettingsFiles, SaveFailureIsReportedAndOtherFilesAreStillWritten)
{
    // The custom profile's name is taken by a folder: that write fails.
    fs::create_directories(dir.path() / "QENcustom.cfg" / "x");
    std::string error;
    EXPECT_FALSE(SaveAllSettings(&error));
    // The error text names the file that failed, and the standard and common files are still
    // written in full.
    EXPECT_NE(error.find("QENcustom.cfg"), std::string::npos);
    EXPECT_EQ(Lines(File("QENstandard.cfg")).size(), 250u);
    EXPECT_EQ(Lines(File("QENcommon.cfg")).size(), 250u);
}

TEST_F(SettingsFiles, GetFileInfo)
{
    struct Case {
        const char* content;
        const char* count;
    };
    // Count strings are line counts. "a\n\nb\n" gives 3 because the empty line counts and the
    // final newline starts no new line. An unterminated last line still counts, as in the header
    // case.
    for (const Case& c : std::vector<Case>{{"", "0"},
                                           {"0 800 120 90 70\n", "1"},
                                           {"Header line\r\n1 2\r\n3 4", "3"},
                                           {"a\n\nb\n", "3"}}) {
        SCOPED_TRACE(c.content);
        const std::string path = dir.write("rec.VOR", c.content);
        // The outputs are preset to "?" so each check proves GetFileInfo wrote them.
        std::string count = "?", date = "?", time = "?";
        ASSERT_TRUE(GetFileInfo(path, count, date, time));
        EXPECT_EQ(count, c.count);

        // Date and time are the file's modification time in local time, formatted with %x and %X
        // under the current locale.
        struct stat st {
        };
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        std::tm local{};
        const std::time_t mtime = st.st_mtime;
        localtime_r(&mtime, &local);
        char buf[64];
        std::strftime(buf, sizeof buf, "%x", &local);
        EXPECT_EQ(date, buf);
        std::strftime(buf, sizeof buf, "%X", &local);
        EXPECT_EQ(time, buf);
    }
    // On a missing file GetFileInfo returns false and leaves all three outputs untouched, hence
    // "cdt".
    std::string count = "c", date = "d", time = "t";
    EXPECT_FALSE(GetFileInfo(File("missing.VOR"), count, date, time));
    EXPECT_EQ(count + date + time, "cdt");
}

TEST_F(SettingsFiles, UnreadableFileUsesTheTemplatesValues)
{
    CopyTemplates();
    // The name is taken by a folder: it can be neither read nor replaced.
    fs::create_directories(dir.path() / "QENpresenta.cfg" / "x");
    SettingsProblems problems;
    // An unreadable file makes the load return false and report Unreadable. Its values come from
    // the template, and the folder is left in place.
    EXPECT_FALSE(LoadDesktop("QENpresenta.cfg", 2, &problems));
    ASSERT_EQ(problems.Items().size(), 1u);
    EXPECT_EQ(problems.Items()[0].kind, SettingsProblem::Kind::Unreadable);
    EXPECT_EQ(DesktopSettings[2], ReadTemplate("QENpresenta.qwd"));
    EXPECT_TRUE(fs::is_directory(File("QENpresenta.cfg")));
}

TEST(FileInfo, CountsLinesWhateverTheirEnds)
{
    test::TempDir dir;
    struct Case {
        const char* text;
        const char* lines;
    };
    // CR, LF and CRLF each end a line, and CRLF counts once, so "a\r\n\r\nb" has 3 lines and
    // "a\rb" has 2.
    for (const Case& c : {Case{"a\rb\rc\r", "3"}, Case{"a\r\nb\r\n", "2"}, Case{"a\nb", "2"},
                          Case{"a\rb", "2"}, Case{"a\r\n\r\nb", "3"}, Case{"", "0"}}) {
        SCOPED_TRACE(c.text);
        const std::string file = dir.write("f.VOR", c.text);
        std::string count, date, time;
        ASSERT_TRUE(GetFileInfo(file, count, date, time));
        EXPECT_EQ(count, c.lines);
    }
}
