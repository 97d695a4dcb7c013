#include "base/FileIO.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qen
{

namespace fs = std::filesystem;

namespace
{

// The system's reason after a failed call, as the end of a message.
std::string Reason(int err)
{
    return err != 0 ? std::string(": ") + std::strerror(err) + "." : std::string(".");
}

// A writer's temporary is its target's name, ".~" and a random base-36
// number of 8 digits; the name is cut to leave room for them where the
// file-name limit needs it.
constexpr std::string_view TempMark = ".~";
constexpr size_t TempDigits = 8;
constexpr size_t FileNameMax = 255; // bytes, where the folder does not say

size_t NameLimit(const fs::path& folder)
{
    const long max = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return max > 0 ? static_cast<size_t>(max) : FileNameMax;
}

// The temporary's name for a target's file name: the name, cut on a
// character boundary where it and the mark would pass the limit, then the
// mark and the digits.
std::string TemporaryName(const std::string& fileName, size_t limit, uint64_t number)
{
    const size_t room =
        std::max(limit, TempMark.size() + TempDigits + 1) - TempMark.size() - TempDigits;
    size_t keep = std::min(fileName.size(), room);
    while (keep > 0 && keep < fileName.size() &&
           (static_cast<unsigned char>(fileName[keep]) & 0xC0) == 0x80)
        --keep; // not inside a UTF-8 character
    char digits[TempDigits];
    for (size_t i = TempDigits; i-- > 0; number /= 36)
        digits[i] = "0123456789abcdefghijklmnopqrstuvwxyz"[number % 36];
    return fileName.substr(0, keep) + std::string(TempMark) + std::string(digits, TempDigits);
}

// The file a name stands for: a symbolic link is followed to the file it
// points to (which need not exist yet), so that writing it replaces that
// file, not the link. ELOOP in err for a chain of links without end.
fs::path WrittenPath(const std::string& name, int& err)
{
    fs::path p = name;
    std::error_code ec;
    for (int hops = 0; fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
        if (hops == 40) {
            err = ELOOP;
            return name;
        }
        const fs::path to = fs::read_symlink(p, ec);
        if (ec)
            break;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p.lexically_normal();
}

// Whether the user may write an existing file: the system must allow it,
// and its mode bits must, which the system does not ask of root; a file
// nobody may write is write-protected for every user.
bool MayWrite(const std::string& path, const struct stat& st)
{
    if (::access(path.c_str(), W_OK) != 0)
        return false;
    if (st.st_uid == ::geteuid())
        return (st.st_mode & S_IWUSR) != 0;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

} // namespace

bool IsWriterTemporary(std::string_view fileName)
{
    const size_t suffix = TempMark.size() + TempDigits;
    if (fileName.size() <= suffix ||
        fileName.substr(fileName.size() - suffix, TempMark.size()) != TempMark)
        return false;
    const std::string_view digits = fileName.substr(fileName.size() - TempDigits);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

std::string NotWritableText(const std::string& name)
{
    return "Existing file " + name + " is not writable.";
}

void RemoveStaleTemporaries(const std::string& folder)
{
    // Decided by the name and the time of the last change alone: a
    // temporary is never opened, so one whose mode lets nobody read it goes
    // as well. One a writer is filling changes all the time.
    const auto before =
        fs::file_time_type::clock::now() - std::chrono::minutes(StaleTemporaryMinutes);
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!IsWriterTemporary(it->path().filename().string()))
            continue;
        std::error_code fileEc;
        if (!fs::is_regular_file(it->symlink_status(fileEc)))
            continue;
        const auto changed = fs::last_write_time(it->path(), fileEc);
        if (!fileEc && changed < before)
            fs::remove(it->path(), fileEc);
    }
}

// ---- Plain file services ------------------------------------------------------

FileStatus ReadTextFile(const std::string& name, std::string& text)
{
    text.clear();
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f)
        return FileStatus::Failure("Cannot open the file " + name + ".");
    std::error_code ec;
    const auto size = fs::file_size(name, ec);
    size_t have = 0;
    if (!ec && size > 0) {
        text.resize(static_cast<size_t>(size));
        have = std::fread(text.data(), 1, text.size(), f);
        text.resize(have);
    }
    char buf[1 << 14];
    size_t got = 0;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) // grown since, or no size known
        text.append(buf, got);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return FileStatus::Failure("Cannot read the file " + name + ".");
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    return {};
}

FileStatus WriteFileAtomic(const std::string& name, std::string_view text)
{
    AtomicTextWriter out;
    FileStatus st = out.Open(name);
    if (!st.ok)
        return st;
    out.Append(text);
    return out.Commit();
}

// ---- LineReader -------------------------------------------------------------------

LineReader::LineReader(size_t chunk) : buf_(std::max<size_t>(chunk, 4096)) {}

LineReader::~LineReader()
{
    if (file_)
        std::fclose(file_);
}

FileStatus LineReader::Open(const std::string& name)
{
    if (file_)
        std::fclose(file_);
    name_ = name;
    begin_ = end_ = 0;
    eof_ = false;
    lineNo_ = 0;
    status_ = {};
    file_ = std::fopen(name.c_str(), "rb");
    if (!file_)
        status_ = FileStatus::Failure("Cannot open the file " + name + ".");
    return status_;
}

