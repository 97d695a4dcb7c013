// ctest-labels: settings view-fixes
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <QWidget>

#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "support/Fixtures.h"

using namespace qen;
using namespace qen::platform;
namespace fs = std::filesystem;

namespace
{

// The fixture clears the stored registry before and after each test. Without this, values left by
// one test could change another test's checks for missing keys.
class Registry : public ::testing::Test
{
  protected:
    void SetUp() override { test::ClearRegistry(); }
    void TearDown() override { test::ClearRegistry(); }
};

// This key is shared by the window placement test; the recent-files test uses keys of its own.
const QString Key = QStringLiteral("Software/Quilmeria/Window test");

} // namespace

TEST_F(Registry, LivesInTheUsersConfigurationFolder)
{
    RegistryWrite(QStringLiteral("Software/Quilmeria/QEN"), QStringLiteral("Product version"),
                  QStringLiteral("3.2.1"));
    EXPECT_EQ(
        RegistryRead(QStringLiteral("Software/Quilmeria/QEN"), QStringLiteral("Product version")),
        QStringLiteral("3.2.1"));
    // The registry file must sit under XDG_CONFIG_HOME, and that folder must lie inside the run's
    // temporary root. If the variable is unset, the assertion stops the test.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    // A find result of 0 means the config path begins with the temporary root's path.
    EXPECT_TRUE(fs::path(config).string().find(test::RunTempRoot().string()) == 0);
    EXPECT_TRUE(fs::exists(fs::path(config) / "Quilmeria" / "registry.ini"));
}

TEST_F(Registry, KeysExistThroughTheirValuesAndGoWithTheirSubKeys)
{
    EXPECT_FALSE(RegistryKeyExists(QStringLiteral("Software/A")));
    // A read of a missing value tests false.
    EXPECT_FALSE(RegistryRead(QStringLiteral("Software/A"), QStringLiteral("x")));
    // Writing a single value under A/B is enough to make both A and A/B exist.
    RegistryWrite(QStringLiteral("Software/A/B"), QStringLiteral("x"), QStringLiteral("1"));
    EXPECT_TRUE(RegistryKeyExists(QStringLiteral("Software/A")));
    EXPECT_TRUE(RegistryKeyExists(QStringLiteral("Software/A/B")));
    // A trailing slash on the key still names the same key.
    EXPECT_EQ(RegistryRead(QStringLiteral("Software/A/B/"), QStringLiteral("x")),
              QStringLiteral("1"));
    // Deleting the parent removes its sub-key as well.
    RegistryDeleteKey(QStringLiteral("Software/A"));
    EXPECT_FALSE(RegistryKeyExists(QStringLiteral("Software/A/B")));
}

TEST_F(Registry, WindowPlacementRoundTrip)
{
    // With nothing stored, a load reports no geometry and state 0.
    WindowPlacement none = LoadWindowPlacement(Key);
    EXPECT_FALSE(none.hasGeometry);
    EXPECT_EQ(none.state, 0);

    // The fields in order are hasGeometry, left, top, width, height and state.
    SaveWindowPlacement(Key, {true, 40, 30, 700, 500, 0});
    QWidget window;
    RestoreWindowPlacement(window, Key);
    EXPECT_EQ(window.geometry(), QRect(40, 30, 700, 500));
    EXPECT_FALSE(window.isMaximized());

    window.setGeometry(60, 50, 640, 480);
    // The widget's current geometry is stored, and State is written as the text "0".
    StoreWindowPlacement(window, Key);
    const WindowPlacement p = LoadWindowPlacement(Key);
    ASSERT_TRUE(p.hasGeometry);
    EXPECT_EQ(QRect(p.left, p.top, p.width, p.height), QRect(60, 50, 640, 480));
    EXPECT_EQ(p.state, 0);
    EXPECT_EQ(RegistryRead(Key, QStringLiteral("State")), QStringLiteral("0"));

    // State "2" brings the window up maximised.
    SaveWindowPlacement(Key, {false, 0, 0, 0, 0, 2});
    QWidget second;
    RestoreWindowPlacement(second, Key);
    // The stored geometry is marked absent here, yet the maximised state is still applied.
    EXPECT_TRUE(second.windowState() & Qt::WindowMaximized);

    // Damaged values are ignored.
    RegistryWrite(Key, QStringLiteral("Width"), QStringLiteral("wide"));
    // A non-numeric Width and an unknown State of 7 make the load fall back to no geometry and
    // state 0.
    RegistryWrite(Key, QStringLiteral("State"), QStringLiteral("7"));
    const WindowPlacement damaged = LoadWindowPlacement(Key);
    EXPECT_FALSE(damaged.hasGeometry);
    EXPECT_EQ(damaged.state, 0);
}

// A placement saved on a larger screen comes back on the screen at hand.
TEST(WindowPlacementFit, CutToTheScreenAndMovedOntoIt)
{
    const QRect screen(0, 0, 1024, 720);
    struct Case {
        const char* name;
        QRect wanted, fitted;
    };
    // Three worked fits. A 1600 x 1000 rectangle is cut to 1024 x 720. A rectangle at 500,400
    // keeps its 800 x 600 size and moves to 224,120, since 1024 - 800 = 224 and 720 - 600 = 120. A
    // negative left edge moves to 0.
    const Case cases[] = {
        {"fits", QRect(40, 30, 900, 600), QRect(40, 30, 900, 600)},
        {"saved at 1600 x 1000", QRect(0, 0, 1600, 1000), QRect(0, 0, 1024, 720)},
        {"off to the right and below", QRect(500, 400, 800, 600), QRect(224, 120, 800, 600)},
        {"left of the screen", QRect(-300, 10, 800, 600), QRect(0, 10, 800, 600)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitInto(c.wanted, screen), c.fitted) << c.name;
    // An empty screen rectangle leaves the wanted rectangle unchanged.
    EXPECT_EQ(FitInto(QRect(10, 10, 50, 50), QRect()), QRect(10, 10, 50, 50));
}

TEST_F(Registry, RecentFilesKeepTheirOrder)
{
    const QString key = QStringLiteral("quilmeria/List test");
    EXPECT_TRUE(LoadRecentFiles(key).isEmpty());
    // The entries hold a space, a non-ASCII letter, '=' and ';'. These check that each entry
    // survives storage whole and keeps its place in the list.
    const QStringList files = {QStringLiteral("/data/b file.VOR"), QStringLiteral("/data/a.VOR"),
                               QStringLiteral("/data/ä=c;d.VOR")};
    SaveRecentFiles(key, files);
    EXPECT_EQ(LoadRecentFiles(key), files);
    // Saving a shorter list replaces the whole earlier list rather than only its first entries.
    SaveRecentFiles(key, {QStringLiteral("/data/a.VOR")});
    EXPECT_EQ(LoadRecentFiles(key), QStringList{QStringLiteral("/data/a.VOR")});
    // Each key has its own list.
    EXPECT_TRUE(LoadRecentFiles(QStringLiteral("quilmeria/Other list")).isEmpty());
}
