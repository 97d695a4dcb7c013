#pragma once
// What a test without Qt shares: every global back at its start-of-program
// value before and after each test, and the temporary folders and fixture
// paths of TestEnv.h.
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

} // namespace qen::test
