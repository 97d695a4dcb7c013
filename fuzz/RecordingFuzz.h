#pragma once
// What the fuzz targets of a recording's files share: a check that aborts
// with a message, and a private folder for the files a target writes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#ifndef FUZZ_CHECK
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond);       \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)
#endif

namespace qen::fuzz
{

// A folder of this process, made once and removed at exit; in memory
// (/dev/shm) where there is one, since every run writes files.
inline const std::string& ScratchFolder()
{
    struct Folder {
        std::string path;
        Folder()
        {
            std::error_code ec;
            const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                                   ? std::filesystem::path("/dev/shm")
                                                   : std::filesystem::temp_directory_path();
            std::string pattern = (base / "qen-fuzz-XXXXXX").string();
            if (::mkdtemp(pattern.data()) == nullptr) {
                std::perror("mkdtemp");
                std::abort();
            }
            path = pattern;
        }
        ~Folder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static Folder folder;
    return folder.path;
}

// Writes bytes to name in the scratch folder and returns the full name.
inline std::string WriteScratch(const std::string& name, std::string_view bytes)
{
    const std::string full = ScratchFolder() + "/" + name;
    std::FILE* f = std::fopen(full.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    std::fclose(f);
    return full;
}

} // namespace qen::fuzz
