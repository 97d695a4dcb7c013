#pragma once
// The files of the converter tests: the fixtures and golden files in
// tests/data/import, and the lines of a converted text.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "import/TextLines.h"
#include "support/GoldenFile.h"
#include "support/TestEnv.h"

namespace qen::test
{

// The text of a fixture in tests/data/import.
inline std::string ImportFixture(const std::string& name)
{
    return ReadWholeFile((TestDataDir() / "import" / name).string());
}

// A converted file against its golden file in tests/data/import.
inline ::testing::AssertionResult MatchesImportGolden(const std::string& file,
                                                      const std::string& golden)
{
    return MatchesGoldenFile(ReadWholeFile(file), TestDataDir() / "import" / golden);
}

// The lines of a text as the converters read them.
inline std::vector<std::string> TextLinesOf(const std::string& text)
{
    std::vector<std::string> out;
    convert::TextLines r(text);
    while (!r.AtEnd())
        out.emplace_back(r.Next());
    return out;
}

} // namespace qen::test
