#include "settings/ProgramFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/FileIO.h"
#include "base/StrCon.h"
#include "settings/SettingsFiles.h"
#include "state/Variable.h"

namespace qen
{

namespace fs = std::filesystem;

namespace
{

bool HasExtension(const fs::path& file, const char* extension)
{
    return StrUpper(file.extension().string()) == StrUpper(extension);
}

// The files a program folder is made from: the templates, the pictures and
// the example folder. Settings files and executables beside them (in a
// build folder) stay behind.
bool IsShippedFile(const fs::path& relative)
{
    const auto first = relative.begin();
    if (relative.filename().string().starts_with('.'))
        return false;
    if (std::next(first) == relative.end())
        return HasExtension(relative, ".qwd") || HasExtension(relative, ".jpg");
    return first->string() == ExampleFolderName;
}

// A copy through a temporary file, so an interrupted start leaves no half
// file that later starts would keep. Created with the user's own mode bits,
// not the read-only bits of an installed file.
bool CopyFile(const fs::path& from, const fs::path& to, std::string& error)
{
    std::ifstream in(from, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in || in.bad()) {
        error = "Cannot read the file " + from.string() + ".";
        return false;
    }
    const FileStatus st = WriteFileAtomic(to.string(), bytes.str());
    if (!st.ok)
        error = st.message;
    return st.ok;
}

} // namespace

std::string ShippedProgramDir(const std::string& exeDir, const std::string& relativeDataDir)
{
    if (!relativeDataDir.empty()) {
        std::error_code ec;
        const fs::path installed = (fs::path(exeDir) / relativeDataDir).lexically_normal();
        if (fs::is_directory(installed, ec))
            return installed.string();
    }
    return exeDir;
}

std::string PerUserProgramDir()
{
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG rules say.
    fs::path dataHome;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        dataHome = xdg;
    else if (const char* home = std::getenv("HOME"); home && fs::path(home).is_absolute())
        dataHome = fs::path(home) / ".local" / "share";
    else
        return {};
    return (dataHome / "Quilmeria" / "QEN").lexically_normal().string();
}

bool FillProgramFolder(const std::string& dest, const std::string& source, std::string& error)
{
    std::error_code ec;
    fs::create_directories(dest, ec);
    if (ec || !fs::is_directory(dest, ec)) {
        error = "Cannot make the folder " + dest + ".";
        return false;
    }

    fs::path root = fs::path(source).lexically_normal();
    if (root.has_parent_path() && root.filename().empty())
        root = root.parent_path(); // "share/qen/" -> "share/qen"
    fs::recursive_directory_iterator it(root, ec), end;
    if (ec) {
        error = "Cannot read the folder " + source + ".";
        return false;
    }
    for (; it != end; it.increment(ec)) {
        if (ec) {
            error = "Cannot read the folder " + source + ".";
            return false;
        }
        const fs::path relative = it->path().lexically_relative(root);
        if (!it->is_regular_file(ec) || !IsShippedFile(relative))
            continue;
        const fs::path target = fs::path(dest) / relative;
        if (fs::exists(target, ec))
            continue;
        fs::create_directories(target.parent_path(), ec);
        if (!CopyFile(it->path(), target, error))
            return false;
    }

    // In the order of the first-run install.
    const char* const files[] = {SystemFileNames[Edition], CommonFileNames[Edition],
                                 CustomFileNames[Edition], StandardFileNames[Edition],
                                 PresentationFileNames[Edition]};
    if (fs::exists(fs::path(dest) / files[0], ec))
        return true;
    // The edition's first start in this folder: its settings from the templates.
    const std::string saved = ProgramDir;
    ProgramDir = dest;
    for (const char* name : files)
        if (!fs::exists(fs::path(dest) / name, ec))
            InstallDefaultFile(name);
    ProgramDir = saved;
    return true;
}

} // namespace qen
