// ctest-labels: foundation reliability own-files noqt
// The temporaries of the one writer of the program's files, and what a write
// removes from the folder it writes into: only the program's own temporaries
// that an ended writer left, never a file of the user's, of another user or
// of a writer still at work.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/FileIO.h"
#include "support/StrayTemporaries.h"
#include "support/TestEnv.h"

namespace qen
{
namespace
{

namespace fs = std::filesystem;
using Temporary = AtomicTextWriter::Temporary;

using test::FolderNames;

std::vector<std::string> Temporaries(const fs::path& folder)
{
    std::vector<std::string> n = FolderNames(folder);
    std::erase_if(n, [](const std::string& name) { return !IsWriterTemporary(name); });
    return n;
}

void MakeStale(const fs::path& file)
{
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

// A folder with a file to write and another to save beside it while the
// first one's writer lives.
class WriterTemporaries : public ::testing::Test
{
  protected:
    // Whether a writer of that kind holds a named temporary: an unnamed one
    // only where the file system gives unnamed files.
    bool Named(Temporary kind)
    {
        const int fd = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
        return kind == Temporary::Named || fd < 0;
    }

    test::TempDir dir;
    const std::string target = (dir.path() / "rec.VOR").string();
    const std::string other = (dir.path() / "other.txt").string();
};

TEST_F(WriterTemporaries, ASaveAndTheCleaningAtStartRemoveOnlyTheProgramsOwn)
{
    {
        const test::StrayTemporaries strays(dir.path());
        ASSERT_TRUE(WriteFileAtomic(target, "new\r\n").ok);
        strays.ExpectOnlyTheProgramsOwnRemoved();
        EXPECT_EQ(test::ReadWholeFile(target), "new\r\n");
    }
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    const test::StrayTemporaries strays(dir.path());
    RemoveStaleTemporaries(dir.str());
    strays.ExpectOnlyTheProgramsOwnRemoved();
}

TEST_F(WriterTemporaries, AWriterLeavesNothingBehindAndKeepsItsTemporaryWhileItLives)
{
    for (const Temporary kind : {Temporary::Unnamed, Temporary::Named}) {
        const bool named = Named(kind);
        SCOPED_TRACE(named ? "named" : "unnamed");
        for (const bool committed : {true, false}) {
            SCOPED_TRACE(committed ? "committed" : "given up");
            dir.write("rec.VOR", "old\r\n");
            {
                AtomicTextWriter out;
                ASSERT_TRUE(out.Open(target, kind).ok);
                out.Append("new\r\n");
                const std::vector<std::string> held = Temporaries(dir.path());
                ASSERT_EQ(held.size(), named ? 1u : 0u);
                // A writer stopped for an hour: another save keeps its file.
                if (named)
                    MakeStale(dir.path() / held[0]);
                ASSERT_TRUE(WriteFileAtomic(other, "x").ok);
                EXPECT_EQ(Temporaries(dir.path()), held);
                if (committed) {
                    const FileStatus st = out.Commit();
                    EXPECT_TRUE(st.ok) << st.message;
                }
            }
            EXPECT_EQ(test::ReadWholeFile(target), committed ? "new\r\n" : "old\r\n");
            EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"other.txt", "rec.VOR"}));
        }
    }
}

TEST_F(WriterTemporaries, AWriterEndedMidWayLeavesATemporaryOnlyWhereNamedThatGoesOnceStale)
{
    for (const Temporary kind : {Temporary::Unnamed, Temporary::Named}) {
        const bool named = Named(kind);
        SCOPED_TRACE(named ? "named" : "unnamed");
        dir.write("rec.VOR", "old\r\n");
        // A run ended while it writes: nothing of it is cleaned up.
        const pid_t pid = ::fork();
        if (pid == 0) {
            AtomicTextWriter out;
            if (out.Open(target, kind).ok)
                out.Append(std::string(1 << 20, 'x'));
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const std::vector<std::string> left = Temporaries(dir.path());
        ASSERT_EQ(left.size(), named ? 1u : 0u);
        // Fresh, it might be a writer's at work; stale and held by none, it goes.
        ASSERT_TRUE(WriteFileAtomic(other, "x").ok);
        EXPECT_EQ(Temporaries(dir.path()), left);
        for (const std::string& name : left)
            MakeStale(dir.path() / name);
        ASSERT_TRUE(WriteFileAtomic(other, "y").ok);
        EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"other.txt", "rec.VOR"}));
        EXPECT_EQ(test::ReadWholeFile(target), "old\r\n");
    }
}

} // namespace
} // namespace qen
