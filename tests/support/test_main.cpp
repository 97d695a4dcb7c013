// Entry of the tests without Qt: no test may touch the real home folder, so
// HOME and the XDG folders point into a private temporary folder.
#include <clocale>

#include <gtest/gtest.h>

#include "support/TestEnv.h"

int main(int argc, char** argv)
{
    qen::test::PointHomeAtRunTempRoot();
    ::testing::InitGoogleTest(&argc, argv);
    // The program runs with the user's locale (QApplication sets it), so the
    // computation is tested with it too: a German LC_ALL reaches the C library.
    std::setlocale(LC_ALL, "");
    const int rc = RUN_ALL_TESTS();
    qen::test::RemoveRunTempRoot();
    return rc;
}
