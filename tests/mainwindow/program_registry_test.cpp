// ctest-labels: settings startup view-fixes
#include <filesystem>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include "base/IniDocument.h"
#include "mainwindow/ProgramRegistry.h"
#include "platform/Registry.h"
#include "settings/SettingsFiles.h"
#include "state/Variable.h"
#include "support/Fixtures.h"

using namespace qen;
using platform::RegistryDeleteKey;
using platform::RegistryKeyExists;
using platform::RegistryRead;
using platform::RegistryWrite;
namespace fs = std::filesystem;

namespace
{

using ProgramRegistry = test::ProgramFolderTest;

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

// The out parameter starts with a sentinel value, so the test can show that each failed read
// leaves it exactly as it was.
TEST_F(ProgramRegistry, WithoutTheMakersKeyNothingIsRead)
{
    std::string folder = "unchanged";
    EXPECT_FALSE(ReadProgramKey(folder));
    EXPECT_FALSE(ReadSiblingDir(folder));
    // EnsureWindowState also reports false here: with no maker's key it has nothing to set a
    // default in.
    EXPECT_FALSE(EnsureWindowState());
    EXPECT_EQ(folder, "unchanged");
    // Nothing was created on the way.
    EXPECT_FALSE(RegistryKeyExists(QStringLiteral("Software/Quilmeria")));
    // The recent-files list has its own path and does not count as the key.
    SaveRecentFileList({QStringLiteral("/data/a.VOR")});
    EXPECT_FALSE(ReadProgramKey(folder));
}

TEST_F(ProgramRegistry, FirstRunInstallsTheDefaultFilesOnce)
{
    // Both editions run the same steps. The registry and globals are cleared at the top of each
    // pass so that the second edition sees none of the first one's keys or files.
    for (char flavour : {'c', 'h'}) {
        SCOPED_TRACE(flavour);
        test::ClearRegistry();
        ResetGlobals();
        ApplyBuildFlavour(flavour);
        CopyTemplates();
        const std::vector<std::string> names = {
            SystemFileNames[Edition], CommonFileNames[Edition], CustomFileNames[Edition],
            StandardFileNames[Edition], PresentationFileNames[Edition]};
        // A short template of 200 lines for the custom profile.
        std::string shortTemplate;
        // The custom template gets 200 lines holding k*3, so its last line reads 200*3 = "600".
        // The padding check below then looks for exactly that line at index 199 and blank lines
        // after it.
        for (int k = 1; k <= 200; ++k)
            shortTemplate += std::to_string(k * 3) + "\r\n";
        dir.write(TemplateName(CustomFileNames[Edition]), shortTemplate);
        // The user's files are written first so that the install can be seen to replace them with
        // the templates.
        for (const std::string& n : names)
            dir.write(n, "settings of the user\r\n");

        const QString key = flavour == 'c' ? QStringLiteral("Software/Quilmeria/QEN")
                                           : QStringLiteral("Software/Quilmeria/QZ-QEN");
        EXPECT_EQ(ProgramKeyPath(), key);
        RegistryWrite(key, QStringLiteral("ProgramDir"), Q(dir.str()));
        RegistryWrite(key, QStringLiteral("Product version"), QStringLiteral("2.4.0"));
        // An "Ainst" value of "1" is what asks ReadProgramKey to install the default files.
        RegistryWrite(key, QStringLiteral("Ainst"), QStringLiteral("1"));

        // The copy goes to the registry's ProgramDir, not to the global. The global must stay as
        // set here.
        ProgramDir = "/somewhere/else"; // the files go where the registry says
        std::string folder;
        ASSERT_TRUE(ReadProgramKey(folder));
        EXPECT_EQ(folder, dir.str());
        EXPECT_EQ(ProductVersion, "2.4.0");
        EXPECT_EQ(ProgramDir, "/somewhere/else");
        // Ainst is reset to "0" after the install, so the files are copied only once.
        EXPECT_EQ(RegistryRead(key, QStringLiteral("Ainst")), QStringLiteral("0"));

        for (const std::string& n : names) {
            SCOPED_TRACE(n);
            const std::string tmpl = test::ReadWholeFile(File(TemplateName(n)));
            std::vector<std::string> tmplLines;
            SplitLines(tmpl, tmplLines);
            std::string expected = tmpl;
            // Each file is its template padded with bare CRLF lines up to 250 lines. The 200-line
            // custom template gets 50 extra "\r\n", so indices 200 to 249 split as empty strings.
            for (size_t i = tmplLines.size(); i < 250; ++i)
                expected += "\r\n";
            EXPECT_EQ(test::ReadWholeFile(File(n)), expected);
        }
        std::vector<std::string> custom;
        SplitLines(test::ReadWholeFile(File(CustomFileNames[Edition])), custom);
        ASSERT_EQ(custom.size(), 250u);
        EXPECT_EQ(custom[199], "600");
        EXPECT_EQ(custom[200], "");
        EXPECT_EQ(custom[249], "");

        // The next start leaves the settings files alone.
        dir.write(CommonFileNames[Edition], "changed since\r\n");
        // With Ainst now "0", a second read keeps the user's later edit.
        ASSERT_TRUE(ReadProgramKey(folder));
        EXPECT_EQ(test::ReadWholeFile(File(CommonFileNames[Edition])), "changed since\r\n");
        EXPECT_EQ(RegistryRead(key, QStringLiteral("Ainst")), QStringLiteral("0"));
    }
}

// The maker's key exists only through an unrelated "Other" subkey. The edition key has no values,
// yet the read still succeeds, clears folder and ProductVersion, and writes Ainst "0".
TEST_F(ProgramRegistry, MissingValuesReadEmptyAndAinstIsWritten)
{
    RegistryWrite(QStringLiteral("Software/Quilmeria/Other"), QStringLiteral("x"),
                  QStringLiteral("1"));
    std::string folder = "before";
    ProductVersion = "old";
    ASSERT_TRUE(ReadProgramKey(folder));
    EXPECT_EQ(folder, "");
    EXPECT_EQ(ProductVersion, "");
    EXPECT_EQ(RegistryRead(ProgramKeyPath(), QStringLiteral("Ainst")), QStringLiteral("0"));
    // "Ainst" other than "1" installs nothing.
    RegistryWrite(ProgramKeyPath(), QStringLiteral("ProgramDir"), Q(dir.str()));
    RegistryWrite(ProgramKeyPath(), QStringLiteral("Ainst"), QStringLiteral("yes"));
    CopyTemplates();
    ASSERT_TRUE(ReadProgramKey(folder));
    EXPECT_FALSE(fs::exists(File("QENcommon.cfg")));
}

// ReadSiblingDir reads ProgramDir from TAL for the 'c' build and from QZ-TAL for the 'h' build.
TEST_F(ProgramRegistry, SiblingProgramFolder)
{
    RegistryWrite(QStringLiteral("Software/Quilmeria/TAL"), QStringLiteral("ProgramDir"),
                  QStringLiteral("/opt/tal"));
    RegistryWrite(QStringLiteral("Software/Quilmeria/QZ-TAL"), QStringLiteral("ProgramDir"),
                  QStringLiteral("/opt/qztal"));
    std::string folder;
    ASSERT_TRUE(ReadSiblingDir(folder));
    EXPECT_EQ(folder, "/opt/tal");
    ApplyBuildFlavour('h');
    ASSERT_TRUE(ReadSiblingDir(folder));
    EXPECT_EQ(folder, "/opt/qztal");
    RegistryDeleteKey(QStringLiteral("Software/Quilmeria/QZ-TAL"));
    folder = "x";
    // A missing sibling key is not a failure while the maker's key exists. The folder is emptied
    // instead.
    ASSERT_TRUE(ReadSiblingDir(folder)); // the maker's key still exists
    EXPECT_EQ(folder, "");
}

TEST_F(ProgramRegistry, WindowStateDefaultsToMaximised)
{
    const QString key = ProgramKeyPath();
    struct Case {
        const char* stored; // nullptr: no value
        const char* after;
    };
    // A missing or empty State becomes "2", the maximised default. The stored values "0" and "1"
    // are kept as they are.
    for (const Case& c : std::vector<Case>{{nullptr, "2"}, {"", "2"}, {"0", "0"}, {"1", "1"}}) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        RegistryDeleteKey(key);
        // Each case first writes ProgramDir so that the program key exists after the delete.
        RegistryWrite(key, QStringLiteral("ProgramDir"), QStringLiteral("/p"));
        if (c.stored)
            RegistryWrite(key, QStringLiteral("State"), QString::fromUtf8(c.stored));
        EXPECT_TRUE(EnsureWindowState());
        EXPECT_EQ(RegistryRead(key, QStringLiteral("State")), QString::fromUtf8(c.after));
    }
}

