#pragma once
// Test fixtures of the tests that link the forms: a private program folder
// with an empty registry, and a started main window's surroundings. A test
// without Qt takes GlobalsTest from support/GlobalsTest.h.
#include <string>

#include <gtest/gtest.h>

#include "platform/TestDoubles.h"
#include "support/GlobalsTest.h"
#include "support/TestEnv.h"

namespace qen::test
{

// A private, empty program folder (ProgramDir) that a test fills; the
// registry starts empty.
class ProgramFolderTest : public ProgramDirTest
{
  protected:
    void SetUp() override;
    void TearDown() override;
};

// What the main window's start-up needs: an empty registry, a program folder
// laid out as the build does (ProgramDir is left to the start-up), and the
// test platform for its message boxes and dialogs.
class MainWindowTest : public GlobalsTest
{
  protected:
    void SetUp() override;
    void TearDown() override;
    std::string File(const std::string& name) const { return (dir.path() / name).string(); }

    platform::TestPlatform tp;
    TempDir dir;
};

// Removes every key of the registry.
void ClearRegistry();

} // namespace qen::test
