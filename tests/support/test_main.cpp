// Test entry: no test may touch the real home folder or need a display, so
// HOME and the XDG folders point into a private temporary folder and Qt runs
// offscreen unless the caller chose a platform.
#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <gtest/gtest.h>

#include "support/TestEnv.h"

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const fs::path root = qen::test::RunTempRoot();
    for (const char* sub : {"home", "config", "data", "cache", "runtime"})
        fs::create_directories(root / sub);
    fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);

    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    ::testing::InitGoogleTest(&argc, argv);
    // Like the program, the tests run with the user's locale (QApplication
    // calls setlocale(LC_ALL, "")), so a German LC_ALL reaches the C library.
    QApplication app(argc, argv);
    const int rc = RUN_ALL_TESTS();

    std::error_code ec;
    fs::remove_all(root, ec);
    return rc;
}
