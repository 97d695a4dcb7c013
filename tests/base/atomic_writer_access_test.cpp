// ctest-labels: foundation reliability own-files keep-access noqt
// Who may read and write a file that the one writer of the program's files
// saves again: its access control list and extended attributes are kept
// byte for byte, and as access; a file whose group cannot be kept is saved
// only where that changes nothing for the group's members; another user's
// link in a folder open to all is not followed; and a refusal names what
// stops the save.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "base/FileIO.h"
#include "support/FileOwners.h"
#include "support/TestEnv.h"

namespace qen
{
namespace
{

namespace fs = std::filesystem;
using test::AsUser;
using test::FolderNames;
using test::Nobody;
using test::NoGroup;
using test::Owner;
using test::OwnerOf;

constexpr gid_t Users = 100;
// No user the system knows: a member of the group users only, and one of
// no group at all.
constexpr uid_t Member = 4242;
constexpr uid_t Stranger = 4243;

// Every extended attribute of a file (its access control list among them),
// by name, as the system stores it.
std::map<std::string, std::string> Attributes(const std::string& file)
{
    std::map<std::string, std::string> found;
    std::string names(4096, '\0');
    const ssize_t size = ::llistxattr(file.c_str(), names.data(), names.size());
    names.resize(size > 0 ? static_cast<size_t>(size) : 0);
    for (size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        std::string value(4096, '\0');
        const ssize_t got = ::lgetxattr(file.c_str(), name.c_str(), value.data(), value.size());
        value.resize(got > 0 ? static_cast<size_t>(got) : 0);
        found[name] = value;
    }
    return found;
}

bool SetAcl(const std::string& path, acl_type_t type, const char* text)
{
    acl_t acl = ::acl_from_text(text);
    const bool set = acl && ::acl_set_file(path.c_str(), type, acl) == 0;
    ::acl_free(acl);
    return set;
}

// Why the test folder's file system cannot hold what the tests lay out;
// empty where it can.
std::string Unsupported(const test::TempDir& dir)
{
    const std::string probe = dir.write("probe", "");
    std::string why;
    if (::setxattr(probe.c_str(), "user.probe", "x", 1, 0) != 0)
        why = std::string("keeps no user attributes: ") + std::strerror(errno);
    else if (!SetAcl(probe, ACL_TYPE_ACCESS, "u::rw-,u:4242:r--,g::---,m::r--,o::---"))
        why = std::string("keeps no access control lists: ") + std::strerror(errno);
    fs::remove(probe);
    return why;
}

// What a user may do with a file: "r" and "w", or "-" for each that the
// system refuses. Runs as that user.
std::string Access(const std::string& file)
{
    std::string may;
    for (const int flags : {O_RDONLY, O_WRONLY}) {
        const int fd = ::open(file.c_str(), flags | O_CLOEXEC);
        may += fd >= 0 ? (flags == O_RDONLY ? "r" : "w") : "-";
        if (fd >= 0)
            ::close(fd);
    }
    return may;
}

struct Reader {
    uid_t uid;
    std::vector<gid_t> groups;
    const char* may; // Access() before the save and after
};

std::string AccessOf(const Reader& r, const std::string& file)
{
    return AsUser(r.uid, r.groups.empty() ? r.uid : r.groups[0], r.groups,
                  [&] { return Access(file); });
}

TEST(AtomicWriterAccess, AnAccessListAndAttributesAreKeptByteForByteAndAsAccess)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of other users, read as those users, need root";
    test::TempDir dir;
    if (const std::string why = Unsupported(dir); !why.empty())
        GTEST_SKIP() << "the test folder's file system " << why;
    struct Case {
        const char* what;
        Owner owner;
        const char* acl;       // the file's, or none
        std::string attribute; // user.comment's value, or none
        const char* folderAcl; // what the folder hands down, or none
        std::vector<Reader> readers;
    } cases[] = {
        {"a named user reads and writes",
         {0, 0, 0600},
         "u::rw-,u:65534:rw-,g::---,m::rw-,o::---",
         {},
         nullptr,
         {{Nobody, {NoGroup}, "rw"}, {Stranger, {}, "--"}}},
        // The mode's group bits are the list's mask: as the group's own
        // permissions they would let its members in.
        {"the group is denied what its mask allows",
         {0, Users, 0600},
         "u::rw-,u:65534:r--,g::---,m::rw-,o::---",
         {},
         nullptr,
         {{Member, {Users}, "--"}, {Nobody, {NoGroup}, "r-"}}},
        {"a user attribute", {0, 0, 0640}, nullptr, std::string("beats\0\xff", 7), nullptr, {}},
        {"another user's file with a named group and an attribute",
         {Nobody, NoGroup, 0600},
         "u::rw-,g::r--,g:100:rw-,m::rw-,o::---",
         "origin",
         nullptr,
         {{Member, {Users}, "rw"}, {Stranger, {}, "--"}}},
        // The list a new file would get from its folder is not the file's.
        {"no list, in a folder that hands one down",
         {0, 0, 0660},
         nullptr,
         {},
         "u::rwx,u:4243:rw-,g::---,m::rwx,o::---",
         {{Stranger, {}, "--"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir.path() / c.what;
        const std::string target = dir.write(fs::path(c.what) / "results.txt", "old\r\n");
        ASSERT_EQ(::chown(target.c_str(), c.owner.uid, c.owner.gid), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.owner.mode), 0);
        if (c.acl) {
            ASSERT_TRUE(SetAcl(target, ACL_TYPE_ACCESS, c.acl));
        }
        if (!c.attribute.empty()) {
            ASSERT_EQ(::setxattr(target.c_str(), "user.comment", c.attribute.data(),
                                 c.attribute.size(), 0),
                      0);
        }
        if (c.folderAcl) {
            ASSERT_TRUE(SetAcl(folder.string(), ACL_TYPE_DEFAULT, c.folderAcl));
        }
        const Owner owner = OwnerOf(target);
        const auto attributes = Attributes(target);
        for (const Reader& r : c.readers)
            ASSERT_EQ(AccessOf(r, target), r.may) << "before, user " << r.uid;

        const FileStatus st = WriteFileAtomic(target, "new\r\n");
        ASSERT_TRUE(st.ok) << st.message;
        EXPECT_EQ(test::ReadWholeFile(target), "new\r\n");
        EXPECT_EQ(OwnerOf(target), owner);
        EXPECT_EQ(Attributes(target), attributes);
        for (const Reader& r : c.readers)
            EXPECT_EQ(AccessOf(r, target), r.may) << "after, user " << r.uid;
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"results.txt"});
    }
}

// Saves as nobody, in a folder of root's open to all (unless the case says
// otherwise): where the file cannot stay what it is, the save is refused
// and the file left as it was.
TEST(AtomicWriterAccess, AnOrdinaryUsersSaveKeepsTheGroupAndAttributesOrIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "laying out files of several users needs root";
    test::TempDir dir;
    if (const std::string why = Unsupported(dir); !why.empty())
        GTEST_SKIP() << "the test folder's file system " << why;
    enum class Refusal { None, Group, Attribute, Folder };
    struct Case {
        const char* what;
        Owner before;
        std::vector<gid_t> groups; // nobody's besides nogroup
        Refusal refusal;
        Owner after; // where saved
        unsigned folderMode = 0777;
        bool attribute = false; // user.comment
    } cases[] = {
        // A shared folder's group, which the user cannot give: its members
        // would lose reading the file, or gain what the others are denied.
        {"of another group that may read", {Nobody, Users, 0640}, {}, Refusal::Group, {}},
        {"of another group denied what all may", {Nobody, Users, 0604}, {}, Refusal::Group, {}},
        {"of another group, as all may",
         {Nobody, Users, 0644},
         {},
         Refusal::None,
         {Nobody, NoGroup, 0644}},
        {"of a group the user is in",
         {Nobody, Users, 0640},
         {Users},
         Refusal::None,
         {Nobody, Users, 0640}},
        // Only who may read a file may read its user attributes.
        {"with an attribute the user may not read",
         {0, NoGroup, 0626},
         {},
         Refusal::Attribute,
         {},
         0777,
         true},
        {"writable in a folder the user may not write",
         {0, 0, 0666},
         {},
         Refusal::Folder,
         {},
         0755},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir.path() / c.what;
        const std::string target = dir.write(fs::path(c.what) / "rec.VOR", "old\r\n");
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        ASSERT_EQ(::chown(target.c_str(), c.before.uid, c.before.gid), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.before.mode), 0);
        if (c.attribute) {
            ASSERT_EQ(::setxattr(target.c_str(), "user.comment", "kept", 4, 0), 0);
        }
        const auto attributes = Attributes(target);

        const std::string message = AsUser(
            Nobody, NoGroup, c.groups, [&] { return WriteFileAtomic(target, "new\r\n").message; });
        switch (c.refusal) {
        case Refusal::None:
            EXPECT_EQ(message, "");
            break;
        case Refusal::Group:
            EXPECT_EQ(message, GroupNotKeptText(target));
            break;
        case Refusal::Attribute:
            EXPECT_EQ(message, NotKeptText(target, "attribute user.comment") + ": " +
                                   std::strerror(EACCES) + ".");
            break;
        case Refusal::Folder:
            EXPECT_EQ(message, FolderNotWritableText(target, folder.string()));
            break;
        }
        const bool saved = c.refusal == Refusal::None;
        EXPECT_EQ(test::ReadWholeFile(target), saved ? "new\r\n" : "old\r\n");
        EXPECT_EQ(OwnerOf(target), saved ? c.after : c.before);
        EXPECT_EQ(Attributes(target), attributes);
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"rec.VOR"});
    }
}

