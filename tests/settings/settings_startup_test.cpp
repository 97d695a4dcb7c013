// ctest-labels: settings
// Start-up reads of the settings: whatever is wrong with the files, the
// program gets usable values and the user gets one message.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "mainwindow/Lifecycle.h"
#include "platform/TestDoubles.h"
#include "settings/SettingsFiles.h"
#include "settings/SystemSettings.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/Fixtures.h"

using namespace qen;
namespace fs = std::filesystem;

namespace
{

class SettingsStartup : public test::ProgramFolderTest
{
  protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        test::LayOutProgramFolder(dir.path());
    }

    // The start-up order: profiles, common settings, the system settings file.
    void StartUp(SettingsProblems& problems)
    {
        LoadAllSettings(problems);
        ReadSystemSettings(&problems);
        ShowSettingsProblems(problems);
    }

    platform::TestPlatform tp;
};

} // namespace

TEST_F(SettingsStartup, ShippedFilesStartWithoutAMessage)
{
    SettingsProblems problems;
    StartUp(problems);
    EXPECT_TRUE(tp.prompts.shown.empty());
    EXPECT_EQ(CommonSettings[common::SegmentLength], 60);
    EXPECT_EQ(CurrentDesktop, 1);
    EXPECT_NE(DesktopSettings[1][timeview::RRIColour], DesktopSettings[1][timeview::PlotBack]);
}

TEST_F(SettingsStartup, DamagedFilesGiveOneMessageNamingThem)
{
    fs::remove(File("QENcommon.cfg")); // missing
    dir.write("QENstandard.cfg", "");  // empty
    std::string truncated = test::ReadWholeFile(File("QENcustom.cfg"));
    truncated.resize(truncated.size() / 2); // truncated
    dir.write("QENcustom.cfg", truncated);
    fs::remove(File("QENsystem.cfg")); // missing

    SettingsProblems problems;
    StartUp(problems);

    ASSERT_EQ(tp.prompts.shown.size(), 1u);
    const auto& shown = tp.prompts.shown[0].request;
    EXPECT_EQ(shown.kind, platform::MsgKind::Warning);
    for (const char* name : {"QENstandard.cfg", "QENcustom.cfg"})
        EXPECT_TRUE(shown.text.contains(QString::fromStdString(File(name)))) << name;
    // Missing files were installed from their templates: nothing to tell.
    for (const char* name : {"QENpresenta.cfg", "QENcommon.cfg", "QENsystem.cfg"})
        EXPECT_FALSE(shown.text.contains(QString::fromLatin1(name))) << name;

    // The values are the templates' wherever the files failed.
    SlotFile standard, custom, common;
    ASSERT_TRUE(ReadSlotFile(File("QENstandard.qwd"), standard));
    ASSERT_TRUE(ReadSlotFile(File("QENcustom.qwd"), custom));
    ASSERT_TRUE(ReadSlotFile(File("QENcommon.qwd"), common));
    EXPECT_EQ(DesktopSettings[1].FileValues(), standard.values);
    EXPECT_EQ(DesktopSettings[3].FileValues(), custom.values);
    common.values[47] = 0;
    EXPECT_EQ(CommonSettings.FileValues(), common.values);
    EXPECT_EQ(CurrentDesktop, 1);
    EXPECT_EQ(TextFormatExt, "TXT");
    // Missing files were put back.
    EXPECT_TRUE(fs::exists(File("QENcommon.cfg")));
    EXPECT_TRUE(fs::exists(File("QENsystem.cfg")));

    // Once mended, the next start is quiet.
    tp.prompts.shown.clear();
    ASSERT_TRUE(SaveAllSettings());
    SettingsProblems again;
    StartUp(again);
    EXPECT_TRUE(tp.prompts.shown.empty()) << again.MessageText();
}
