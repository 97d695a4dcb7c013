// ctest-labels: foundation reliability own-files keep-access acl-judged noqt
// Who may read and write a file that the one writer of the program's files
// saves again: its access control list and extended attributes are kept
// byte for byte, and as access; a file whose owner or group cannot be kept
// is saved only where that changes nothing for its owner and the groups'
// members, as the system judges their access from the list's entries;
// another user's link in a folder open to all is not followed, wherever it
// stands in the name; and a refusal names what stops the save.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
using test::Access;
using test::AccessOf;
using test::AsUser;
using test::Attributes;
using test::CannotActAsStrangers;
using test::Empty;
using test::ExpectSavedOrRefused;
using test::FolderNames;
using test::KnownUser;
using test::LayOut;
using test::Member;
using test::Nobody;
using test::NoGroup;
using test::Owner;
using test::OwnerOf;
using test::SetAcl;
using test::Stranger;
using test::Unlisted;
using test::Unsupported;
using test::Users;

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
    enum class Refusal { None, Attribute, Folder };
    struct Case {
        const char* what;
        Owner before;
        std::vector<gid_t> groups; // nobody's besides nogroup
        Refusal refusal;
        Owner after; // where saved
        unsigned folderMode = 0777;
        const char* attribute = nullptr; // set by root, with the value "kept"
        int error = 0;                   // why the attribute cannot be kept
    } cases[] = {
        // The members of both groups may do as all may, before and after.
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
         "user.comment",
         EACCES},
        // Only the system's administrator may set a security attribute.
        {"the user's own, with a security attribute",
         {Nobody, NoGroup, 0600},
         {},
         Refusal::Attribute,
         {},
         0777,
         "security.qen",
         EPERM},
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
            ASSERT_EQ(::setxattr(target.c_str(), c.attribute, "kept", 4, 0), 0)
                << std::strerror(errno);
        }
        const auto attributes = Attributes(target);

        const std::string message = AsUser(
            Nobody, NoGroup, c.groups, [&] { return WriteFileAtomic(target, "new\r\n").message; });
        switch (c.refusal) {
        case Refusal::None:
            EXPECT_EQ(message, "");
            break;
        case Refusal::Attribute:
            EXPECT_EQ(message,
                      NotKeptText(target, std::string("attribute ") + c.attribute, c.error));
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

// Saves as a user the user database does not know, of the group of one it
// knows (the owner), whom a named entry lets write: the file becomes the
// saver's and keeps its group, and its entries then judge the owner as one
// of the group. Where the owner would be let do more or less than before,
// the save is refused and the file left as it was.
TEST(AtomicWriterAccess, TheOwnerKeepsWhatTheAccessListGaveThemOrTheSaveIsRefused)
{
    test::TempDir dir;
    std::optional<KnownUser> owner;
    if (const std::string why = CannotActAsStrangers(dir, owner); !why.empty())
        GTEST_SKIP() << why;
    const std::string a = std::to_string(owner->uid);
    struct Case {
        const char* what;
        uid_t owner;
        std::string acl;
        bool saved;
    } cases[] = {
        // The mode's group bits are the mask, not what the group may.
        {"the group is denied what the mask allows", owner->uid,
         "u::rw-,u:4243:rw-,g::---,m::rw-,o::---", false},
        {"the group only reads", owner->uid, "u::rw-,u:4243:rw-,g::r--,m::rw-,o::---", false},
        // A named entry is checked before the groups.
        {"the owner's named entry only reads", owner->uid,
         "u::rw-,u:4243:rw-,u:" + a + ":r--,g::rw-,m::rw-,o::---", false},
        {"the group may what the owner may", owner->uid, "u::rw-,u:4243:rw-,g::rw-,m::rw-,o::---",
         true},
        // root may do everything, whoever owns the file.
        {"root's, the group denied", 0, "u::rw-,u:4243:rw-,g::---,m::rw-,o::---", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = LayOut(dir, c.what, {c.owner, owner->gid, 0600}, c.acl);
        if (c.owner != 0) {
            ASSERT_EQ(AccessOf(*owner, target), "rw");
        }
        ExpectSavedOrRefused(target, Stranger, owner->gid,
                             c.saved ? "" : OwnerNotKeptText(target, owner->name));
        if (c.owner != 0) {
            EXPECT_EQ(AccessOf(*owner, target), "rw");
        }
    }
}

// Saves as a user the user database does not know, of a group it does not
// know either, the user's own file of the group of a user it knows (the
// member): the file cannot keep its group, and is saved only where no
// member of either group may then do more or less with it than before, as
// its entries judge them.
TEST(AtomicWriterAccess, AGroupThatCannotBeKeptIsSavedOnlyWhereNoMemberGainsOrLoses)
{
    test::TempDir dir;
    std::optional<KnownUser> member;
    if (const std::string why = CannotActAsStrangers(dir, member); !why.empty())
        GTEST_SKIP() << why;
    const gid_t group = member->gid;
    struct Case {
        const char* what;
        Owner before; // of the user saving
        std::string acl;
        bool saved;
        const char* memberMay; // before and after
    } cases[] = {
        // Left with the others' entry, the member would read.
        {"denied what the others may",
         {Member, group, 0644},
         "u::rw-,u:4243:r--,g::---,m::r--,o::r--",
         false,
         "--"},
        {"denied as the others are",
         {Member, group, 0600},
         "u::rw-,u:4243:r--,g::---,m::rw-,o::---",
         true,
         "--"},
        // The group's own named entry goes on letting its members read.
        {"named too, which reads",
         {Member, group, 0640},
         "u::rw-,g::r--,g:" + std::to_string(group) + ":r--,m::r--,o::---",
         true,
         "r-"},
        {"of a mode that lets the group read", {Member, group, 0640}, "", false, "r-"},
        {"of a mode that denies the group what all may", {Member, group, 0604}, "", false, "--"},
        {"of a mode that lets the group do what all may", {Member, group, 0644}, "", true, "r-"},
        // Nobody is in a group the database does not know.
        {"without members, which reads", {Member, Empty, 0640}, "", true, nullptr},
        {"without members, which writes", {Member, Empty, 0660}, "", true, nullptr},
        {"without members, denied what all may", {Member, Empty, 0604}, "", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = LayOut(dir, c.what, c.before, c.acl);
        if (c.memberMay) {
            ASSERT_EQ(AccessOf(*member, target), c.memberMay);
        }
        ExpectSavedOrRefused(target, Member, Unlisted,
                             c.saved ? "" : GroupNotKeptText(target, member->groupName));
        if (c.memberMay) {
            EXPECT_EQ(AccessOf(*member, target), c.memberMay);
        }
    }
}

// Saves as root through a link in a folder: another user's link in a
// folder that everyone may write and only an entry's owner may empty
// (sticky, as /tmp) may point at any of root's files or folders, and is
// refused wherever it stands in the name, whatever the system is set to
// protect; the links the system follows there are followed.
TEST(AtomicWriterAccess, AnotherUsersLinkInAFolderOpenToAllIsNotFollowedAnywhereInTheName)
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
    // Where the link stands: the name, a folder in it, a folder that a link
    // of the user's own leads to.
    enum class Place { Name, Folder, Behind };
    for (const Case& c : cases) {
        for (const Place place : {Place::Name, Place::Folder, Place::Behind}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(static_cast<int>(place));
            const fs::path top = dir.path() / c.what / std::to_string(static_cast<int>(place));
            // root's own file, in a folder only root may enter.
            const std::string real = dir.write(top / "private" / "rec.VOR", "old\r\n");
            ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
            ASSERT_EQ(::chmod((top / "private").c_str(), 0700), 0);
            const fs::path shared = top / "shared";
            fs::create_directory(shared);
            const fs::path link = shared / (place == Place::Name ? "rec.VOR" : "store");
            fs::create_symlink(place == Place::Name ? real : (top / "private").string(), link);
            ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, NoGroup), 0);
            ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, 0), 0);
            ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
            std::string name = link.string();
            if (place != Place::Name)
                name += "/rec.VOR";
            if (place == Place::Behind) {
                fs::create_symlink("shared/store", top / "mine");
                name = (top / "mine" / "rec.VOR").string();
            }

            const FileStatus st = WriteFileAtomic(name, "new\r\n");
            EXPECT_EQ(st.ok, c.followed) << st.message;
            if (!c.followed) {
                EXPECT_EQ(st.message, ForeignLinkText(name, link.string()));
            }
            EXPECT_EQ(test::ReadWholeFile(real), c.followed ? "new\r\n" : "old\r\n");
            EXPECT_EQ(OwnerOf(real), (Owner{0, 0, 0600}));
            EXPECT_TRUE(fs::is_symlink(link));
            EXPECT_EQ(FolderNames(shared), std::vector<std::string>{link.filename().string()});
            EXPECT_EQ(FolderNames(top / "private"), std::vector<std::string>{"rec.VOR"});
        }
    }
}

} // namespace
} // namespace qen
