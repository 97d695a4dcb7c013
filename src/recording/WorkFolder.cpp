/*
 * Gives each process a private working folder, base/<pid>, below the first usable base in
 * WorkFolderBases' order, and clears folders of pids that no longer run. Create checks each base
 * with OwnFolder, removes stale folders there, then makes the pid folder. A function-local
 * ProcessFolder holds this process's folder; its destructor at exit removes it.
 */
#include "recording/WorkFolder.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qen
{

namespace fs = std::filesystem;

namespace
{

// Every base ends in this; the temporary-folder base adds "-<euid>" because that folder is shared
// by all users.
constexpr const char* BaseName = "qen-analysis";

std::string FromEnvironment(const char* name)
{
    // Unset, empty and relative values all give an empty string, which callers read as "not set".
    const char* v = std::getenv(name);
    // The XDG rules ignore relative paths.
    return (v && v[0] == '/') ? std::string(v) : std::string();
}

// A folder of our own: made when missing, a real folder (no link) that
// belongs to this user and that only this user can enter.
bool OwnFolder(const std::string& dir)
{
    // The error of create_directories is ignored: the checks below decide.
    std::error_code ec;
    fs::create_directories(dir, ec);
    struct stat st {
    };
    // lstat does not follow links, so a link in place of the folder fails S_ISDIR and is refused.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // Any group or other bit, e.g. mode 0755, is cut back to 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
        return false;
    return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

bool ProcessRuns(long pid)
{
    // kill takes 0 and negative ids as process groups, and an id the cast to pid_t would change
    // names another process, so these count as not running.
    if (pid <= 0 || static_cast<pid_t>(pid) != pid)
        return false;
    // EPERM: it runs, under another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool ParsePid(const std::string& name, long& pid)
{
    // Nine digits at most keeps std::stol from overflowing; names such as "123.tmp" are skipped.
    if (name.empty() || name.size() > 9 ||
        name.find_first_not_of("0123456789") != std::string::npos)
        return false;
    pid = std::stol(name);
    return true;
}

} // namespace

std::vector<std::string> WorkFolderBases()
{
    std::vector<std::string> bases;
    // With XDG_RUNTIME_DIR=/run/user/1000, HOME=/home/u, no XDG_CACHE_HOME, temp /tmp and uid
    // 1000: /run/user/1000/qen-analysis, /home/u/.cache/qen-analysis, /tmp/qen-analysis-1000.
    if (const std::string runtime = FromEnvironment("XDG_RUNTIME_DIR"); !runtime.empty())
        bases.push_back((fs::path(runtime) / BaseName).string());
    std::string cache = FromEnvironment("XDG_CACHE_HOME");
    if (cache.empty())
        if (const std::string home = FromEnvironment("HOME"); !home.empty())
            cache = (fs::path(home) / ".cache").string();
    if (!cache.empty())
        bases.push_back((fs::path(cache) / BaseName).string());
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    if (!ec)
        bases.push_back(
            (temp / (std::string(BaseName) + "-" + std::to_string(::geteuid()))).string());
    return bases;
}

int RemoveStaleWorkFolders(const std::string& base)
{
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        long pid = 0;
        // A folder whose pid now belongs to an unrelated running process is kept.
        if (!ParsePid(it->path().filename().string(), pid) || pid == ::getpid() || ProcessRuns(pid))
            continue;
        std::error_code rm;
        if (fs::remove_all(it->path(), rm) != static_cast<std::uintmax_t>(-1) && !rm)
            ++removed;
    }
    return removed;
}

bool WorkFolder::Create(const std::vector<std::string>& bases, std::string* error)
{
    // Removing first means a second Create leaves no earlier folder behind.
    Remove();
    std::string tried;
    for (const std::string& base : bases) {
        if (!OwnFolder(base)) {
            tried += (tried.empty() ? "" : ", ") + base;
            continue;
        }
        RemoveStaleWorkFolders(base);
        const std::string dir = (fs::path(base) / std::to_string(::getpid())).string();
        std::error_code ec;
        fs::remove_all(dir, ec); // left by an earlier process with our id
        // Unlike create_directories, mkdir fails on an existing folder, so success means this call
        // made it.
        if (::mkdir(dir.c_str(), 0700) != 0) {
            tried += (tried.empty() ? "" : ", ") + dir;
            continue;
        }
        path_ = dir;
        return true;
    }
    if (error)
        *error = "No working folder for the temporary files could be made" +
                 (tried.empty() ? std::string(".") : " (tried " + tried + ").");
    return false;
}

void WorkFolder::Remove()
{
    if (path_.empty())
        return;
    std::error_code ec;
    fs::remove_all(path_, ec);
    path_.clear();
}

namespace
{

struct ProcessFolder {
    WorkFolder folder;
    std::string problem;
    bool made = false;
};

ProcessFolder& TheProcessFolder()
{
    // Destroyed at exit, which removes the folder.
    static ProcessFolder f;
    return f;
}

} // namespace

const std::string& ProcessWorkFolder()
{
    ProcessFolder& f = TheProcessFolder();
    // A failed Create is retried on every call; a folder that has disappeared is made again.
    if (!f.made || !fs::is_directory(f.folder.Path())) {
        f.problem.clear();
        f.made = f.folder.Create(WorkFolderBases(), &f.problem);
    }
    return f.folder.Path();
}

const std::string& WorkFolderProblem()
{
    return TheProcessFolder().problem;
}

void ReleaseProcessWorkFolder()
{
    ProcessFolder& f = TheProcessFolder();
    f.folder.Remove();
    f.made = false;
}

} // namespace qen
