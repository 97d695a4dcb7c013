// ctest-labels: foundation reliability data-fixes faithful own-files keep-access acl-judged noqt
// What the one writer of the program's files does to its target: a
// write-protected file is refused and kept (by its mode bits too, which
// root's writes do not meet), every name a file may have saves, a replaced
// file keeps its owner, group and mode, a name is walked as the system walks
// it, and a name that is not a regular file is refused.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "base/FileIO.h"
#include "support/FileOwners.h"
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

using test::FolderNames;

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
            EXPECT_EQ(st.message, NotWritableText(target));
        }
        ::chmod(target.c_str(), 0600);
        EXPECT_EQ(test::ReadWholeFile(target), c.written ? "new\r\n" : "old\r\n");
        EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"results.txt"});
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
        EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{n});
        fs::remove(target);
    }
    // One byte more is no file name: told, and nothing is left.
    const FileStatus st = WriteFileAtomic((dir.path() / std::string(256, 'e')).string(), "x");
    EXPECT_FALSE(st.ok);
    EXPECT_TRUE(FolderNames(dir.path()).empty());
}

using test::Nobody;
using test::Owner;
using test::OwnerOf;

TEST(AtomicWriterTargets, AsRootAFileOfAnotherUserKeepsItsOwnerGroupAndMode)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    test::TempDir dir;
    const Owner cases[] = {{Nobody, Nobody, 0600}, {Nobody, 100, 0640}, {1234, 0, 0664}};
    for (const Owner& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        const std::string target = dir.write("results.txt", "old\r\n");
        ASSERT_EQ(::chown(target.c_str(), c.uid, c.gid), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        const FileStatus st = WriteFileAtomic(target, "new\r\n");
        EXPECT_TRUE(st.ok) << st.message;
        EXPECT_EQ(test::ReadWholeFile(target), "new\r\n");
        EXPECT_EQ(OwnerOf(target), c);
        EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"results.txt"});
    }
    // Through a link, the file it points to keeps its owner.
    const std::string real = dir.write("results.txt", "old\r\n");
    ASSERT_EQ(::chown(real.c_str(), Nobody, Nobody), 0);
    const std::string link = (dir.path() / "link.txt").string();
    fs::create_symlink("results.txt", link);
    ASSERT_TRUE(WriteFileAtomic(link, "new\r\n").ok);
    EXPECT_EQ(OwnerOf(real).uid, Nobody);
    EXPECT_TRUE(fs::is_symlink(link));
}

// Saves as user 65534 (the folder and the files are laid out as root): the
// file cannot stay its owner's, so it becomes the saving user's, which it
// may only where the owner keeps the access they had.
TEST(AtomicWriterTargets, WhereTheOwnerCannotBeKeptTheOwnerKeepsAccessOrTheSaveIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "laying out files of several users needs root";
    test::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    struct Case {
        const char* what;
        Owner before;
        bool saved;
        Owner after;
    } cases[] = {
        // The user writes through the group; the owner (no user the system
        // knows) is in no group and would be left with the others' nothing.
        {"through the group, the owner outside it", {4242, Nobody, 0660}, false, {}},
        // The owner keeps reading and writing through the others' bits.
        {"open to all", {4242, Nobody, 0666}, true, {Nobody, Nobody, 0666}},
        // root is in group 0, which the file keeps.
        {"through the group, the owner inside it", {0, 0, 0660}, true, {Nobody, 0, 0660}},
        {"the owner only reads, and keeps that", {0, 0, 0460}, true, {Nobody, 0, 0460}},
    };
    std::vector<std::string> targets;
    for (const Case& c : cases) {
        targets.push_back(dir.write(std::string(c.what) + ".txt", "old\r\n"));
        ASSERT_EQ(::chown(targets.back().c_str(), c.before.uid, c.before.gid), 0);
        ASSERT_EQ(::chmod(targets.back().c_str(), c.before.mode), 0);
    }
    // nobody, in root's group besides its own.
    std::istringstream lines(test::AsUser(Nobody, Nobody, {0}, [&] {
        std::string answers;
        for (const std::string& t : targets)
            answers += WriteFileAtomic(t, "new\r\n").message + "\n";
        return answers;
    }));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        std::string message;
        std::getline(lines, message);
        if (c.saved) {
            EXPECT_EQ(message, "");
            EXPECT_EQ(test::ReadWholeFile(targets[i]), "new\r\n");
            EXPECT_EQ(OwnerOf(targets[i]), c.after);
        } else {
            EXPECT_EQ(message, OwnerNotKeptText(targets[i], std::to_string(c.before.uid)));
            EXPECT_EQ(test::ReadWholeFile(targets[i]), "old\r\n");
            EXPECT_EQ(OwnerOf(targets[i]), c.before);
        }
    }
    EXPECT_EQ(FolderNames(dir.path()).size(), std::size(cases));
}

