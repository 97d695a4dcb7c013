// Entry of the tests that link the forms: no test may touch the real home
// folder or need a display, so HOME and the XDG folders point into a private
// temporary folder and Qt runs offscreen unless the caller chose a platform.
#include <cstdlib>

#include <QApplication>
#include <gtest/gtest.h>

#include "support/TestEnv.h"

int main(int argc, char** argv)
{
    qen::test::PointHomeAtRunTempRoot();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    ::testing::InitGoogleTest(&argc, argv);
    // Like the program, the tests run with the user's locale (QApplication
    // calls setlocale(LC_ALL, "")), so a German LC_ALL reaches the C library.
    QApplication app(argc, argv);
    const int rc = RUN_ALL_TESTS();
    qen::test::RemoveRunTempRoot();
    return rc;
}
