#pragma once
// A private home and the program folder for the benchmarks that start the
// main window: settings, registry and working files never reach the user's
// own. LayOutProgramFolder needs QEN_SOURCE_PROGRAMDIR (bench/CMakeLists.txt).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace qen::bench
{

// A fresh folder named after prefix under the temporary folder, made the
// home of this process and of those it starts.
inline std::filesystem::path PrivateHome(const char* prefix)
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    const fs::path home = pattern;
    for (const char* sub : {"config", "data", "cache", "runtime"})
        fs::create_directories(home / sub);
    fs::permissions(home / "runtime", fs::perms::owner_all);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return home;
}

#ifdef QEN_SOURCE_PROGRAMDIR
// The program folder as the build lays it out: the shipped files, with the
// settings files made from their templates.
inline void LayOutProgramFolder(const std::filesystem::path& dest)
{
    namespace fs = std::filesystem;
    fs::create_directories(dest);
    for (const auto& e : fs::directory_iterator(QEN_SOURCE_PROGRAMDIR)) {
        if (e.is_directory())
            continue;
        fs::copy_file(e.path(), dest / e.path().filename(), fs::copy_options::overwrite_existing);
        if (e.path().extension() == ".qwd")
            fs::copy_file(e.path(), dest / e.path().stem().concat(".cfg"),
                          fs::copy_options::overwrite_existing);
    }
}
#endif

} // namespace qen::bench