TEST_F(ProgramRegistry, MainWindowPlacementUnderTheProgramKey)
{
    QWidget window;
    window.setGeometry(60, 50, 640, 480);
    StoreMainWindowPlacement(window);
    // Placement values are kept as text under the program key, so the width reads back as "640".
    EXPECT_EQ(RegistryRead(ProgramKeyPath(), QStringLiteral("Width")), QStringLiteral("640"));
    QWidget second;
    RestoreMainWindowPlacement(second);
    EXPECT_EQ(second.geometry(), QRect(60, 50, 640, 480));

    // Saved on a screen larger than this one: it comes back on this one.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The stored size is 600 px wider and 300 px taller than the available screen. On restore it
    // is clamped to the screen's size and position.
    window.setGeometry(screen.left() + 100, screen.top() + 80, screen.width() + 600,
                       screen.height() + 300);
    StoreMainWindowPlacement(window);
    QWidget third;
    RestoreMainWindowPlacement(third);
    EXPECT_TRUE(screen.contains(third.geometry()));
    EXPECT_EQ(third.size(), screen.size());
}

TEST_F(ProgramRegistry, EachEditionHasItsRecentFiles)
{
    // Recent files live under a lower-case path of their own, one per edition. The 'h' edition's
    // list is therefore empty after 'c' saved one.
    EXPECT_EQ(RecentFilesKeyPath(), QStringLiteral("quilmeria/QEN"));
    SaveRecentFileList({QStringLiteral("/data/a.VOR")});
    EXPECT_EQ(LoadRecentFileList(), QStringList{QStringLiteral("/data/a.VOR")});
    ApplyBuildFlavour('h');
    EXPECT_EQ(RecentFilesKeyPath(), QStringLiteral("quilmeria/QZ-QEN"));
    EXPECT_TRUE(LoadRecentFileList().isEmpty());
}
