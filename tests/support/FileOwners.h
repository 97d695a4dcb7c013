#pragma once
// Who owns a file, and a part of a test run as another user in a child
// process: only root may change its user or give files away, so the tests
// that do skip without root.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/types.h>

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

} // namespace qen::test
