// ctest-labels: install startup
// An installed program whose program folder the user cannot write: the
// settings, results and example recordings move to a per-user folder made
// from the shipped files, and nothing is written into the installed folder.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <QLabel>

#include <gtest/gtest.h>

#include "mainwindow/Lifecycle.h"
#include "mainwindow/StartupPanels.h"
#include "mainwindow/TMainForm.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/TestDoubles.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFiles.h"
#include "settings/SystemSettings.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"
#include "support/TestEnv.h"

using namespace qen;
namespace fs = std::filesystem;
using test::ScopedEnv;

namespace
{

// Every file below a folder with its content: a write anywhere shows.
using Tree = std::map<std::string, std::string>;
Tree Snapshot(const fs::path& root)
{
    Tree files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        files[e.path().lexically_relative(root).string()] =
            e.is_regular_file() ? test::ReadWholeFile(e.path().string()) : "<folder>";
    return files;
}

// The names of the files that differ; empty when the trees are equal.
std::string Changes(const Tree& before, const Tree& after)
{
    std::string names;
    for (const auto& [name, content] : after) {
        auto it = before.find(name);
        if (it == before.end())
            names += " +" + name;
        else if (it->second != content)
            names += " ~" + name;
    }
    for (const auto& [name, content] : before)
        if (!after.count(name))
            names += " -" + name;
    return names;
}

void WriteFile(const std::string& name, const std::string& text)
{
    std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
}

void SetWritable(const fs::path& root, bool writable)
{
    const auto bits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const auto how = writable ? fs::perm_options::add : fs::perm_options::remove;
    fs::permissions(root, writable ? fs::perms::owner_write : bits, how);
    for (const auto& e : fs::recursive_directory_iterator(root))
        fs::permissions(e.path(), writable ? fs::perms::owner_write : bits, how);
}

class InstalledProgram : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        platform::RegistryDeleteKey("Software");
        ResetGlobals();
        // The installed layout: the shipped files only, as the install rules
        // lay them out, plus a settings file left by a run in a build tree,
        // which must not travel.
        fs::create_directories(shipped);
        fs::copy(test::SourceProgramDir(), shipped, fs::copy_options::recursive);
        fs::path stale = shipped / "QENsystem.cfg";
        WriteFile(stale.string(), "[settings]\r\nsavesett.=0\r\n[System]\r\n"
                                  "Results directory=/build/bin/QENsamples\r\n");
        SetWritable(shipped, false);
        before = Snapshot(shipped);
    }
    void TearDown() override
    {
        SetWritable(shipped, true);
        ApplyBuildFlavour('c');
        ResetGlobals();
    }
    fs::path Own(const char* name = "") const { return fs::path(PerUserProgramDir()) / name; }
    std::string RegistryFolder(const char* edition = "QEN") const
    {
        return platform::RegistryRead(QStringLiteral("Software/Quilmeria/") + edition,
                                      QStringLiteral("ProgramDir"))
            .value_or(QString())
            .toStdString();
    }

    test::TempDir root;
    fs::path shipped = root.path() / "share" / "qen";
    test::TempDir dataHome;
    ScopedEnv xdg{"XDG_DATA_HOME", dataHome.str()};
    platform::TestPlatform tp;
    // The real read-only test of the storage layer, not the double.
    platform::QtStorage storage;
    platform::ScopedServices realStorage{nullptr, nullptr, nullptr, nullptr, nullptr, &storage};
    Tree before;
};

} // namespace

TEST_F(InstalledProgram, FirstStartMakesThePerUserFolderQuietly)
{
    StartUpData('c', shipped.string());

    EXPECT_EQ(ProgramDir, (dataHome.path() / "Quilmeria" / "QEN").string());
    EXPECT_TRUE(tp.prompts.shown.empty()) << tp.prompts.shown[0].request.text.toStdString();
    EXPECT_EQ(RegistryFolder(), ProgramDir);
    EXPECT_EQ(SystemIniName, Own("QENsystem.cfg").string());

    // Settings files made from the templates (250 lines), not from the stale file.
    for (const char* name : {"QENsystem.cfg", "QENcommon.cfg", "QENcustom.cfg", "QENstandard.cfg",
                             "QENpresenta.cfg"}) {
        SCOPED_TRACE(name);
        const std::string text = test::ReadWholeFile(Own(name).string());
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), SettingsSlots);
        EXPECT_EQ(text.rfind(test::ReadWholeFile((shipped / TemplateName(name)).string()), 0), 0u);
    }
    EXPECT_EQ(test::ReadWholeFile(Own("QENsystem.cfg").string()).find("/build/"),
              std::string::npos);
    // The QZ edition's settings are its own first start's business.
    EXPECT_FALSE(fs::exists(Own("qzQENsys.cfg")));

    // Templates, pictures and the examples are copied byte for byte, writable.
    for (const std::string name :
         {"QENsystem.qwd", "qzQENsys.qwd", "intro.jpg", "example.jpg",
          "QENsamples/QEN-Quilmeria_example.VOR", "QENsamples/QEN-Quilmeria_example.ema",
          "QENsamples/QZ QEN-Quilmeria_example.VOR"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(test::ReadWholeFile(Own(name.c_str()).string()),
                  test::ReadWholeFile((shipped / name).string()));
        EXPECT_NE(fs::status(Own(name.c_str())).permissions() & fs::perms::owner_write,
                  fs::perms::none);
    }

    // Exit with saving: the per-user folder takes the changes.
    CommonSettings[common::SegmentLength] = 77;
    ResultsDir = Own("QENsamples").string();
    ShutDownData();
    EXPECT_EQ(Changes(before, Snapshot(shipped)), "");
    // The results folder inside it is kept relative to it.
    EXPECT_NE(
        test::ReadWholeFile(Own("QENsystem.cfg").string()).find("Results directory=QENsamples\r\n"),
        std::string::npos);

    // The next start goes to the per-user folder through the registry and
    // keeps what the user changed there, examples included.
    WriteFile(Own("QENsamples/QEN-Quilmeria_example.ema").string(), "1000\tMine\r\n");
    ResetGlobals();
    StartUpData('c', shipped.string());
    EXPECT_EQ(ProgramDir, PerUserProgramDir());
    EXPECT_EQ(CommonSettings[common::SegmentLength], 77);
    EXPECT_EQ(test::ReadWholeFile(Own("QENsamples/QEN-Quilmeria_example.ema").string()),
              "1000\tMine\r\n");
    EXPECT_TRUE(tp.prompts.shown.empty());
    EXPECT_EQ(Changes(before, Snapshot(shipped)), "");
}

