// ctest-labels: foundation reliability data-fixes faithful noqt
// What the one writer of the program's files does to its target and the
// folder: a write-protected file is refused and kept (by its mode bits too,
// which root's writes do not meet), every name a file may have saves, and
// the temporaries an ended write left in the folder go at the next write.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/FileIO.h"
#include "support/TestEnv.h"

namespace qen
{
namespace
{

namespace fs = std::filesystem;

unsigned Mode(const std::string& file)
{
    struct stat st {
    };
    return ::lstat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(folder))
        n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
}

TEST(AtomicWriterTargets, AWriteProtectedFileIsRefusedAndKept)
{
    test::TempDir dir;
    struct Case {
        unsigned mode;
        bool written;
    } cases[] = {{0444, false}, {0400, false}, {0555, false}, {0040, false},
                 {0000, false}, {0644, true},  {0200, true},  {0600, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string target = dir.write("results.txt", "old\r\n");
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        const FileStatus st = WriteFileAtomic(target, "new\r\n");
        EXPECT_EQ(st.ok, c.written);
        EXPECT_EQ(Mode(target), c.mode);
        if (!c.written) {
            EXPECT_EQ(st.message, "Existing file " + target + " is not writable.");
        }
        ::chmod(target.c_str(), 0600);
        EXPECT_EQ(test::ReadWholeFile(target), c.written ? "new\r\n" : "old\r\n");
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"results.txt"});
        fs::remove(target);
    }
    // Through a link: the file it points to decides, the message names the link.
    const std::string real = dir.write("store.VOR", "old\r\n");
    ASSERT_EQ(::chmod(real.c_str(), 0444), 0);
    const std::string link = (dir.path() / "link.VOR").string();
    fs::create_symlink("store.VOR", link);
    const FileStatus st = WriteFileAtomic(link, "new\r\n");
    EXPECT_FALSE(st.ok);
    EXPECT_EQ(st.message, NotWritableText(link));
    EXPECT_EQ(test::ReadWholeFile(real), "old\r\n");
    EXPECT_TRUE(fs::is_symlink(link));
}

TEST(AtomicWriterTargets, EveryNameAFileMayHaveSaves)
{
    test::TempDir dir;
    // 255 bytes is the limit of a file name; the temporary beside a long
    // name is made shorter, never the name. "é" is two bytes: a name cut
    // inside a character would not be one.
    const auto name = [](size_t length, char c, const std::string& end) {
        std::string n(length, c);
        n.replace(length - end.size(), end.size(), end);
        return n;
    };
    std::string accents;
    for (int i = 0; i < 126; ++i)
        accents += "\xC3\xA9";
    accents += "xyz";
    const std::string names[] = {name(248, 'a', ".txt"), name(249, 'b', ".txt"),
                                 name(255, 'c', ".txt"), accents, std::string(255, 'd')};
    for (const std::string& n : names) {
        SCOPED_TRACE(n.size());
        const std::string target = (dir.path() / n).string();
        for (const char* text : {"first\r\n", "second\r\n"}) {
            const FileStatus st = WriteFileAtomic(target, text);
            EXPECT_TRUE(st.ok) << st.message;
            EXPECT_EQ(test::ReadWholeFile(target), text);
        }
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{n});
        fs::remove(target);
    }
    // One byte more is no file name: told, and nothing is left.
    const FileStatus st = WriteFileAtomic((dir.path() / std::string(256, 'e')).string(), "x");
    EXPECT_FALSE(st.ok);
    EXPECT_TRUE(Names(dir.path()).empty());
}

TEST(AtomicWriterTargets, StaleTemporariesOfTheFolderGoAtAWrite)
{
    test::TempDir dir;
    fs::create_directories(dir.path() / "elsewhere");
    const auto old =
        fs::file_time_type::clock::now() - std::chrono::minutes(StaleTemporaryMinutes + 1);
    const auto make = [&](const std::string& name, bool stale, unsigned mode = 0644) {
        const std::string file = dir.write(name, "part of a save");
        if (stale)
            fs::last_write_time(file, old);
        ::chmod(file.c_str(), mode);
        return file;
    };
    // The temporary of a name of 255 bytes, cut to leave room for its digits.
    std::string longTemporary(255, 'l');
    longTemporary.replace(245, 10, ".~0a1b2c3d");
    // Ours, stale: of the target, of other files, of a long name, one that
    // lets nobody read it (a temporary takes its target's mode).
    make("rec.VOR.~k3j9x0a1", true);
    make("A.txt.~00000001", true);
    make("notes.txt.~zzzzzzzz", true, 0200);
    make("other.VOR.~abcdefgh", true, 0000);
    make(longTemporary, true);
    // Kept: a write at work now, names not of our pattern, a link, and a
    // stale one in another folder.
    make("rec.VOR.~fresh123", false);
    make("rec.VOR.~ABCDEFGH", true);
    make("rec.VOR.~abc", true);
    make("rec.VOR.~abcdefghi", true);
    make(".~abcdefgh", true);
    make("rec.VOR.~12345678~", true);
    make("notes.txt", true);
    make("elsewhere/B.txt.~k3j9x0a1", true);
    fs::create_symlink("notes.txt", dir.path() / "link.txt.~11111111");
    fs::create_directory(dir.path() / "folder.~22222222");
    const std::vector<std::string> kept = {
        ".~abcdefgh",         "elsewhere",         "folder.~22222222",
        "link.txt.~11111111", "notes.txt",         "rec.VOR",
        "rec.VOR.~12345678~", "rec.VOR.~ABCDEFGH", "rec.VOR.~abc",
        "rec.VOR.~abcdefghi", "rec.VOR.~fresh123"};

    ASSERT_TRUE(WriteFileAtomic((dir.path() / "rec.VOR").string(), "new\r\n").ok);
    EXPECT_EQ(Names(dir.path()), kept);
    EXPECT_EQ(Names(dir.path() / "elsewhere"), std::vector<std::string>{"B.txt.~k3j9x0a1"});

    // The scan at start takes the same, in the folder it is given.
    make("C.txt.~00000002", true, 0000);
    RemoveStaleTemporaries(dir.str());
    EXPECT_EQ(Names(dir.path()), kept);
    RemoveStaleTemporaries((dir.path() / "elsewhere").string());
    EXPECT_TRUE(Names(dir.path() / "elsewhere").empty());
}

} // namespace
} // namespace qen
