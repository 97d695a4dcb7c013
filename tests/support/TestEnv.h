#pragma once
// Helpers shared by the tests: a private temporary folder per test and the
// paths of the shipped program folder and the fixtures.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qen::test
{

// A fresh folder below the run's temporary root, removed with the object.
class TempDir
{
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // Writes a file below the folder and returns its full name.
    std::string write(const std::string& name, const std::string& content) const;

  private:
    std::filesystem::path path_;
};

std::string ReadWholeFile(const std::string& name);
// The names of a folder's entries, sorted.
std::vector<std::string> FolderNames(const std::filesystem::path& folder);

// The program folder as shipped in the repository (templates, examples).
std::filesystem::path SourceProgramDir();
// Lays out a program folder in dest as the build does: the shipped files
// (templates, pictures) and the settings files made from their templates.
void LayOutProgramFolder(const std::filesystem::path& dest);

// tests/data
std::filesystem::path TestDataDir();
// The temporary root that HOME and the XDG folders point into.
std::filesystem::path RunTempRoot();
// What both test mains do first: HOME and the XDG folders point into
// RunTempRoot, so no test touches the real home folder.
void PointHomeAtRunTempRoot();
// What both test mains do last.
void RemoveRunTempRoot();

// Sets an environment variable (or removes it, for nullopt) for the
// lifetime of the object, and puts the old value back.
class ScopedEnv
{
  public:
    ScopedEnv(const char* name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// The resident memory of the process, kB; -1 where the system does not tell.
long ResidentKb();

// Built with AddressSanitizer, whose allocator keeps freed memory its own way.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool UnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool UnderSanitizer = true;
#else
inline constexpr bool UnderSanitizer = false;
#endif
#else
inline constexpr bool UnderSanitizer = false;
#endif

} // namespace qen::test