TEST_F(InstalledProgram, EachEditionStartsQuietlyInTheSharedFolder)
{
    StartUpData('c', shipped.string());
    const std::string own = ProgramDir;
    ResetGlobals();
    StartUpData('h', shipped.string());
    EXPECT_EQ(ProgramDir, own);
    EXPECT_EQ(RegistryFolder("QZ-QEN"), own);
    EXPECT_TRUE(tp.prompts.shown.empty());
    for (const char* name :
         {"qzQENsys.cfg", "qzQENcom.cfg", "qzQENcus.cfg", "qzQENsta.cfg", "qzQENpre.cfg"})
        EXPECT_TRUE(fs::exists(Own(name))) << name;
    EXPECT_EQ(SystemIniName, Own("qzQENsys.cfg").string());
    EXPECT_EQ(Changes(before, Snapshot(shipped)), "");
}

TEST_F(InstalledProgram, RemovedPerUserFolderIsMadeAgain)
{
    StartUpData('c', shipped.string());
    fs::remove_all(Own());
    ResetGlobals();
    StartUpData('c', shipped.string());
    EXPECT_EQ(ProgramDir, PerUserProgramDir());
    EXPECT_TRUE(fs::exists(Own("QENcommon.cfg")));
    EXPECT_TRUE(fs::exists(Own("QENsamples/QEN-Quilmeria_example.VOR")));
    EXPECT_TRUE(tp.prompts.shown.empty());
}

TEST_F(InstalledProgram, WritableProgramFolderIsUsedAsItIs)
{
    test::TempDir folder;
    test::LayOutProgramFolder(folder.path());
    StartUpData('c', folder.str());
    EXPECT_EQ(ProgramDir, folder.str());
    EXPECT_FALSE(fs::exists(Own()));
    EXPECT_EQ(RegistryFolder(), "");
    EXPECT_TRUE(tp.prompts.shown.empty());
}

TEST_F(InstalledProgram, NoPerUserFolderPossibleIsReported)
{
    // A data folder that is a file: nothing can be made below it, even as root.
    const std::string blocked = dataHome.write("blocked", "");
    ScopedEnv xdgBlocked("XDG_DATA_HOME", blocked);
    StartUpData('c', shipped.string());
    EXPECT_EQ(ProgramDir, shipped.string());
    ASSERT_FALSE(tp.prompts.shown.empty());
    const QString text = tp.prompts.shown[0].request.text;
    EXPECT_TRUE(text.contains(QString::fromStdString(shipped.string()))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Changed settings will not be saved.")));
    EXPECT_EQ(RegistryFolder(), "");
}

TEST_F(InstalledProgram, MainWindowStartsAndClosesInThePerUserFolder)
{
    {
        TMainForm form;
        form.FormCreate('c', QString::fromStdString(shipped.string()));
        form.show();
        EXPECT_TRUE(tp.prompts.shown.empty());
        EXPECT_EQ(DataDir, Own("QENsamples").string());
        // The start-up panel shows the picture of the per-user folder.
        EXPECT_FALSE(form.intro()->Picture->pixmap().isNull());
        EXPECT_FALSE(form.introHint()->Picture->pixmap().isNull());
        form.close();
    }
    const std::string system = test::ReadWholeFile(Own("QENsystem.cfg").string());
    // The results folder inside it is kept relative to it.
    EXPECT_NE(system.find("Results directory=QENsamples\r\n"), std::string::npos) << system;
    EXPECT_EQ(system.find(shipped.string()), std::string::npos);
    EXPECT_EQ(Changes(before, Snapshot(shipped)), "");
}

TEST(ProgramFolderPaths, ShippedFilesBesideOrBelowTheExecutable)
{
    test::TempDir prefix;
    fs::create_directories(prefix.path() / "bin");
    fs::create_directories(prefix.path() / "share" / "qen");
    test::TempDir build;
    const struct {
        std::string exeDir, relative, expected;
    } cases[] = {
        {(prefix.path() / "bin").string(), "../share/qen", (prefix.path() / "share/qen").string()},
        {build.str(), "../share/qen", build.str()},
        {build.str(), "", build.str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exeDir + " + " + c.relative);
        EXPECT_EQ(ShippedProgramDir(c.exeDir, c.relative), c.expected);
    }
}

TEST(ProgramFolderPaths, PerUserFolderFollowsTheDataFolder)
{
    const struct {
        std::optional<std::string> xdg, home;
        std::string expected;
    } cases[] = {
        {"/data/home", "/home/u", "/data/home/Quilmeria/QEN"},
        {"relative/ignored", "/home/u", "/home/u/.local/share/Quilmeria/QEN"},
        {std::nullopt, "/home/u/", "/home/u/.local/share/Quilmeria/QEN"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(PerUserProgramDir(), c.expected);
    }
}
