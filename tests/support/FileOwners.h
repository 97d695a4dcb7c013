#pragma once
// Who owns a file, and a part of a test run as another user in a child
// process: only root may change its user or give files away, so the tests
// that do skip without root. Besides, the users and files of the tests of
// who may read and write a saved file.
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/acl.h>
#include <sys/types.h>

#include "support/TestEnv.h"

namespace qen::test
{

// The user every such test acts as: nobody, of the group nogroup.
inline constexpr uid_t Nobody = 65534;
inline constexpr gid_t NoGroup = 65534;

// A file's owner, group and permissions (with the set-id and sticky bits).
struct Owner {
    uid_t uid = 0;
    gid_t gid = 0;
    unsigned mode = 0;
    bool operator==(const Owner&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Owner& o);
// Of the file itself, not of one a link points to.
Owner OwnerOf(const std::string& file);

// Runs what in a forked child that has become user uid, of primary group
// gid and the groups given besides, and returns what it returned. The
// child must not use the test framework; a child that could not change its
// user or did not end cleanly is a failure of the calling test.
std::string AsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
                   const std::function<std::string()>& what);

// No user the system knows: a member of the group users only, and one of
// no group at all; and two groups it does not know, which have no members.
inline constexpr gid_t Users = 100;
inline constexpr uid_t Member = 4242;
inline constexpr uid_t Stranger = 4243;
inline constexpr gid_t Unlisted = 4244;
inline constexpr gid_t Empty = 4245;

// Why the user database does not suit the tests that need those users and
// groups unknown; empty where it does.
std::string KnowsTheStrangers();

// A user the user database knows, with their own group and every group it
// puts them in.
struct KnownUser {
    uid_t uid = 0;
    gid_t gid = 0;
    std::string name, groupName;
    std::vector<gid_t> groups;
};

// Every group the user database puts the user name of primary group gid in.
std::vector<gid_t> GroupsOf(const std::string& name, gid_t gid);

// The first user the database knows that is neither root nor of root's
// group, where it knows one.
std::optional<KnownUser> SomeKnownUser();

// What the running user may do with a file: "r" and "w", or "-" for each
// that the system refuses.
std::string Access(const std::string& file);
// The same for a known user, asked in a child that runs as them.
std::string AccessOf(const KnownUser& user, const std::string& file);

// Every extended attribute of a file (its access control list among them),
// by name, as the system stores it.
std::map<std::string, std::string> Attributes(const std::string& file);
// Sets an access control list given as text ("u::rw-,g::---,o::---").
bool SetAcl(const std::string& path, acl_type_t type, const char* text);
// Why the test folder's file system cannot hold user attributes and access
// control lists; empty where it can.
std::string Unsupported(const TempDir& dir);
// Why a test of saves by users the database does not know cannot run (and
// the user it knows that the test takes, where it can): it needs root, a
// folder whose file system keeps access lists, and those users unknown.
std::string CannotActAsStrangers(const TempDir& dir, std::optional<KnownUser>& known);

// A file rec.VOR holding "old\r\n" laid out in the folder what of dir, which
// all may write, for a save by another user: its owner, group and mode,
// then its access control list where it has one.
std::string LayOut(const TempDir& dir, const std::string& what, const Owner& owner,
                   const std::string& acl = {});
// Saves a file laid out so as user uid of the group gid: saved, the file is
// the user's, of that group, else it is left as it was and the refusal
// says why; either way nothing else is left in its folder.
void ExpectSavedOrRefused(const std::string& target, uid_t uid, gid_t gid,
                          const std::string& refusal);

} // namespace qen::test
