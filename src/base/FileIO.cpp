#include "base/FileIO.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <random>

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

} // namespace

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
    buf_.resize(Chunk);
    error_ = 0;
    for (int attempt = 0; attempt < 20 && !file_; ++attempt) {
        char suffix[24];
        auto [end, ec] = std::to_chars(suffix, suffix + sizeof suffix, rng() & 0xFFFFFFFFFFull, 36);
        temp_ = target + ".~" + std::string(suffix, end);
        // "x": never open a file that is already there.
        file_ = std::fopen(temp_.c_str(), "wbx");
        if (!file_)
            error_ = errno;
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
        fs::rename(temp_, target_, ec);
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
