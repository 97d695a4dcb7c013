// ctest-labels: foundation reliability own-files noqt
// The temporaries of the one writer of the program's files, and what a write
// removes from the folder it writes into: only the program's own temporaries
// that an ended writer left, never a file of the user's, of another user or
// of a writer still at work.
#include <algorithm>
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

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(folder))
        n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
}

std::vector<std::string> Temporaries(const fs::path& folder)
{
    std::vector<std::string> n = Names(folder);
    std::erase_if(n, [](const std::string& name) { return !IsWriterTemporary(name); });
    return n;
}

void MakeStale(const fs::path& file)
{
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

// Whether the folder's file system gives unnamed files.
bool HasUnnamedFiles(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

TEST(WriterTemporaries, ASaveAndTheCleaningAtStartRemoveOnlyTheProgramsOwn)
{
    test::TempDir dir;
    {
        const test::StrayTemporaries strays(dir.path());
        ASSERT_TRUE(WriteFileAtomic((dir.path() / "rec.VOR").string(), "new\r\n").ok);
        strays.ExpectOnlyTheProgramsOwnRemoved();
        EXPECT_EQ(test::ReadWholeFile((dir.path() / "rec.VOR").string()), "new\r\n");
    }
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    const test::StrayTemporaries strays(dir.path());
    RemoveStaleTemporaries(dir.str());
    strays.ExpectOnlyTheProgramsOwnRemoved();
}

TEST(WriterTemporaries, AWriterLeavesNothingBehindAndKeepsItsTemporaryWhileItLives)
{
    test::TempDir dir;
    const std::string target = (dir.path() / "rec.VOR").string();
    const std::string other = (dir.path() / "other.txt").string();
    for (const Temporary kind : {Temporary::Unnamed, Temporary::Named}) {
        const bool named = kind == Temporary::Named || !HasUnnamedFiles(dir.path());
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
            EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"other.txt", "rec.VOR"}));
        }
    }
}

TEST(WriterTemporaries, AWriterEndedMidWayLeavesATemporaryOnlyWhereNamedThatGoesOnceStale)
{
    test::TempDir dir;
    const std::string target = (dir.path() / "rec.VOR").string();
    const std::string other = (dir.path() / "other.txt").string();
    for (const Temporary kind : {Temporary::Unnamed, Temporary::Named}) {
        const bool named = kind == Temporary::Named || !HasUnnamedFiles(dir.path());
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
        EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"other.txt", "rec.VOR"}));
        EXPECT_EQ(test::ReadWholeFile(target), "old\r\n");
    }
}

} // namespace
} // namespace qen
