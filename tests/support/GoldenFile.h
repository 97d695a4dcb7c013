#pragma once
// The golden files of tests/data (tests/data/README.md): what a test wrote,
// compared byte for byte with the file. QEN_WRITE_GOLDEN=1 in the
// environment writes the text into the file first; look at the difference
// before committing it.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace qen::test
{

// EXPECT_TRUE(MatchesGoldenFile(text, TestDataDir() / "plots" / "x.txt"));
// a failure names the file and the first line that differs.
::testing::AssertionResult MatchesGoldenFile(const std::string& text,
                                             const std::filesystem::path& golden);

} // namespace qen::test