bool LineReader::Fill()
{
    if (eof_ || !file_)
        return false;
    if (begin_ > 0) {
        std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buf_.size())
        buf_.resize(buf_.size() * 2); // a line longer than the buffer
    const size_t got = std::fread(buf_.data() + end_, 1, buf_.size() - end_, file_);
    if (got == 0) {
        eof_ = true;
        if (std::ferror(file_))
            status_ = FileStatus::Failure("Cannot read the file " + name_ + ".");
        return false;
    }
    const bool first = end_ == 0 && lineNo_ == 0;
    end_ += got;
    if (first && end_ >= 3 && std::memcmp(buf_.data(), "\xEF\xBB\xBF", 3) == 0)
        begin_ = 3;
    return true;
}

bool LineReader::Next(std::string_view& line)
{
    if (!file_ || !status_.ok)
        return false;
    for (;;) {
        const char* from = buf_.data() + begin_;
        const void* nl = std::memchr(from, '\n', end_ - begin_);
        if (nl) {
            const char* stop = static_cast<const char*>(nl);
            line = std::string_view(from, static_cast<size_t>(stop - from));
            begin_ = static_cast<size_t>(stop - buf_.data()) + 1;
            break;
        }
        if (!Fill()) {
            if (!status_.ok || begin_ == end_)
                return false;
            line = std::string_view(buf_.data() + begin_, end_ - begin_);
            begin_ = end_;
            break;
        }
    }
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    ++lineNo_;
    return true;
}

// ---- AtomicTextWriter ---------------------------------------------------------------

AtomicTextWriter::~AtomicTextWriter()
{
    if (file_) {
        std::fclose(file_);
        std::error_code ec;
        fs::remove(temp_, ec);
    }
}

FileStatus AtomicTextWriter::Open(const std::string& target)
{
    // A unique sibling name, so that two writers never share a temporary.
    static std::mt19937_64 rng{std::random_device{}()};
    target_ = target;
    failed_ = false;
    used_ = 0;
    error_ = 0;
    // The file a link points to is written, beside itself, and keeps what it
    // is: its permissions (and group, where the user may give it).
    const fs::path written = WrittenPath(target, error_);
    if (error_ != 0)
        return FileStatus::Failure("Cannot create the file " + target + Reason(error_));
    path_ = written.string();
    struct stat old {
    };
    const bool replaces = ::stat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // A write-protected file is never replaced, though the folder would let
    // the new one take its name.
    if (replaces && !MayWrite(path_, old))
        return FileStatus::Failure(NotWritableText(target));
    buf_.resize(Chunk);
    const fs::path folder = written.parent_path();
    RemoveStaleTemporaries(folder.string());
    const size_t limit = NameLimit(folder);
    for (int attempt = 0; attempt < 20 && !file_; ++attempt) {
        temp_ = (folder / TemporaryName(written.filename().string(), limit, rng())).string();
        // O_EXCL: never open a file that is already there. A replacement is
        // made private first and given the old file's permissions before a
        // byte is written.
        const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              replaces ? S_IRUSR | S_IWUSR : 0666);
        if (fd < 0) {
            error_ = errno;
            continue;
        }
        if (replaces) {
            // Another group may not be ours to give; the permissions are.
            const int grouped = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
            static_cast<void>(grouped);
            if (::fchmod(fd, old.st_mode & 07777) != 0) {
                error_ = errno;
                ::close(fd);
                ::unlink(temp_.c_str());
                break;
            }
        }
        file_ = ::fdopen(fd, "wb");
        if (!file_) {
            error_ = errno;
            ::close(fd);
            ::unlink(temp_.c_str());
        }
    }
    if (!file_)
        return FileStatus::Failure("Cannot create the file " + target + Reason(error_));
    error_ = 0;
    return {};
}

void AtomicTextWriter::Flush(size_t need)
{
    if (file_ && used_ > 0 && std::fwrite(buf_.data(), 1, used_, file_) != used_)
        Failed();
    used_ = 0;
    if (need > buf_.size())
        buf_.resize(need);
}

void AtomicTextWriter::Append(std::string_view text)
{
    // An empty view may carry no pointer at all, which memcpy must not get.
    if (text.empty())
        return;
    if (text.size() > buf_.size()) {
        Flush(0);
        if (file_ && std::fwrite(text.data(), 1, text.size(), file_) != text.size())
            Failed();
        return;
    }
    char* p = Room(text.size());
    std::memcpy(p, text.data(), text.size());
    Used(p + text.size());
}

void AtomicTextWriter::Failed()
{
    if (!failed_)
        error_ = errno;
    failed_ = true;
}

FileStatus AtomicTextWriter::Commit()
{
    if (!file_)
        return FileStatus::Failure("Cannot create the file " + target_ + Reason(error_));
    Flush(0);
    // On the disk before the rename, so that a crash leaves the old file or
    // the whole new one, never an empty one under the target's name.
    if (!failed_ && std::fflush(file_) != 0)
        Failed();
    if (!failed_ && fsync(fileno(file_)) != 0)
        Failed();
    if (std::fclose(file_) != 0)
        Failed();
    file_ = nullptr;
    std::error_code ec;
    if (!failed_) {
        fs::rename(temp_, path_, ec);
        if (!ec)
            return {};
        error_ = ec.value();
    }
    fs::remove(temp_, ec);
    return FileStatus::Failure("Cannot write the file " + target_ + Reason(error_));
}

bool FileReadable(const std::string& name)
{
    if (name.empty())
        return false;
    std::error_code ec;
    if (std::filesystem::is_directory(name, ec))
        return false;
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

std::string JoinPath(const std::string& dir, const std::string& fileName)
{
    if (dir.empty())
        return fileName;
    if (dir.back() == '/')
        return dir + fileName;
    return dir + "/" + fileName;
}

} // namespace qen
