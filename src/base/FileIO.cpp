#include "base/FileIO.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <type_traits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <acl/libacl.h>

#include "base/SaveAccess.h"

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

// A writer's temporary name: a mark no user gives a file, 13 random base-36
// digits (64 bits), ".tmp".
constexpr std::string_view TempPrefix = ".qen-save-";
constexpr std::string_view TempSuffix = ".tmp";
constexpr size_t TempDigits = 13;

std::string TemporaryName(uint64_t number)
{
    char digits[TempDigits];
    for (size_t i = TempDigits; i-- > 0; number /= 36)
        digits[i] = "0123456789abcdefghijklmnopqrstuvwxyz"[number % 36];
    return std::string(TempPrefix) + std::string(digits, TempDigits) + std::string(TempSuffix);
}

uint64_t RandomNumber()
{
    // Unique names, so that two writers never share a temporary.
    static std::mt19937_64 rng{std::random_device{}()};
    return rng();
}

// An unnamed file gets its name through /proc (no privilege needed); without
// /proc, or where the process may not look into it (a process that changed
// its user), the writer takes a named temporary from the start.
bool UnnamedFilesNameable()
{
    return ::access("/proc/self/fd", X_OK) == 0;
}

// ---- The file a name stands for ------------------------------------------------

// Whether the link at (in folder) may be followed where the system protects
// the links of folders that everyone may write and only an entry's owner
// may empty (the sticky bit, as in /tmp): there another user's link may
// point anywhere, so the system follows one only for its maker or the
// folder's owner. The system need not be set to protect them; the writer
// always does, for every link in a name.
bool MayFollow(const fs::path& folder, const struct stat& link)
{
    if (link.st_uid == ::geteuid())
        return true;
    struct stat st {
    };
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0)
        return true;
    const bool shared = (st.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || st.st_uid == link.st_uid;
}

// The folder above at, where at has no links left in it ("" is the current
// folder, whose ".." is the one above it, not a name taken off).
fs::path Up(const fs::path& at)
{
    if (at == "/")
        return at;
    if (at.empty() || at.filename() == "..")
        return at / "..";
    return at.parent_path();
}