// The file a name stands for is the one the system opens under it: a ".."
// after a folder link leads above the folder the link points to, not back
// to the link's own, and a link's target is read from the link's folder.
TEST(AtomicWriterTargets, ANameWritesTheFileTheSystemOpensUnderIt)
{
    test::TempDir dir;
    const fs::path top = dir.path() / "top";
    fs::create_directories(dir.path() / "deep" / "inner");
    fs::create_directory(top);
    fs::create_symlink("../deep/inner", top / "in");
    fs::create_symlink("in/../results.txt", top / "last");
    fs::create_symlink("ring", top / "round");
    fs::create_symlink("round", top / "ring");
    const std::string real = (dir.path() / "deep" / "results.txt").string();
    struct Case {
        const char* name; // below top
        bool written;     // else refused, as a ring of links
    } cases[] = {{"in/../results.txt", true}, {"last", true}, {"ring/results.txt", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("deep/results.txt", "old\r\n");
        const std::string name = (top / c.name).string();
        const FileStatus st = WriteFileAtomic(name, "new\r\n");
        EXPECT_EQ(st.ok, c.written) << st.message;
        if (!c.written) {
            EXPECT_EQ(st.message,
                      "Cannot create the file " + name + ": " + std::strerror(ELOOP) + ".");
        }
        EXPECT_EQ(test::ReadWholeFile(real), c.written ? "new\r\n" : "old\r\n");
        EXPECT_EQ(FolderNames(top), (std::vector<std::string>{"in", "last", "ring", "round"}));
        EXPECT_EQ(FolderNames(dir.path() / "deep"),
                  (std::vector<std::string>{"inner", "results.txt"}));
    }
}

// A name that is no regular file is refused, and what it is stays.
void ExpectRefusedAndKept(const fs::path& folder, const std::string& target)
{
    struct stat before {
    };
    ASSERT_EQ(::lstat(target.c_str(), &before), 0);
    const std::vector<std::string> names = FolderNames(folder);
    const FileStatus st = WriteFileAtomic(target, "new\r\n");
    EXPECT_FALSE(st.ok);
    EXPECT_EQ(st.message, NotRegularText(target));
    struct stat after {
    };
    ASSERT_EQ(::lstat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(FolderNames(folder), names);
}

TEST(AtomicWriterTargets, AFifoASocketOrAFolderIsRefusedAndLeftAsItIs)
{
    test::TempDir dir;
    const std::string fifo = (dir.path() / "results.txt").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string socket = (dir.path() / "rec.VOR").string();
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket.size(), sizeof address.sun_path);
    std::copy(socket.begin(), socket.end(), address.sun_path);
    ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    fs::create_directory(dir.path() / "report.pdf");
    fs::create_symlink("results.txt", dir.path() / "link.txt");
    for (const char* name : {"results.txt", "rec.VOR", "report.pdf", "link.txt"}) {
        SCOPED_TRACE(name);
        ExpectRefusedAndKept(dir.path(), (dir.path() / name).string());
    }
    ::close(s);
}

TEST(AtomicWriterTargets, ACharacterDeviceIsRefusedAndLeftAsItIs)
{
    test::TempDir dir;
    // A node of the kind of /dev/null, in the test's own folder.
    const std::string device = (dir.path() / "null").string();
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "no device node may be made here: " << std::strerror(errno);
    ExpectRefusedAndKept(dir.path(), device);
}

} // namespace
} // namespace qen
