/*
 * Reads and sets up the ownership, permissions, extended attributes and access lists of files for
 * the tests of saves by other users, and runs a part of a test as another user in a forked child
 * that sends its answer back through a pipe. CannotActAsStrangers checks root, then file-system
 * support, then the user database, before a test lays out a file with LayOut. ExpectSavedOrRefused
 * then has WriteFileAtomic run through AsUser and compares the file's content, owner, attributes
 * and folder before and after.
 */
#include "support/FileOwners.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/FileIO.h"

namespace qen::test
{

namespace fs = std::filesystem;

std::ostream& operator<<(std::ostream& os, const Owner& o)
{
    // The mode is printed in octal and the stream is set back to decimal, so a mode of 0644 shows
    // as "644" and later numbers are not affected.
    return os << o.uid << ":" << o.gid << " " << std::oct << o.mode << std::dec;
}

Owner OwnerOf(const std::string& file)
{
    struct stat st {
    };
    // lstat reports a link itself; a file that cannot be stat'ed gives a default Owner of zeros.
    if (::lstat(file.c_str(), &st) != 0)
        return {};
    // The 07777 mask keeps the permission, set-id and sticky bits and drops the file-type bits, so
    // a regular file's 0100644 becomes 0644.
    return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

std::string AsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
                   const std::function<std::string()>& what)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        ADD_FAILURE() << "no pipe to the child";
        return {};
    }
    // The primary group goes first in the list of supplementary groups, followed by the extra
    // ones.
    std::vector<gid_t> all{gid};
    all.insert(all.end(), groups.begin(), groups.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        // The order matters: setgroups and setgid need root, and setuid gives root up, so nothing
        // could change the groups after it. Exit code 2 tells the parent that the switch failed.
        if (::setgroups(all.size(), all.data()) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        // _exit ends the child without running the atexit handlers or flushing the stdio it shares
        // with the parent's copy of the test state.
        const std::string answer = what();
        // write may take only part of the answer, so it loops until every byte is sent; a failed
        // write ends the child with code 3.
        for (size_t at = 0; at < answer.size();) {
            const ssize_t put = ::write(pipeFds[1], answer.data() + at, answer.size() - at);
            if (put <= 0)
                ::_exit(3);
            at += static_cast<size_t>(put);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    // Reading ends at end of file, which comes only once the child's write end is closed at its
    // exit, because the parent closed its own copy above.
    std::string answer;
    char buf[4096];
    for (ssize_t got; (got = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        answer.append(buf, static_cast<size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    // waitpid reaps the child; exit code 2 or 3, or a crash, becomes a failure, but whatever was
    // read is still returned.
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child as user " << uid << " ended with status " << status;
    return answer;
}

std::string KnowsTheStrangers()
{
    // The first of the users Member and Stranger, then of the groups Unlisted and Empty, that the
    // database knows gives the reason; none gives an empty string.
    for (const uid_t uid : {Member, Stranger})
        if (::getpwuid(uid))
            return "knows the user " + std::to_string(uid);
    for (const gid_t gid : {Unlisted, Empty})
        if (::getgrgid(gid))
            return "knows the group " + std::to_string(gid);
    return {};
}

std::vector<gid_t> GroupsOf(const std::string& name, gid_t gid)
{
    // getgrouplist returns -1 when the buffer is too small and sets count to the number needed;
    // the buffer grows to that or to double its size, whichever is larger (64 with 70 needed
    // becomes 128).
    std::vector<gid_t> groups(64);
    int count = static_cast<int>(groups.size());
    while (::getgrouplist(name.c_str(), gid, groups.data(), &count) < 0) {
        groups.resize(std::max(static_cast<size_t>(count), groups.size() * 2));
        count = static_cast<int>(groups.size());
    }
    // The list is cut to the number of groups actually written.
    groups.resize(static_cast<size_t>(count));
    return groups;
}

std::optional<KnownUser> SomeKnownUser()
{
    std::optional<KnownUser> found;
    ::setpwent();
    // Users with uid 0, with gid 0, or whose primary group has no entry are skipped; the first one
    // left is taken, and endpwent closes the scan either way.
    while (const struct passwd* pw = ::getpwent()) {
        const struct group* gr = ::getgrgid(pw->pw_gid);
        if (pw->pw_uid == 0 || pw->pw_gid == 0 || !gr)
            continue;
        found = KnownUser{pw->pw_uid, pw->pw_gid, pw->pw_name, gr->gr_name,
                          GroupsOf(pw->pw_name, pw->pw_gid)};
        break;
    }
    ::endpwent();
    return found;
}

std::string Access(const std::string& file)
{
    std::string may;
    // One read-only open and then one write-only open give "r" or "-" followed by "w" or "-", so
    // "r-" means readable but not writable; without O_TRUNC the write open leaves the content as
    // it is.
    for (const int flags : {O_RDONLY, O_WRONLY}) {
        const int fd = ::open(file.c_str(), flags | O_CLOEXEC);
        may += fd >= 0 ? (flags == O_RDONLY ? "r" : "w") : "-";
        if (fd >= 0)
            ::close(fd);
    }
    return may;
}

std::string AccessOf(const KnownUser& user, const std::string& file)
{
    // Because Access runs in a child with the user's ids and groups, the answer is that user's,
    // not root's.
    return AsUser(user.uid, user.gid, user.groups, [&] { return Access(file); });
}

std::map<std::string, std::string> Attributes(const std::string& file)
{
    std::map<std::string, std::string> found;
    // llistxattr fills the buffer with names, each ending in a NUL; when it fails the size is
    // negative and the map stays empty.
    std::string names(4096, '\0');
    const ssize_t size = ::llistxattr(file.c_str(), names.data(), names.size());
    names.resize(size > 0 ? static_cast<size_t>(size) : 0);
    for (size_t at = 0; at < names.size();) {
        // Each name is read up to its NUL, and at then moves past both, so "a\0b\0" gives a, then
        // b.
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        std::string value(4096, '\0');
        const ssize_t got = ::lgetxattr(file.c_str(), name.c_str(), value.data(), value.size());
        // A value that cannot be read is stored as empty.
        value.resize(got > 0 ? static_cast<size_t>(got) : 0);
        found[name] = value;
    }
    return found;
}

bool SetAcl(const std::string& path, acl_type_t type, const char* text)
{
    acl_t acl = ::acl_from_text(text);
    // The result is true only when the text parses and the list is applied.
    const bool set = acl && ::acl_set_file(path.c_str(), type, acl) == 0;
    ::acl_free(acl);
    return set;
}

std::string Unsupported(const TempDir& dir)
{
    // The probe is an empty file; the access list names user 4242 and has a mask, so both a user
    // attribute and a full access list must be kept. The errno of the call that failed is
    // reported, and the probe is removed either way.
    const std::string probe = dir.write("probe", "");
    std::string why;
    if (::setxattr(probe.c_str(), "user.probe", "x", 1, 0) != 0)
        why = std::string("keeps no user attributes: ") + std::strerror(errno);
    else if (!SetAcl(probe, ACL_TYPE_ACCESS, "u::rw-,u:4242:r--,g::---,m::r--,o::---"))
        why = std::string("keeps no access control lists: ") + std::strerror(errno);
    fs::remove(probe);
    return why;
}

std::string LayOut(const TempDir& dir, const std::string& what, const Owner& owner,
                   const std::string& acl)
{
    // The folder what is opened to every user, so another user can create files in it during the
    // save.
    std::string target = dir.write(fs::path(what) / "rec.VOR", "old\r\n");
    EXPECT_EQ(::chmod((dir.path() / what).c_str(), 0777), 0);
    EXPECT_EQ(::chown(target.c_str(), owner.uid, owner.gid), 0);
    // The mode is set after chown, because a change of owner can clear the set-id bits.
    EXPECT_EQ(::chmod(target.c_str(), owner.mode), 0);
    // The access list comes last, because a chmod after it would rewrite the list's mask and class
    // entries.
    if (!acl.empty()) {
        EXPECT_TRUE(SetAcl(target, ACL_TYPE_ACCESS, acl.c_str())) << acl;
    }
    return target;
}

std::string CannotActAsStrangers(const TempDir& dir, std::optional<KnownUser>& known)
{
    // Each check returns the first reason found; known is filled only when the others pass, and an
    // empty string means the test may run.
    if (::geteuid() != 0)
        return "laying out files of several users needs root";
    if (const std::string why = Unsupported(dir); !why.empty())
        return "the test folder's file system " + why;
    if (const std::string why = KnowsTheStrangers(); !why.empty())
        return "the user database " + why;
    known = SomeKnownUser();
    return known ? "" : "the user database knows no user but root and root's group";
}

void ExpectSavedOrRefused(const std::string& target, uid_t uid, gid_t gid,
                          const std::string& refusal)
{
    // The owner and attributes are taken before the save so they can be compared afterwards.
    const Owner before = OwnerOf(target);
    const auto attributes = Attributes(target);
    // The child has only the primary group gid, with no extra groups; an empty message from the
    // save is what an expected save compares with.
    const std::string message =
        AsUser(uid, gid, {}, [&] { return WriteFileAtomic(target, "new\r\n").message; });
    const bool saved = refusal.empty();
    EXPECT_EQ(message, refusal);
    EXPECT_EQ(ReadWholeFile(target), saved ? "new\r\n" : "old\r\n");
    // A save makes the file the saving user's and group's but keeps its mode; a refusal leaves the
    // owner as before.
    EXPECT_EQ(OwnerOf(target), (saved ? Owner{uid, gid, before.mode} : before));
    EXPECT_EQ(Attributes(target), attributes);
    // Only rec.VOR may remain, so no temporary file is left from the save.
    EXPECT_EQ(FolderNames(fs::path(target).parent_path()), std::vector<std::string>{"rec.VOR"});
}

} // namespace qen::test
