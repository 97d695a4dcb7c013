// ctest-labels: foundation reliability noqt
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>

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

// Lowers the largest file this process may write, so that a write fails
// halfway whoever runs the test; the old limit comes back at the end.
class FileSizeLimit
{
  public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN); // a failed write instead of the signal
        rlimit lower = old_;
        lower.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    bool ok() const { return ok_; }

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool ok_ = false;
};

TEST(AtomicTextWriter, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    test::TempDir dir;
    const std::string target = dir.write("rec.VOR", "old content\r\n");
    const std::string big(1 << 20, 'x'); // beyond the limit and the writer's buffer
    FileStatus st;
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        st = WriteFileAtomic(target, big);
    }
    EXPECT_FALSE(st.ok);
    EXPECT_NE(st.message.find(target), std::string::npos) << st.message;
    EXPECT_NE(st.message.find(std::strerror(EFBIG)), std::string::npos) << st.message;
    EXPECT_EQ(test::ReadWholeFile(target), "old content\r\n");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"rec.VOR"});

    // A folder that is not there: the reason is told.
    st = WriteFileAtomic(dir.str() + "/missing/rec.VOR", "x");
    EXPECT_FALSE(st.ok);
    EXPECT_NE(st.message.find(std::strerror(ENOENT)), std::string::npos) << st.message;
}

} // namespace
} // namespace qen
