#pragma once
// What a test without Qt shares: every global back at its start-of-program
// value before and after each test, and the temporary folders and fixture
// paths of TestEnv.h.
#include <string>

#include <gtest/gtest.h>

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

// A private, empty program folder (ProgramDir) that a test fills; the part
// of ProgramFolderTest (support/Fixtures.h) that needs no Qt.
class ProgramDirTest : public GlobalsTest
{
  protected:
    void SetUp() override;
    // Copies the shipped ".qwd" templates into the folder.
    void CopyTemplates() const;
    std::string File(const std::string& name) const { return (dir.path() / name).string(); }

    TempDir dir;
};

} // namespace qen::test
