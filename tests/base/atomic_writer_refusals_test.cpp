// ctest-labels: foundation reliability own-files keep-access save-folder noqt
// What a user's save of a file whose owner or group it cannot keep does:
// the file becomes the saver's where nobody may read or write it more or
// less than before, whoever may then run it.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/FileIO.h"
#include "support/FileOwners.h"
#include "support/TestEnv.h"

namespace qen
{
namespace
{

using test::AccessOf;
using test::KnownUser;
using test::Member;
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

} // namespace
} // namespace qen
