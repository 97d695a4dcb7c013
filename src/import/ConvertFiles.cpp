/*
 * Gives the converters their file access on the real disk through std::filesystem and file
 * streams. Every failure comes back as nullopt, false or an error text rather than as an
 * exception, because each call uses the error_code overloads or checks the stream.
 */
#include "import/ConvertFiles.h"

#include <filesystem>
#include <fstream>

#include "base/FileIO.h"
#include "recording/VorFile.h"

namespace qen::convert
{

namespace fs = std::filesystem;

std::optional<std::string> StdFileSystem::ReadAll(const std::string& path)
{
    std::error_code ec;
    // A folder or a missing path gives nullopt here instead of being opened as a stream.
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string out;
    // Sized once: a day's export is some 200 MB, which growing by doubling
    // would copy and touch again.
    if (const auto size = fs::file_size(path, ec); !ec)
        out.reserve(static_cast<size_t>(size));
    char buf[1 << 16];
    // The condition also catches the last partial chunk: read fails at the end of the file, but
    // gcount still holds the bytes it got.
    while (in.read(buf, sizeof buf) || in.gcount() > 0)
        out.append(buf, static_cast<size_t>(in.gcount()));
    // The end of the file ends the loop in the normal way, so only bad() marks a real read error.
    if (in.bad())
        return std::nullopt;
    return out;
}

bool StdFileSystem::WriteAtomic(const std::string& path, std::string_view content,
                                std::string& error)
{
    const FileStatus st = WriteFileAtomic(path, content);
    if (!st.ok)
        error = st.message;
    return st.ok;
}

bool StdFileSystem::SameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    const bool same = fs::equivalent(a, b, ec);
    // Any error, such as one of the names not existing, counts as not the same file.
    return !ec && same;
}

bool StdFileSystem::Exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

std::string StdFileSystem::FileBeside(const std::string& recordingName, std::string_view ext)
{
    return qen::FileBeside(recordingName, ext);
}

} // namespace qen::convert
