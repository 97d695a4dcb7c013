// ctest-labels: foundation reliability noqt
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/FileIO.h"
#include "support/TestEnv.h"

namespace qen
{
namespace
{

namespace fs = std::filesystem;

// What a writer gets, piece by piece, and what the file must hold after.
struct AppendCase {
    const char* name;
    std::vector<std::string_view> pieces;
};

std::string Joined(const std::vector<std::string_view>& pieces)
{
    std::string s;
    for (std::string_view p : pieces)
        s += p;
    return s;
}

TEST(AtomicTextWriter, AppendsEveryPieceInOrderEmptyOnesIncluded)
{
    // A view of nothing may carry a null pointer: the writer of the resampled
    // series hands over such views for the slices of a block that got no rows.
    const std::string big(600000, 'x'); // more than the writer's buffer
    const std::string_view none{};
    const std::string emptyText;
    const std::vector<AppendCase> cases = {
        {"only an empty view", {none}},
        {"empty views around text", {none, "1 2\r\n", none, none, "3 4\r\n", none}},
        {"empty text of a string", {std::string_view(emptyText), "a\r\n"}},
        {"empty view after a piece larger than the buffer", {"head ", big, none, " tail"}},
        {"empty view as the last", {"row\r\n", none}},
    };
    test::TempDir dir;
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = (dir.path() / "out.txt").string();
        AtomicTextWriter out;
        ASSERT_TRUE(out.Open(target).ok);
        for (std::string_view p : c.pieces)
            out.Append(p);
        ASSERT_TRUE(out.Commit().ok);
        EXPECT_EQ(test::ReadWholeFile(target), Joined(c.pieces));
        // Nothing but the target is left in the folder.
        int files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
            ++files;
        EXPECT_EQ(files, 1);
    }
}

TEST(AtomicTextWriter, WriteFileAtomicOfNothingMakesAnEmptyFile)
{
    test::TempDir dir;
    const std::string target = dir.write("old.txt", "old content");
    ASSERT_TRUE(WriteFileAtomic(target, std::string_view{}).ok);
    EXPECT_EQ(test::ReadWholeFile(target), "");
}

} // namespace
} // namespace qen
