/*
 * Compares a test's text byte for byte with its golden file and, when they differ, reports the
 * first differing line of each. When QEN_WRITE_GOLDEN is exactly "1", the text is written into the
 * golden file before the comparison, which then passes.
 */
#include "support/GoldenFile.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

namespace qen::test
{

namespace
{

bool WriteGoldenAsked()
{
    const char* v = std::getenv("QEN_WRITE_GOLDEN");
    // Only "1" counts; "0", "true" or an empty value leave the golden files untouched.
    return v && std::string_view(v) == "1";
}

// Line n (from 1) of text, without its line end.
std::string LineOf(const std::string& text, size_t n)
{
    std::istringstream in(text);
    std::string line;
    // It reads up to n lines and keeps the last one read.
    for (size_t i = 0; i < n && std::getline(in, line); ++i) {
    }
    // A CRLF line's '\r' is dropped so the message shows the line plainly.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

::testing::AssertionResult MatchesGoldenFile(const std::string& text,
                                             const std::filesystem::path& golden)
{
    if (WriteGoldenAsked()) {
        std::filesystem::create_directories(golden.parent_path());
        // Binary mode writes the line ends unchanged; the file is then read back like any golden
        // file.
        std::ofstream(golden, std::ios::binary) << text;
    }
    std::ifstream in(golden, std::ios::binary);
    if (!in)
        return ::testing::AssertionFailure()
               << golden.string() << " cannot be read (QEN_WRITE_GOLDEN=1 makes it)";
    std::ostringstream content;
    content << in.rdbuf();
    const std::string expected = content.str();
    if (text == expected)
        return ::testing::AssertionSuccess();
    size_t at = 0;
    // at ends at the length of the common prefix, or at the shorter length when one text starts
    // the other.
    while (at < text.size() && at < expected.size() && text[at] == expected[at])
        ++at;
    const size_t line = 1 + size_t(std::count(text.begin(), text.begin() + long(at), '\n'));
    return ::testing::AssertionFailure()
           << golden.string() << " (" << expected.size() << " bytes) differs from the text ("
           << text.size() << " bytes) from line " << line
           << " on:\n  golden: " << LineOf(expected, line) << "\n  text:   " << LineOf(text, line)
           << "\n(QEN_WRITE_GOLDEN=1 writes the text into the golden file)";
}

} // namespace qen::test
