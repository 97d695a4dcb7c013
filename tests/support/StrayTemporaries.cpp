/*
 * Builds a folder of look-alike save temporaries from the Layouts table and later checks it
 * against the same table. The constructor creates each case as a file, link or folder with its
 * mode, owner, lock and age. ExpectOnlyTheProgramsOwnRemoved expects exactly the cases marked
 * removed to be gone and every other one to be unchanged. Cases given to another owner are skipped
 * in both places unless the tests run as root. The lock's file descriptor lives in the object
 * until its destructor.
 */
#include "support/StrayTemporaries.h"

#include <ctime>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace qen::test
{

namespace fs = std::filesystem;

namespace
{

enum class Kind { File, Link, Folder };

struct Layout {
    const char* what;
    const char* name;
    Kind kind = Kind::File;
    unsigned mode = 0644;
    bool otherOwner = false; // given to nobody (uid 65534), where root may
    bool fresh = false;      // changed a moment ago
    bool locked = false;     // held by a writer
    bool removed = false;
};

// Two cases are marked removed: the stale one and the one of mode 0200. Only the writer stopped
// for hours is locked, and it is also old; the writer at work is fresh and not locked.
const Layout Layouts[] = {
    {"the user's copy named like the old temporaries", "x.~original"},
    {"a dated copy", "thesis.odt.~20241231"},
    {"another program's backup", "budget.xls.~original"},
    {"an archived report", "report.~archived"},
    {"a file nobody may read", "notes.~original", Kind::File, 0000},
    {"a name of the old temporaries", "rec.VOR.~k3j9x0a1"},
    {"another user's file of that look", "shared.txt.~00000001", Kind::File, 0644, true},
    {"another user's temporary", ".qen-save-0000000000001.tmp", Kind::File, 0600, true},
    {"the temporary of a writer at work", ".qen-save-fresh00000000.tmp", Kind::File, 0600, false,
     true},
    {"the temporary of a writer stopped for hours", ".qen-save-stopped000000.tmp", Kind::File, 0600,
     false, false, true},
    {"a link of the program's name", ".qen-save-link000000000.tmp", Kind::Link},
    {"a folder of the program's name", ".qen-save-folder0000000.tmp", Kind::Folder, 0755},
    {"capitals", ".qen-save-0A1B2C3D4E5F6.tmp", Kind::File, 0600},
    {"no leading dot", "qen-save-0a1b2c3d4e5f6.tmp", Kind::File, 0600},
    {"a digit short", ".qen-save-0a1b2c3d4e5f.tmp", Kind::File, 0600},
    {"a further extension", ".qen-save-0a1b2c3d4e5f6.tmp.bak", Kind::File, 0600},
    {"the program's own stale temporary", ".qen-save-0a1b2c3d4e5f6.tmp", Kind::File, 0600, false,
     false, false, true},
    {"the program's own, left at a commit with its target's mode", ".qen-save-zz1b2c3d4e5f6.tmp",
     Kind::File, 0200, false, false, false, true},
};

constexpr const char* Content = "the bytes of a file\n";

} // namespace

StrayTemporaries::StrayTemporaries(fs::path folder) : folder_(std::move(folder))
{
    const bool root = ::geteuid() == 0;
    const std::time_t hoursAgo = std::time(nullptr) - 2 * 3600;
    for (const Layout& l : Layouts) {
        if (l.otherOwner && !root)
            continue; // only root gives a file away
        const fs::path p = folder_ / l.name;
        switch (l.kind) {
        case Kind::File:
            std::ofstream(p, std::ios::binary) << Content;
            break;
        case Kind::Link:
            // The link points at the first case's name, relative to the folder.
            fs::create_symlink("x.~original", p);
            break;
        case Kind::Folder:
            fs::create_directory(p);
            break;
        }
        // chmod follows a link and would change its target's mode, so links keep their own.
        // Setting the mode after creation also makes it exact whatever the umask, which the later
        // mode check needs.
        if (l.kind != Kind::Link)
            ::chmod(p.c_str(), l.mode);
        if (l.otherOwner) {
            EXPECT_EQ(::lchown(p.c_str(), 65534, 65534), 0) << l.name;
        }
        if (l.locked) {
            // The descriptor stays open in lockFd_, so the exclusive flock holds until the object
            // goes.
            lockFd_ = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
            EXPECT_EQ(::flock(lockFd_, LOCK_EX | LOCK_NB), 0) << l.name;
        }
        if (!l.fresh) {
            const timespec times[2] = {{hoursAgo, 0}, {hoursAgo, 0}};
            // AT_SYMLINK_NOFOLLOW dates the link itself, not its target; both access and change
            // times go two hours back.
            EXPECT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << l.name;
        }
    }
}

StrayTemporaries::~StrayTemporaries()
{
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

void StrayTemporaries::ExpectOnlyTheProgramsOwnRemoved() const
{
    for (const Layout& l : Layouts) {
        if (l.otherOwner && ::geteuid() != 0)
            continue;
        SCOPED_TRACE(std::string(l.what) + ": " + l.name);
        struct stat st {
        };
        // lstat is used so that the link case is seen as a link.
        const bool there = ::lstat((folder_ / l.name).c_str(), &st) == 0;
        EXPECT_EQ(there, !l.removed);
        if (!there || l.removed)
            continue;
        switch (l.kind) {
        case Kind::File:
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_size, static_cast<off_t>(std::char_traits<char>::length(Content)));
            EXPECT_EQ(st.st_mode & 07777, l.mode);
            break;
        case Kind::Link:
            EXPECT_TRUE(S_ISLNK(st.st_mode));
            break;
        case Kind::Folder:
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            break;
        }
    }
}

} // namespace qen::test
