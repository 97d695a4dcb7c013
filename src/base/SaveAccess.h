#pragma once
// Who may read and write a file before and after a save that cannot keep its
// owner or group: the part of the atomic writer (base/FileIO.h) that reads
// a file's access entries and the user database.
#include <string>
#include <utility>
#include <vector>

#include <sys/acl.h>
#include <sys/stat.h>

#include "base/FileIO.h"

namespace qen::save_access
{

// The entries of a file's access control list that the system checks, in
// its order: the owner's, the named users', the owning group's and the
// named groups' (all but the owner's limited by the mask), the others'. A
// file without a list has its mode's three and no mask.
struct AccessEntries {
    unsigned owner = 0;
    std::vector<std::pair<uid_t, unsigned>> users;
    unsigned group = 0;
    std::vector<std::pair<gid_t, unsigned>> groups;
    unsigned mask = 07;
    unsigned other = 0;
};

AccessEntries EntriesOf(acl_t acl, mode_t mode);

// A save that cannot give the new file (made) the owner or the group of the
// file it replaces (old) goes through only where nobody may read or write
// it more or less than before under its entries (e): the old owner, and
// the members of the old and the new group, each with every group the user
// database puts them in. root may do everything either way; the user
// saving, whose file it becomes, may set what they like. The refusal
// names target.
FileStatus JudgeAccess(const struct stat& old, const struct stat& made, const AccessEntries& e,
                       const std::string& target);

// The name the user database gives uid, or its number.
std::string UserName(uid_t uid);

} // namespace qen::save_access
