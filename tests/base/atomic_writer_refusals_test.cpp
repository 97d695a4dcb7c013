// ctest-labels: foundation reliability own-files keep-access save-folder noqt
// What a user's save of a file whose owner or group it cannot keep does,
// and what a refused save tells: the file becomes the saver's where nobody
// may read or write it more or less than before, whoever may then run it;
// the advice of a refusal, followed, saves the file, so no two users are
// sent to each other; and another user's file in a folder with the sticky
// bit, which the system would not let the saver replace, is refused before
// anything is written, saying why.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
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
using test::AccessOf;
using test::AsUser;
using test::FolderNames;
using test::KnownUser;
using test::Member;
using test::Nobody;
using test::NoGroup;
using test::Owner;
using test::OwnerOf;
using test::Stranger;
using test::Unlisted;

// Files laid out by root, saved by users the user database does not know
// and by one it knows (known), whose own group the files' group mostly is.
class AtomicWriterRefusals : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (const std::string why = test::CannotActAsStrangers(dir, known); !why.empty())
            GTEST_SKIP() << why;
    }

    test::TempDir dir;
    std::optional<KnownUser> known;
};

// A user's save of a file whose owner only root may give (root's, or
// another user's) makes the file the saver's, of its group where the saver
// is in it, wherever its old owner may then read and write it as before: as
// a member of its group, or as all may. Who may run it does not count.
TEST_F(AtomicWriterRefusals, TheFileBecomesTheSaversWhereItsOwnerReadsAndWritesAsBefore)
{
    const KnownUser& owner = *known;
    struct Case {
        const char* what;
        uid_t owner;
        unsigned mode;
        bool saved;
    } cases[] = {
        {"root's, which its group may read and write", 0, 0664, true},
        {"root's, which its group may only write", 0, 0620, true},
        {"a member's, who reads and writes as its group does", owner.uid, 0660, true},
        {"a member's, who alone may run it", owner.uid, 0760, true},
        {"a member's, who reads as its owner and would write as its group", owner.uid, 0460, false},
        {"of one outside its group, who would be left what all may", Stranger, 0664, false},
        {"of one outside its group, who may do what all may", Stranger, 0666, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = test::LayOut(dir, c.what, {c.owner, owner.gid, c.mode});
        const std::string ownerMay = c.owner == owner.uid ? AccessOf(owner, target) : "";
        // The saver writes it as a member of its group.
        test::ExpectSavedOrRefused(
            target, Member, owner.gid,
            c.saved ? ""
                    : OwnerNotKeptText(target, c.owner == owner.uid ? owner.name
                                                                    : std::to_string(c.owner)));
        if (c.owner == owner.uid) {
            EXPECT_EQ(AccessOf(owner, target), ownerMay);
        }
    }
}

// The saver's own file of a group the saver is not in becomes of the
// saver's group: saved where the group's members may read and write it as
// before, as all may, whoever may then run it.
TEST_F(AtomicWriterRefusals, WhoMayRunAFileDoesNotRefuseASave)
{
    const KnownUser& member = *known;
    struct Case {
        unsigned mode;
        bool saved;
        const char* memberMay; // before, and after where saved
    } cases[] = {
        {0654, true, "r-"},  {0645, true, "r-"},  {0610, true, "--"},
        {0651, false, "r-"}, {0674, false, "rw"}, {0603, false, "--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string target =
            test::LayOut(dir, std::to_string(c.mode), {Member, member.gid, c.mode});
        ASSERT_EQ(AccessOf(member, target), c.memberMay);
        test::ExpectSavedOrRefused(target, Member, Unlisted,
                                   c.saved ? "" : GroupNotKeptText(target, member.groupName));
        EXPECT_EQ(AccessOf(member, target), c.memberMay);
    }
}

// Who a refusal may send the saver to, and the save they would make.
struct Saver {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

Saver SaverNamed(const std::string& name)
{
    if (const struct passwd* pw = ::getpwnam(name.c_str()))
        return {pw->pw_uid, pw->pw_gid, test::GroupsOf(pw->pw_name, pw->pw_gid)};
    // A user the database does not know is named by number.
    return {static_cast<uid_t>(std::stoul(name)), Unlisted, {}};
}

std::string SaveAs(const Saver& s, const std::string& file)
{
    return AsUser(s.uid, s.gid, s.groups, [&] { return WriteFileAtomic(file, "new\r\n").message; });
}

// Every refusal says what the saver can do that works: a save under another
// name, or one by whom it says to ask, never one that is refused in turn.
// A file of a group its owner is not in is the case where the owner and the
// group's members would each be sent to the others.
TEST_F(AtomicWriterRefusals, WhatARefusalAdvisesSaves)
{
    const KnownUser& member = *known;
    const Saver memberSaves{member.uid, member.gid, member.groups};
    const Saver strangerSaves{Stranger, Unlisted, {}};
    struct Case {
        const char* what;
        Owner file;
        Saver saver;
        const char* attribute; // set by root, or none
    } cases[] = {
        {"the owner, outside its group", {Stranger, member.gid, 0660}, strangerSaves, nullptr},
        {"a member of its group, the owner outside it",
         {Stranger, member.gid, 0660},
         memberSaves,
         nullptr},
        {"the owner, who may write but not read it, of an attribute",
         {Stranger, Unlisted, 0200},
         strangerSaves,
         "user.comment"},
    };
    int laid = 0;
    const auto layOut = [&](const Case& c) {
        const std::string target = test::LayOut(dir, std::to_string(laid++), c.file);
        if (c.attribute) {
            EXPECT_EQ(::setxattr(target.c_str(), c.attribute, "kept", 4, 0), 0);
        }
        return target;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string refused = layOut(c);
        const std::string message = SaveAs(c.saver, refused);
        ASSERT_FALSE(message.empty()) << "saved";
        SCOPED_TRACE(message);
        int followed = 0;
        if (message.find("Save it under another name") != std::string::npos) {
            ++followed;
            const std::string another = (fs::path(refused).parent_path() / "another.VOR").string();
            EXPECT_EQ(SaveAs(c.saver, another), "");
            EXPECT_EQ(test::ReadWholeFile(another), "new\r\n");
        }
        if (const size_t ask = message.find(" ask "); ask != std::string::npos) {
            ++followed;
            const size_t end = message.find(" to save it", ask);
            ASSERT_NE(end, std::string::npos);
            const std::string who = message.substr(ask + 5, end - ask - 5);
            // A fresh file as the refused one was, saved by whom it names.
            const std::string target = layOut(c);
            const Owner before = OwnerOf(target);
            std::string answer;
            if (who == "the administrator")
                answer = WriteFileAtomic(target, "new\r\n").message;
            else if (who == "its owner")
                answer = SaveAs(SaverNamed(std::to_string(before.uid)), target);
            else if (who.starts_with("a member of "))
                answer = SaveAs(memberSaves, target);
            else
                answer = SaveAs(SaverNamed(who), target);
            EXPECT_EQ(answer, "") << "asked: " << who;
            EXPECT_EQ(test::ReadWholeFile(target), answer.empty() ? "new\r\n" : "old\r\n");
        }
        EXPECT_GT(followed, 0) << "no advice";
        EXPECT_EQ(test::ReadWholeFile(refused), "old\r\n");
    }
}

// In a folder with the sticky bit that all may write (as /tmp), the system
// lets only a file's owner, the folder's owner and root replace it: another
// user's save is refused as it opens, before a byte is written, and says
// why; the others save.
TEST_F(AtomicWriterRefusals, AnotherUsersFileInAStickyFolderIsRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char* what;
        unsigned folderMode;
        uid_t folderOwner, fileOwner, saver;
        bool refused;
    } cases[] = {
        {"another user's file", 01777, 0, Nobody, Member, true},
        {"another user's file in the saver's folder", 01777, Member, Nobody, Member, false},
        {"the saver's own file", 01777, 0, Member, Member, false},
        {"another user's file saved by root", 01777, 0, Nobody, 0, false},
        {"another user's file, the folder not sticky", 0777, 0, Nobody, Member, false},
    };
    const struct passwd* pw = ::getpwuid(Nobody);
    const std::string nobody = pw ? pw->pw_name : std::to_string(Nobody);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = test::LayOut(dir, c.what, {c.fileOwner, NoGroup, 0666});
        const fs::path folder = fs::path(target).parent_path();
        ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, 0), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        // Which step refused, and why.
        const std::string answer = AsUser(c.saver, c.saver == 0 ? 0 : Unlisted, {}, [&] {
            AtomicTextWriter out;
            FileStatus st = out.Open(target);
            if (!st.ok)
                return "open: " + st.message;
            out.Append("new\r\n");
            st = out.Commit();
            return st.ok ? std::string() : "commit: " + st.message;
        });
        EXPECT_EQ(answer,
                  c.refused ? "open: " + NotReplaceableText(target, nobody, folder.string()) : "");
        EXPECT_EQ(test::ReadWholeFile(target), c.refused ? "old\r\n" : "new\r\n");
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"rec.VOR"});
    }
}

} // namespace
} // namespace qen
