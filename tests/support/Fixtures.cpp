/*
 * Clears the registry around the program folder tests, and empties it before the main window tests
 * lay out their folder.
 */
#include "support/Fixtures.h"

#include "platform/Registry.h"

namespace qen::test
{

void ClearRegistry()
{
    platform::RegistryDeleteKey(QStringLiteral("Software"));
    platform::RegistryDeleteKey(QStringLiteral("quilmeria"));
}

void ProgramFolderTest::SetUp()
{
    ProgramDirTest::SetUp();
    // Cleared after the base's set-up, so a test starts with no keys.
    ClearRegistry();
}

void ProgramFolderTest::TearDown()
{
    // Cleared before the base's tear-down, in reverse of set-up.
    ClearRegistry();
    ProgramDirTest::TearDown();
}

void MainWindowTest::SetUp()
{
    GlobalsTest::SetUp();
    ClearRegistry();
    LayOutProgramFolder(dir.path());
}

void MainWindowTest::TearDown()
{
    GlobalsTest::TearDown();
}

} // namespace qen::test
