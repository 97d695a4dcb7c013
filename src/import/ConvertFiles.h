#pragma once
// The files a converter reads and writes, behind an interface the tests replace.
#include <optional>
#include <string>
#include <string_view>

namespace qen::convert
{

class ConvertFileSystem
{
  public:
    virtual ~ConvertFileSystem() = default;
    // The whole file, or nullopt when it cannot be read.
    virtual std::optional<std::string> ReadAll(const std::string& path) = 0;
    // Writes content to a temporary file beside path and renames it over path
    // when complete and on the disk; on failure path is unchanged and error
    // says why.
    virtual bool WriteAtomic(const std::string& path, std::string_view content,
                             std::string& error) = 0;
    // Both names reach the same existing file.
    virtual bool SameFile(const std::string& a, const std::string& b) = 0;
    // A file or folder of that name exists.
    virtual bool Exists(const std::string& path) = 0;
    // The existing file beside a recording with its name less the last three
    // characters + ext, whatever its letter case on disk; that name when
    // there is none.
    virtual std::string FileBeside(const std::string& recordingName, std::string_view ext) = 0;
};

// The real file system: the program's one atomic writer, the C++ library.
class StdFileSystem : public ConvertFileSystem
{
  public:
    std::optional<std::string> ReadAll(const std::string& path) override;
    bool WriteAtomic(const std::string& path, std::string_view content,
                     std::string& error) override;
    bool SameFile(const std::string& a, const std::string& b) override;
    bool Exists(const std::string& path) override;
    std::string FileBeside(const std::string& recordingName, std::string_view ext) override;
};

} // namespace qen::convert