// Saves as root through a link in a folder: another user's link in a
// folder that everyone may write and only an entry's owner may empty
// (sticky, as /tmp) may point at any of root's files, and is refused; the
// links the system follows there are followed.
TEST(AtomicWriterAccess, AnotherUsersLinkInAFolderOpenToAllIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "links and folders of another user need root";
    test::TempDir dir;
    struct Case {
        const char* what;
        unsigned folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    } cases[] = {
        {"another user's, in a sticky folder open to all", 01777, 0, Nobody, false},
        {"the user's own there", 01777, 0, 0, true},
        {"the folder owner's there", 01777, Nobody, Nobody, true},
        {"another user's, in a sticky folder only its group may write", 01770, 0, Nobody, true},
        {"another user's, in a folder open to all, not sticky", 0777, 0, Nobody, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // root's own file elsewhere, which only root may read.
        const std::string real = dir.write(fs::path(c.what) / "private" / "rec.VOR", "old\r\n");
        ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
        const fs::path shared = dir.path() / c.what / "shared";
        fs::create_directory(shared);
        const std::string link = (shared / "results.txt").string();
        fs::create_symlink(real, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, NoGroup), 0);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, 0), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);

        const FileStatus st = WriteFileAtomic(link, "new\r\n");
        EXPECT_EQ(st.ok, c.followed) << st.message;
        if (!c.followed) {
            EXPECT_EQ(st.message, ForeignLinkText(link));
        }
        EXPECT_EQ(test::ReadWholeFile(real), c.followed ? "new\r\n" : "old\r\n");
        EXPECT_EQ(OwnerOf(real), (Owner{0, 0, 0600}));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(FolderNames(shared), std::vector<std::string>{"results.txt"});
        EXPECT_EQ(FolderNames(fs::path(real).parent_path()), std::vector<std::string>{"rec.VOR"});
    }
}

} // namespace
} // namespace qen
