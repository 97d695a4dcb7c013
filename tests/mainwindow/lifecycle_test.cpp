// ctest-labels: startup data-fixes own-files
#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "mainwindow/Lifecycle.h"
#include "mainwindow/ProgramRegistry.h"
#include "platform/Registry.h"
#include "platform/TestDoubles.h"
#include "recording/IHRdelf.h"
#include "recording/WorkFolder.h"
#include "settings/SystemSettings.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/Fixtures.h"
#include "support/StrayTemporaries.h"

using namespace qen;
namespace fs = std::filesystem;

namespace
{

using Lifecycle = test::MainWindowTest;

// Returns text with its second line replaced by line, keeping the first line and everything from
// the second newline on. For "a\r\nb\r\nc" and "x" the result is "a\r\nx\r\nc". The text must hold
// at least two newlines.
std::string ReplaceLine2(const std::string& text, const std::string& line)
{
    const auto a = text.find('\n');
    const auto b = text.find('\n', a + 1);
    // The '\r' before the second newline lies inside the span being replaced, so it is put back
    // after the new line when the file uses CRLF endings.
    const bool crlf = text[b - 1] == '\r';
    return text.substr(0, a + 1) + line + (crlf ? "\r" : "") + text.substr(b);
}

} // namespace

TEST_F(Lifecycle, StartsFromTheProgramFolderWithoutRegistryKey)
{
    // With no registry key set, the folder passed in becomes ProgramDir, and the 'c' flavour gives
    // edition 0 and a resampling step of 0.5.
    StartUpData('c', dir.str());
    EXPECT_EQ(ProgramDir, dir.str());
    EXPECT_EQ(Edition, 0);
    EXPECT_DOUBLE_EQ(Resampled.SampleStep, 0.5);
    EXPECT_EQ(ProgramVersion.rfind("Ver. ", 0), 0u);
    EXPECT_LE(ProgramVersion.size(), 20u);
    EXPECT_EQ(SystemIniName, File("QENsystem.cfg"));
    EXPECT_GE(CurrentDesktop, 1);
    EXPECT_EQ(DecimalsBasic, CommonSettings[common::DecimalsBasic]);
    EXPECT_TRUE(tp.prompts.shown.empty()); // the shipped settings are clean
}

TEST_F(Lifecycle, StartRemovesOnlyTheProgramsOwnStaleTemporariesFromTheProgramFolder)
{
    // The helper places its temporaries in the program folder before start-up, and its check runs
    // once start-up has finished.
    const test::StrayTemporaries strays(dir.path());
    // Only the program folder itself: the results go at their next save.
    fs::create_directories(dir.path() / "QENsamples");
    // A save temporary two hours old, one level down, must survive, because start-up cleans only
    // the program folder itself.
    const std::string below = File("QENsamples/.qen-save-a100000000000.tmp");
    std::ofstream(below) << "part of a save";
    fs::last_write_time(below, fs::file_time_type::clock::now() - std::chrono::hours(2));
    StartUpData('c', dir.str());
    strays.ExpectOnlyTheProgramsOwnRemoved();
    EXPECT_TRUE(fs::exists(below));
}

TEST_F(Lifecycle, QZEdition)
{
    StartUpData('h', dir.str());
    EXPECT_EQ(Edition, 1);
    EXPECT_DOUBLE_EQ(Resampled.SampleStep, 0.1);
    EXPECT_EQ(ProgramName, "QZ-QEN");
    EXPECT_EQ(SystemIniName, File("qzQENsys.cfg"));
}

TEST_F(Lifecycle, RegistryProgramFolderWins)
{
    // Copies every file of the program folder elsewhere and points the registry's ProgramDir value
    // there; start-up then takes that folder over the one passed in.
    test::TempDir other;
    for (const auto& e : fs::directory_iterator(dir.path()))
        fs::copy_file(e.path(), other.path() / e.path().filename());
    platform::RegistryWrite(ProgramKeyPath(), "ProgramDir", QString::fromStdString(other.str()));
    StartUpData('c', dir.str());
    EXPECT_EQ(ProgramDir, other.str());
}

TEST_F(Lifecycle, ExitKeepsOrSavesTheSettingsByMode)
{
    // Both files are read before the first start, so each mode can be compared with the shipped
    // text.
    const std::string original = test::ReadWholeFile(File("QENsystem.cfg"));
    const std::string common = test::ReadWholeFile(File("QENcommon.cfg"));

    // Mode 1: only the save-settings line changes, even after a new results folder.
    StartUpData('c', dir.str());
    // In mode 1 the changed results folder and segment length are dropped, and only the second
    // line of the system file is rewritten.
    SaveSettingsMode = 1;
    ResultsDir = "/somewhere/else";
    CommonSettings[common::SegmentLength] = 123;
    ShutDownData();
    EXPECT_EQ(test::ReadWholeFile(File("QENsystem.cfg")), ReplaceLine2(original, "savesett.=1"));
    EXPECT_EQ(test::ReadWholeFile(File("QENcommon.cfg")), common);

    // Mode 0: the changes are written.
    StartUpData('c', dir.str());
    SaveSettingsMode = 0;
    ResultsDir = "/results/new";
    CommonSettings[common::SegmentLength] = 321;
    ShutDownData();
    // A fresh start reads the files back, which shows that mode 0 wrote them.
    StartUpData('c', dir.str());
    EXPECT_EQ(ResultsDir, "/results/new");
    EXPECT_EQ(CommonSettings[common::SegmentLength], 321);

    // Mode 2 asks; No keeps the files.
    const std::string before = test::ReadWholeFile(File("QENcommon.cfg"));
    SaveSettingsMode = 2;
    CommonSettings[common::SegmentLength] = 777;
    // The answer is queued before shutdown, so the prompt double returns No to the question that
    // shutdown asks.
    tp.prompts.Answer(platform::MsgResult::No);
    ShutDownData();
    ASSERT_FALSE(tp.prompts.shown.empty());
    EXPECT_EQ(tp.prompts.shown.back().request.text, "Save Setting Changes?");
    EXPECT_EQ(tp.prompts.shown.back().request.buttons,
              unsigned(platform::BtnYes | platform::BtnNo));
    EXPECT_EQ(test::ReadWholeFile(File("QENcommon.cfg")), before);

    // Yes saves.
    tp.prompts.Answer(platform::MsgResult::Yes);
    // No restart came between, so the globals still hold mode 2 and 777, and this shutdown asks
    // again.
    ShutDownData();
    StartUpData('c', dir.str());
    EXPECT_EQ(CommonSettings[common::SegmentLength], 777);
}

TEST_F(Lifecycle, ExitRemovesTheMergedTemporaryFile)
{
    StartUpData('c', dir.str());
    const fs::path merged = fs::path(ProcessWorkFolder()) / MergedTempFileName;
    std::ofstream(merged) << "1 2 3\n";
    ASSERT_TRUE(fs::exists(merged));
    // Mode 1 raises no save prompt, so this shutdown needs no queued answer.
    SaveSettingsMode = 1;
    ShutDownData();
    EXPECT_FALSE(fs::exists(merged));
}
