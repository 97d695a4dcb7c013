#include "support/FileOwners.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace qen::test
{

std::ostream& operator<<(std::ostream& os, const Owner& o)
{
    return os << o.uid << ":" << o.gid << " " << std::oct << o.mode << std::dec;
}

Owner OwnerOf(const std::string& file)
{
    struct stat st {
    };
    if (::lstat(file.c_str(), &st) != 0)
        return {};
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
    std::vector<gid_t> all{gid};
    all.insert(all.end(), groups.begin(), groups.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (::setgroups(all.size(), all.data()) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        const std::string answer = what();
        for (size_t at = 0; at < answer.size();) {
            const ssize_t put = ::write(pipeFds[1], answer.data() + at, answer.size() - at);
            if (put <= 0)
                ::_exit(3);
            at += static_cast<size_t>(put);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string answer;
    char buf[4096];
    for (ssize_t got; (got = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        answer.append(buf, static_cast<size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child as user " << uid << " ended with status " << status;
    return answer;
}

} // namespace qen::test
