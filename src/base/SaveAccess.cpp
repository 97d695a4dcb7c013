#include "base/SaveAccess.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include <grp.h>
#include <pwd.h>

#include <acl/libacl.h>

namespace qen::save_access
{

namespace
{

// ---- The user database ------------------------------------------------------

// A user the database knows, with every group it puts them in.
struct KnownUser {
    uid_t uid = 0;
    std::string name;
    std::vector<gid_t> groups;
};

// The users a save judges: the file's owner (one the database does not
// know has only a number for a name and is in no group) and the members of
// its old and new group.
struct Judged {
    KnownUser owner;
    std::string groupName; // of the old group, its number where unknown
    std::vector<KnownUser> members;
};

// Reads the users a save judges in one pass over the groups and one over the
// users, however large the groups: a user's groups are their own and every
// group that lists them, as getgrouplist gives them, and a group's members
// are those it lists and those whose own group it is.
Judged ReadUserDatabase(uid_t owner, gid_t oldGroup, gid_t newGroup)
{
    Judged judged{{owner, std::to_string(owner), {}}, std::to_string(oldGroup), {}};
    std::unordered_map<std::string, std::vector<gid_t>> listedIn;
    std::unordered_set<std::string> listed; // by either group judged
    bool groupNamed = false;
    // The walks through the database are the process's one.
    static std::mutex walking;
    const std::lock_guard<std::mutex> lock(walking);
    ::setgrent();
    while (const struct group* gr = ::getgrent()) {
        const bool judgedGroup = gr->gr_gid == oldGroup || gr->gr_gid == newGroup;
        if (gr->gr_gid == oldGroup && !groupNamed) {
            judged.groupName = gr->gr_name;
            groupNamed = true;
        }
        for (char** member = gr->gr_mem; *member; ++member) {
            listedIn[*member].push_back(gr->gr_gid);
            if (judgedGroup)
                listed.insert(*member);
        }
    }
    ::endgrent();
    bool ownerFound = false;
    std::unordered_set<uid_t> members;
    ::setpwent();
    while (const struct passwd* pw = ::getpwent()) {
        const bool isOwner = pw->pw_uid == owner && !ownerFound;
        const bool isMember =
            (pw->pw_gid == oldGroup || pw->pw_gid == newGroup || listed.contains(pw->pw_name)) &&
            !members.contains(pw->pw_uid);
        if (!isOwner && !isMember)
            continue;
        KnownUser user{pw->pw_uid, pw->pw_name, {pw->pw_gid}};
        if (const auto it = listedIn.find(user.name); it != listedIn.end())
            user.groups.insert(user.groups.end(), it->second.begin(), it->second.end());
        if (isOwner) {
            judged.owner = user;
            ownerFound = true;
        }
        if (isMember) {
            members.insert(user.uid);
            judged.members.push_back(std::move(user));
        }
    }
    ::endpwent();
    return judged;
}

// ---- Who may do what with a file --------------------------------------------

// Whether the system lets user do want (read 4, write 2) with a file of
// owner and group: the first entry that names the user decides; of the
// groups', any that grants it does, and one that matches and grants nothing
// denies.
bool Grants(const AccessEntries& e, uid_t owner, gid_t group, const KnownUser& user, unsigned want)
{
    const auto has = [want](unsigned perms) { return (perms & want) == want; };
    if (user.uid == owner)
        return has(e.owner);
    for (const auto& [uid, perms] : e.users)
        if (uid == user.uid)
            return has(perms & e.mask);
    const auto in = [&](gid_t g) {
        return std::find(user.groups.begin(), user.groups.end(), g) != user.groups.end();
    };
    bool matched = in(group);
    if (matched && has(e.group))
        return has(e.mask);
    for (const auto& [gid, perms] : e.groups) {
        if (!in(gid))
            continue;
        matched = true;
        if (has(perms))
            return has(e.mask);
    }
    return !matched && has(e.other);
}

// What user may do with a file of owner and group: one bit for reading,
// writing and both at once (which one group's entry may grant where two
// grant one each). Who may run it is not judged: a save that changes only
// that goes through, as its mode is kept.
unsigned Allowed(const AccessEntries& e, uid_t owner, gid_t group, const KnownUser& user)
{
    unsigned allowed = 0;
    for (const unsigned want : {04U, 02U, 06U})
        if (Grants(e, owner, group, user, want))
            allowed |= 1U << want;
    return allowed;
}

} // namespace

AccessEntries EntriesOf(acl_t acl, mode_t mode)
{
    AccessEntries e;
    e.owner = (mode >> 6) & 07;
    e.group = (mode >> 3) & 07;
    e.other = mode & 07;
    acl_entry_t entry = nullptr;
    for (int which = ACL_FIRST_ENTRY; acl && ::acl_get_entry(acl, which, &entry) == 1;
         which = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        acl_permset_t set = nullptr;
        if (::acl_get_tag_type(entry, &tag) != 0 || ::acl_get_permset(entry, &set) != 0)
            continue;
        const unsigned perms = (::acl_get_perm(set, ACL_READ) == 1 ? 04U : 0U) |
                               (::acl_get_perm(set, ACL_WRITE) == 1 ? 02U : 0U) |
                               (::acl_get_perm(set, ACL_EXECUTE) == 1 ? 01U : 0U);
        void* who = tag == ACL_USER || tag == ACL_GROUP ? ::acl_get_qualifier(entry) : nullptr;
        switch (tag) {
        case ACL_USER_OBJ:
            e.owner = perms;
            break;
        case ACL_GROUP_OBJ:
            e.group = perms;
            break;
        case ACL_MASK:
            e.mask = perms;
            break;
        case ACL_OTHER:
            e.other = perms;
            break;
        case ACL_USER:
            if (who)
                e.users.emplace_back(*static_cast<uid_t*>(who), perms);
            break;
        case ACL_GROUP:
            if (who)
                e.groups.emplace_back(*static_cast<gid_t*>(who), perms);
            break;
        default:
            break;
        }
        ::acl_free(who);
    }
    return e;
}

FileStatus JudgeAccess(const struct stat& old, const struct stat& made, const AccessEntries& e,
                       const std::string& target)
{
    const Judged judged = ReadUserDatabase(old.st_uid, old.st_gid, made.st_gid);
    const auto changes = [&](const KnownUser& user) {
        return user.uid != 0 && user.uid != made.st_uid &&
               Allowed(e, old.st_uid, old.st_gid, user) !=
                   Allowed(e, made.st_uid, made.st_gid, user);
    };
    if (changes(judged.owner))
        return FileStatus::Failure(OwnerNotKeptText(target, judged.owner.name));
    if (made.st_gid != old.st_gid &&
        std::any_of(judged.members.begin(), judged.members.end(), changes))
        return FileStatus::Failure(GroupNotKeptText(target, judged.groupName));
    return {};
}

std::string UserName(uid_t uid)
{
    std::vector<char> buf(16384);
    for (;;) {
        struct passwd pw {
        };
        struct passwd* got = nullptr;
        const int err = ::getpwuid_r(uid, &pw, buf.data(), buf.size(), &got);
        if (err == ERANGE) {
            buf.resize(buf.size() * 2);
            continue;
        }
        return err == 0 && got ? std::string(pw.pw_name) : std::to_string(uid);
    }
}

} // namespace qen::save_access