// The file a name stands for, walked name by name as the system walks it:
// every symbolic link is followed where it stands, also in a folder of the
// name and to a file that need not exist yet (which writing then makes),
// and a ".." after a link leads above the folder it points to. What follows
// a name that is not there is left as written, for the system to refuse.
FileStatus WrittenPath(const std::string& name, fs::path& written)
{
    std::vector<fs::path> rest; // the names still to walk, the next one last
    const auto walkNext = [&rest](const fs::path& p) {
        const std::vector<fs::path> parts(p.begin(), p.end());
        rest.insert(rest.end(), parts.rbegin(), parts.rend());
    };
    walkNext(name);
    fs::path at;
    for (int hops = 0; !rest.empty();) {
        const fs::path part = rest.back();
        rest.pop_back();
        if (part == "/") {
            at = part;
            continue;
        }
        if (part.empty() || part == ".") {
            if (part.empty() && rest.empty())
                at /= part; // the name ends in a separator
            continue;
        }
        if (part == "..") {
            at = Up(at);
            continue;
        }
        const fs::path next = at / part;
        struct stat link {
        };
        if (::lstat(next.c_str(), &link) != 0) {
            at = next;
            std::reverse(rest.begin(), rest.end());
            for (const fs::path& left : rest)
                at /= left;
            break;
        }
        if (!S_ISLNK(link.st_mode)) {
            at = next;
            continue;
        }
        if (++hops > 40)
            return FileStatus::Failure("Cannot create the file " + name + Reason(ELOOP));
        if (!MayFollow(at, link))
            return FileStatus::Failure(ForeignLinkText(name, next.string()));
        std::error_code ec;
        const fs::path to = fs::read_symlink(next, ec);
        if (ec || to.empty())
            return FileStatus::Failure("Cannot create the file " + name +
                                       Reason(ec ? ec.value() : ENOENT));
        walkNext(to); // from the root where it starts there, else from at
    }
    written = at.empty() ? fs::path(".") : at;
    return {};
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
    if (fileName.size() != TempPrefix.size() + TempDigits + TempSuffix.size() ||
        !fileName.starts_with(TempPrefix) || !fileName.ends_with(TempSuffix))
        return false;
    const std::string_view digits = fileName.substr(TempPrefix.size(), TempDigits);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

std::string NotWritableText(const std::string& name)
{
    return "Existing file " + name + " is not writable.";
}

std::string NotRegularText(const std::string& name)
{
    return "Existing file " + name + " is not a regular file.";
}

std::string OwnerNotKeptText(const std::string& name, const std::string& owner)
{
    return "Existing file " + name + " belongs to the user " + owner +
           ", whose access to it would change if you saved it. Save it under another name, or "
           "ask " +
           owner + " to save it.";
}

std::string GroupNotKeptText(const std::string& name, const std::string& group)
{
    return "Existing file " + name + " belongs to the group " + group +
           ", which you are not in; saved by you, it would be of another group, which would "
           "change who may read or write it. Save it under another name, or ask a member of " +
           group + " to save it.";
}

std::string NotKeptText(const std::string& name, const std::string& what, int err)
{
    const std::string start = "Cannot keep the " + what + " of the existing file " + name;
    // Who may do what the user may not: one who may read the file, or only
    // the administrator.
    if (err == EACCES)
        return start +
               ": you may not read it. Save it under another name, or ask its owner to save it.";
    if (err == ENODATA || err == EPERM)
        return start + ": only the system's administrator may " + (err == EPERM ? "set" : "read") +
               " it. Save it under another name, or ask the administrator to save it.";
    return start + Reason(err);
}

std::string ForeignLinkText(const std::string& name, const std::string& link)
{
    const std::string which = link == name ? "it is" : "the link " + link + " in its name is";
    return "Cannot save the file " + name + ": " + which +
           " one that another user made in a folder open to all, and such a link is not "
           "followed.";
}

std::string FolderNotWritableText(const std::string& name, const std::string& folder)
{
    return "Cannot save the file " + name + ": the folder " + folder + " is not writable.";
}

void RemoveStaleTemporaries(const std::string& folder)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    const int at = ::dirfd(dir);
    const std::time_t before = std::time(nullptr) - std::time_t{StaleTemporaryMinutes} * 60;
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        struct stat st {
        };
        // Never a link or a folder, nor another user's file, whatever its name.
        if (!IsWriterTemporary(name) || ::fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != user || st.st_mtime >= before)
            continue;
        // A writer that lives (one stopped for a while too) holds a lock on
        // its file; one the system cannot ask about goes by its age.
        const int fd = ::openat(at, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno == EACCES)
                ::unlinkat(at, name, 0);
            continue;
        }
        struct stat opened {
        };
        const bool same =
            ::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino;
        const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (same && !held)
            ::unlinkat(at, name, 0);
        ::close(fd);
    }
    ::closedir(dir);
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
    Discard();
}

void AtomicTextWriter::Discard()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
}

