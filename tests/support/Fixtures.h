#pragma once
// Test fixtures shared by many tests: every global back at its
// start-of-program value before and after each test, a private program
// folder, and a started main window's surroundings.
#include <string>

#include <gtest/gtest.h>

#include "platform/TestDoubles.h"
#include "support/TestEnv.h"

namespace qen::test
{

// ResetGlobals before and after each test.
class GlobalsTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;
};

// A private, empty program folder (ProgramDir) that a test fills; the
// registry starts empty.
class ProgramFolderTest : public GlobalsTest
{
  protected:
    void SetUp() override;
    void TearDown() override;
    // Copies the shipped ".qwd" templates into the folder.
    void CopyTemplates() const;
    std::string File(const std::string& name) const { return (dir.path() / name).string(); }

    TempDir dir;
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
