/*
 * Gives each test its own folder below one temporary root per process and points HOME and the XDG
 * folders into that root. For that, the mains call PointHomeAtRunTempRoot first and
 * RemoveRunTempRoot last. The rest reads and writes files, lays out a program folder from the
 * shipped one, swaps environment variables for a scope and reads the resident memory.
 */
#include "support/TestEnv.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

#include "base/CompilerQuirks.h"

namespace qen::test
{

namespace fs = std::filesystem;

TempDir::TempDir()
{
    static std::atomic<int> counter{0};
    QEN_GCC12_STRING_COPY_BEGIN
    path_ = RunTempRoot() / ("t" + std::to_string(counter++));
    QEN_GCC12_STRING_COPY_END
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code form keeps the destructor from throwing.
    fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& content) const
{
    fs::path p = path_ / name;
    // Creating the parent lets name hold subfolders, as in "a/b.txt".
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + p.string());
    return p.string();
}

std::string ReadWholeFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + name);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> FolderNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // Sorted, since directory order is unspecified; hidden names are included.
    std::sort(names.begin(), names.end());
    return names;
}

void LayOutProgramFolder(const fs::path& dest)
{
    for (const auto& e : fs::directory_iterator(SourceProgramDir())) {
        if (e.is_directory() || e.path().filename().string().front() == '.')
            continue;
        fs::copy_file(e.path(), dest / e.path().filename(), fs::copy_options::overwrite_existing);
        // Each .qwd is copied twice, as itself and as a .cfg of the same stem: "x.qwd" also gives
        // "x.cfg".
        if (e.path().extension() == ".qwd")
            fs::copy_file(e.path(), dest / e.path().stem().concat(".cfg"),
                          fs::copy_options::overwrite_existing);
    }
}

fs::path SourceProgramDir()
{
    return QEN_SOURCE_PROGRAMDIR;
}
fs::path TestDataDir()
{
    return QEN_TEST_DATA_DIR;
}

fs::path RunTempRoot()
{
    static const fs::path root = [] {
        // Made once per process; the pid keeps concurrent runs apart.
        fs::path base = fs::temp_directory_path() / ("qen-test-" + std::to_string(::getpid()));
        fs::create_directories(base);
        return base;
    }();
    return root;
}

void PointHomeAtRunTempRoot()
{
    const fs::path root = RunTempRoot();
    for (const char* sub : {"home", "config", "data", "cache", "runtime"})
        fs::create_directories(root / sub);
    // The runtime folder is made owner-only (0700), as the XDG base directory rules ask.
    fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);

    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
}

void RemoveRunTempRoot()
{
    std::error_code ec;
    fs::remove_all(RunTempRoot(), ec);
}

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name)
{
    if (const char* old = std::getenv(name))
        old_ = old;
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (old_)
        setenv(name_, old_->c_str(), 1);
    else
        unsetenv(name_);
}

long ResidentKb()
{
    long kb = -1;
#ifdef __linux__
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmRSS: %ld", &kb) == 1)
                break;
        std::fclose(f);
    }
#endif
    return kb;
}

} // namespace qen::test