namespace
{

// Reads what get (a call of the *xattr family with a buffer and its size)
// gives, however much it has grown since its size was asked; errno tells
// why not.
template <class Get> bool ReadAttribute(Get get, std::string& value)
{
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0)
            return false;
        value.resize(static_cast<size_t>(size));
        const ssize_t got = get(value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

// An access control list, freed with the holder.
struct AclFree {
    void operator()(void* p) const { ::acl_free(p); }
};
using AclHolder = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;

// The new file gets the access control list of the file it replaces (old,
// none where the file system has no lists): its named users and groups,
// and the group's own permissions, of which the mode shows only the limit
// (the mask). A list the folder hands down is replaced by the file's too.
FileStatus KeepAccessList(acl_t old, int fd, const std::string& target)
{
    if (!old)
        return {};
    bool set = ::acl_equiv_mode(old, nullptr) == 1;
    if (!set) {
        if (acl_t made = ::acl_get_fd(fd)) {
            set = ::acl_equiv_mode(made, nullptr) == 1;
            ::acl_free(made);
        }
    }
    if (set && ::acl_set_fd(fd, old) != 0)
        return FileStatus::Failure(NotKeptText(target, "access control list", errno));
    return {};
}

// The new file gets every extended attribute of the file it replaces that
// the user may read (the access list is kept above); one it already has
// alike, as a security label the system gives every file there, is left as
// it is. One the system lists but lets only its administrator read (a
// trusted one, on some file systems), one the user may not read and one
// the user may not set refuse the save; one it does not even list (a
// trusted one, to all but root, on most) the user cannot keep.
FileStatus KeepAttributes(const std::string& from, int fd, const std::string& target)
{
    const char* path = from.c_str();
    std::string names;
    if (!ReadAttribute([&](char* to, size_t n) { return ::llistxattr(path, to, n); }, names))
        return errno == ENOTSUP
                   ? FileStatus{}
                   : FileStatus::Failure(NotKeptText(target, "extended attributes", errno));
    for (size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        if (name.starts_with("system.posix_acl_"))
            continue;
        const char* key = name.c_str();
        std::string value, made;
        if (!ReadAttribute([&](char* to, size_t n) { return ::lgetxattr(path, key, to, n); },
                           value)) {
            // Gone since it was listed, unless only the administrator may see it.
            if (errno == ENODATA && !name.starts_with("trusted."))
                continue;
            return FileStatus::Failure(NotKeptText(target, "attribute " + name, errno));
        }
        const bool kept =
            (ReadAttribute([&](char* to, size_t n) { return ::fgetxattr(fd, key, to, n); }, made) &&
             made == value) ||
            ::fsetxattr(fd, key, value.data(), value.size(), 0) == 0;
        if (!kept)
            return FileStatus::Failure(NotKeptText(target, "attribute " + name, errno));
    }
    return {};
}

// Makes a new temporary what the file it replaces (from) is, or, for a new
// file, what the system made it, before a byte is written: the owner, group,
// access list and attributes now, the permissions at the commit; until then
// only the user may read it (the mode limits an access list's entries too).
// A lock on it tells the cleaning of stale temporaries that it is in use.
FileStatus PrepareTemporary(int fd, const struct stat* old, const std::string& from,
                            const std::string& target, unsigned& mode)
{
    struct stat made {
    };
    if (::fstat(fd, &made) != 0)
        return FileStatus::Failure("Cannot create the file " + target + Reason(errno));
    mode = (old ? old->st_mode : made.st_mode) & 07777;
    static_cast<void>(::fchmod(fd, S_IRUSR | S_IWUSR)); // a file system without modes
    static_cast<void>(::flock(fd, LOCK_EX | LOCK_NB));
    if (!old)
        return {};
    const AclHolder acl(::acl_get_file(from.c_str(), ACL_TYPE_ACCESS));
    if (!acl && errno != ENOTSUP && errno != ENOSYS)
        return FileStatus::Failure(NotKeptText(target, "access control list", errno));
    if ((made.st_uid != old->st_uid || made.st_gid != old->st_gid) &&
        ::fchown(fd, old->st_uid, old->st_gid) != 0) {
        // The owner is not the user's to give (root's is); the group may be.
        // The file becomes the user's, of the user's group where it cannot
        // keep its own, which it may only where nobody may then read or
        // write it more or less than before.
        static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), old->st_gid));
        if (::fstat(fd, &made) != 0)
            return FileStatus::Failure("Cannot create the file " + target + Reason(errno));
        if (FileStatus st = save_access::JudgeAccess(
                *old, made, save_access::EntriesOf(acl.get(), old->st_mode), target);
            !st.ok)
            return st;
    }
    FileStatus st = KeepAccessList(acl.get(), fd, target);
    if (st.ok)
        st = KeepAttributes(from, fd, target);
    // The list given grants nothing before the commit sets the mode.
    static_cast<void>(::fchmod(fd, S_IRUSR | S_IWUSR));
    return st;
}

// Why a temporary could not be made beside target in folder: a folder the
// user may not write is named, not the file.
FileStatus NotCreated(const std::string& target, const std::string& folder, int err)
{
    if (err == EACCES || err == EPERM)
        return FileStatus::Failure(FolderNotWritableText(target, folder.empty() ? "." : folder));
    return FileStatus::Failure("Cannot create the file " + target + Reason(err));
}

} // namespace

FileStatus AtomicTextWriter::Open(const std::string& target, Temporary kind)
{
    Discard();
    target_ = target;
    failed_ = false;
    used_ = 0;
    error_ = 0;
    // The file a link points to is written, beside itself, and keeps what it
    // is.
    fs::path written;
    if (FileStatus st = WrittenPath(target, written); !st.ok)
        return st;
    path_ = written.string();
    folder_ = written.parent_path().string();
    struct stat old {
    };
    const bool replaces = ::stat(path_.c_str(), &old) == 0;
    // Only a regular file is replaced: a device, a FIFO or a socket would
    // become one. A write-protected file is never replaced, though the
    // folder would let the new one take its name.
    if (replaces && !S_ISREG(old.st_mode))
        return FileStatus::Failure(NotRegularText(target));
    if (replaces && !MayWrite(path_, old))
        return FileStatus::Failure(NotWritableText(target));
    buf_.resize(Chunk);
    RemoveStaleTemporaries(folder_);
    const char* folder = folder_.empty() ? "." : folder_.c_str();
    int fd = -1;
    if (kind == Temporary::Unnamed && UnnamedFilesNameable()) {
        fd = ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        // Not every file system has unnamed files; those get a named one.
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return NotCreated(target, folder_, errno);
    }
    for (int attempt = 0; fd < 0 && attempt < 20; ++attempt) {
        temp_ = JoinPath(folder_, TemporaryName(RandomNumber()));
        // O_EXCL: never open a file that is already there.
        fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            error_ = errno;
            temp_.clear();
            if (error_ != EEXIST)
                break;
        }
    }
    if (fd < 0)
        return NotCreated(target, folder_, error_);
    FileStatus st = PrepareTemporary(fd, replaces ? &old : nullptr, path_, target, mode_);
    if (st.ok) {
        file_ = ::fdopen(fd, "wb");
        if (!file_)
            st = FileStatus::Failure("Cannot create the file " + target + Reason(errno));
    }
    if (!st.ok) {
        ::close(fd);
        Discard();
        return st;
    }
    error_ = 0;
    return {};
}

bool AtomicTextWriter::NameUnnamed(int fd)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::string name = JoinPath(folder_, TemporaryName(RandomNumber()));
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temp_ = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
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
    const int fd = ::fileno(file_);
    // Its permissions, and on the disk, before it takes the target's name, so
    // that a crash leaves the old file or the whole new one, never an empty
    // one. An unnamed file gets a name of the writer's own for the rename
    // (a link cannot replace a file).
    struct stat now {
    };
    if (!failed_ && std::fflush(file_) != 0)
        Failed();
    if (!failed_ && ::fstat(fd, &now) != 0)
        Failed();
    if (!failed_ && (now.st_mode & 07777) != mode_ && ::fchmod(fd, mode_) != 0)
        Failed();
    if (!failed_ && ::fsync(fd) != 0)
        Failed();
    if (!failed_ && temp_.empty() && !NameUnnamed(fd))
        Failed();
    if (!failed_ && ::rename(temp_.c_str(), path_.c_str()) == 0)
        temp_.clear(); // the target's now
    else if (!failed_)
        Failed();
    // Closed after the rename: the lock guards the name until then.
    Discard();
    if (failed_)
        return FileStatus::Failure("Cannot write the file " + target_ + Reason(error_));
    return {};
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
