#include "base/FileIO.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <type_traits>
#include <utility>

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

// An open file, closed with the holder.
class Fd
{
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.fd_, -1));
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

  private:
    int fd_ = -1;
};

// Whether a link may be followed out of the folder where it stands (held
// open) where the system protects the links of folders that everyone may
// write and only an entry's owner may empty (the sticky bit, as in /tmp):
// there another user's link may point anywhere, so the system follows one
// only for its maker or the folder's owner. The system need not be set to
// protect them; the writer always does, for every link in a name.
bool MayFollow(int folder, const struct stat& link)
{
    if (link.st_uid == ::geteuid())
        return true;
    struct stat st {
    };
    if (::fstat(folder, &st) != 0)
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

// What a link (opened with O_PATH) says.
bool ReadLink(int link, const struct stat& st, std::string& to)
{
    to.resize(static_cast<size_t>(std::max<off_t>(st.st_size, 255)) + 1);
    for (;;) {
        const ssize_t n = ::readlinkat(link, "", to.data(), to.size());
        if (n < 0)
            return false;
        if (static_cast<size_t>(n) < to.size()) {
            to.resize(static_cast<size_t>(n));
            return true;
        }
        to.resize(to.size() * 2); // grown since it was looked at
    }
}

// Where a name leads: its folder, held open, and the file's name in it.
struct Place {
    Fd folder;
    std::string folderName; // for messages
    std::string file;       // empty where the name is the folder itself
};

// Walks a name as the system walks it, holding each folder on the way open
// so that a folder renamed or replaced meanwhile cannot send the walk
// elsewhere: every symbolic link is followed where it stands, also in a
// folder of the name and to a file that need not exist yet (which writing
// then makes), and a ".." after a link leads above the folder it points to.
FileStatus Walk(const std::string& name, Place& place)
{
    const auto failed = [&name](int err) {
        return FileStatus::Failure("Cannot create the file " + name + Reason(err));
    };
    std::vector<fs::path> rest; // the names still to walk, the next one last
    const auto walkNext = [&rest](const fs::path& p) {
        const std::vector<fs::path> parts(p.begin(), p.end());
        rest.insert(rest.end(), parts.rbegin(), parts.rend());
    };
    walkNext(name);
    fs::path at;
    Fd folder(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::string file;
    for (int hops = 0; folder.get() >= 0 && !rest.empty();) {
        const fs::path part = rest.back();
        rest.pop_back();
        if (part == "/") {
            at = part;
            folder = Fd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
            continue;
        }
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            at = Up(at);
            folder = Fd(::openat(folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            continue;
        }
        Fd entry(::openat(folder.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {
        };
        if (entry.get() < 0 || ::fstat(entry.get(), &st) != 0) {
            if (errno == ENOENT && rest.empty()) {
                file = part.string(); // a new file
                break;
            }
            if (errno == EACCES)
                return FileStatus::Failure(
                    FolderNotWritableText(name, at.empty() ? std::string(".") : at.string()));
            return failed(errno);
        }
        if (S_ISLNK(st.st_mode)) {
            if (++hops > 40)
                return failed(ELOOP);
            if (!MayFollow(folder.get(), st))
                return FileStatus::Failure(ForeignLinkText(name, (at / part).string()));
            std::string to;
            if (!ReadLink(entry.get(), st, to))
                return failed(errno);
            if (to.empty())
                return failed(ENOENT);
            walkNext(to); // from the root where it starts there, else from at
            continue;
        }
        if (rest.empty()) {
            file = part.string();
            break;
        }
        if (!S_ISDIR(st.st_mode))
            return failed(ENOTDIR);
        at /= part;
        folder = std::move(entry);
    }
    if (folder.get() < 0)
        return failed(errno);
    place = {std::move(folder), at.empty() ? "." : at.string(), file};
    return {};
}

// Whether a name still leads to place's folder and file: a folder on the
// way moved or replaced by a link since the name was walked no longer does.
bool StillLeadsThere(const std::string& name, int folder, const std::string& file)
{
    Place now;
    struct stat held {
    }, found{};
    return Walk(name, now).ok && now.file == file && ::fstat(folder, &held) == 0 &&
           ::fstat(now.folder.get(), &found) == 0 && held.st_dev == found.st_dev &&
           held.st_ino == found.st_ino;
}

// Whether the user may write an existing file (file in folder): the system
// must allow it, and its mode bits must, which the system does not ask of
// root; a file nobody may write is write-protected for every user.
bool MayWrite(int folder, const std::string& file, const struct stat& st)
{
    if (::faccessat(folder, file.c_str(), W_OK, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (st.st_uid == ::geteuid())
        return (st.st_mode & S_IWUSR) != 0;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// The system lets a file in a folder with the sticky bit (as /tmp) be
// replaced only by its owner, the folder's or the administrator.
bool MayReplaceIn(const struct stat& folder, const struct stat& file)
{
    const uid_t user = ::geteuid();
    return (folder.st_mode & S_ISVTX) == 0 || user == 0 || user == file.st_uid ||
           user == folder.st_uid;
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

namespace
{

// Every refusal ends with what the user can do that works whoever they
// are: another name or folder, or the administrator, whose save keeps the
// owner, group and attributes (never another user, whose save may be refused
// in turn).
constexpr char AnotherName[] = " Save it under another name.";
constexpr char AnotherNameOrAdministrator[] =
    " Save it under another name, or ask the administrator to save it.";

} // namespace

std::string NotWritableText(const std::string& name)
{
    return "Existing file " + name + " is not writable." + AnotherName;
}

std::string NotRegularText(const std::string& name)
{
    return "Existing file " + name + " is not a regular file." + AnotherName;
}

std::string OwnerNotKeptText(const std::string& name, const std::string& owner)
{
    return "Existing file " + name + " belongs to the user " + owner +
           "; saved by you, it would become yours, and " + owner +
           " could no longer read or write it as before." + AnotherNameOrAdministrator;
}

std::string GroupNotKeptText(const std::string& name, const std::string& group)
{
    return "Existing file " + name + " belongs to the group " + group +
           ", which you are not in; saved by you, it would be of another group, which would "
           "change who may read or write it." +
           AnotherNameOrAdministrator;
}

std::string NotKeptText(const std::string& name, const std::string& what, int err)
{
    const std::string start = "Cannot keep the " + what + " of the existing file " + name;
    if (err == EACCES)
        return start + ": you may not read it." + AnotherNameOrAdministrator;
    if (err == ENODATA || err == EPERM)
        return start + ": only the system's administrator may " + (err == EPERM ? "set" : "read") +
               " it." + AnotherNameOrAdministrator;
    return start + Reason(err);
}

std::string ForeignLinkText(const std::string& name, const std::string& link)
{
    const std::string which = link == name ? "it is" : "the link " + link + " in its name is";
    return "Cannot save the file " + name + ": " + which +
           " one that another user made in a folder open to all, and such a link is not "
           "followed. Save it under a name without that link.";
}

std::string FolderNotWritableText(const std::string& name, const std::string& folder)
{
    return "Cannot save the file " + name + ": the folder " + folder +
           " is not writable. Save it in another folder.";
}

std::string NotReplaceableText(const std::string& name, const std::string& owner,
                               const std::string& folder)
{
    return "Existing file " + name + " belongs to the user " + owner + ", and in the folder " +
           folder +
           " only a file's owner, the folder's owner or the administrator may replace a file." +
           AnotherName;
}

std::string FolderChangedText(const std::string& name, const std::string& folder)
{
    return "Cannot save the file " + name + ": the folder " + folder +
           " was moved or replaced during the save, and nothing was written. See where the "
           "folder is now, and save again.";
}

namespace
{

// Removes the stale temporaries of a folder held open (dirFd, a descriptor
// of its own that the walk through its entries takes over).
void RemoveStaleTemporariesIn(int dirFd)
{
    DIR* dir = dirFd >= 0 ? ::fdopendir(dirFd) : nullptr;
    if (!dir) {
        if (dirFd >= 0)
            ::close(dirFd);
        return;
    }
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

} // namespace

void RemoveStaleTemporaries(const std::string& folder)
{
    RemoveStaleTemporariesIn(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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
        ::unlinkat(folderFd_, temp_.c_str(), 0);
    temp_.clear();
    if (folderFd_ >= 0)
        ::close(folderFd_);
    folderFd_ = -1;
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

// The new file gets every extended attribute of the file it replaces (from)
// that the user may read (the access list is kept above); one it already
// has alike, as a security label the system gives every file there, is left
// as it is. One the system lists but lets only its administrator read (a
// trusted one, on some file systems), one the user may not read and one
// the user may not set refuse the save; one it does not even list (a
// trusted one, to all but root, on most) the user cannot keep.
FileStatus KeepAttributes(int from, int fd, const std::string& target)
{
    std::string names;
    if (!ReadAttribute([&](char* to, size_t n) { return ::flistxattr(from, to, n); }, names))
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
        if (!ReadAttribute([&](char* to, size_t n) { return ::fgetxattr(from, key, to, n); },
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

// The file a save replaces (name in folder, as judged), opened to read its
// access list and attributes, which asks no permission of the open file:
// for reading, or for writing where the user may only write it.
Fd OpenReplaced(int folder, const std::string& name, const struct stat& judged, int& err)
{
    constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Fd fd(::openat(folder, name.c_str(), O_RDONLY | flags));
    if (fd.get() < 0 && errno == EACCES)
        fd = Fd(::openat(folder, name.c_str(), O_WRONLY | flags));
    err = errno;
    struct stat st {
    };
    if (fd.get() >= 0 &&
        (::fstat(fd.get(), &st) != 0 || st.st_dev != judged.st_dev || st.st_ino != judged.st_ino)) {
        err = ESTALE; // replaced since it was judged
        fd.reset();
    }
    return fd;
}

// Makes a new temporary what the file it replaces (name in folder) is, or,
// for a new file (no old), what the system made it, before a byte is
// written: the owner, group, access list and attributes now, the
// permissions at the commit; until then only the user may read it (the mode
// limits an access list's entries too). A lock on it tells the cleaning of
// stale temporaries that it is in use. Replaced: the file was replaced since
// it was judged.
FileStatus PrepareTemporary(int fd, const struct stat* old, int folder, const std::string& name,
                            const std::string& target, unsigned& mode, bool& replaced)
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
    int err = 0;
    const Fd from = OpenReplaced(folder, name, *old, err);
    replaced = err == ESTALE;
    if (from.get() < 0)
        return FileStatus::Failure("Cannot create the file " + target + Reason(err));
    const AclHolder acl(::acl_get_fd(from.get()));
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
        st = KeepAttributes(from.get(), fd, target);
    // The list given grants nothing before the commit sets the mode.
    static_cast<void>(::fchmod(fd, S_IRUSR | S_IWUSR));
    return st;
}

// Why a temporary could not be made beside target in folder: a folder the
// user may not write is named, not the file.
FileStatus NotCreated(const std::string& target, const std::string& folder, int err)
{
    if (err == EACCES || err == EPERM)
        return FileStatus::Failure(FolderNotWritableText(target, folder));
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
    // Another save of the file that replaces it while this one judges it
    // leaves a file not judged: it is walked and judged again.
    FileStatus st;
    for (int attempt = 0; attempt < 5; ++attempt) {
        replacedMeanwhile_ = false;
        st = OpenTemporary(kind);
        if (!st.ok)
            Discard();
        if (st.ok || !replacedMeanwhile_)
            break;
    }
    error_ = 0;
    return st;
}

FileStatus AtomicTextWriter::OpenTemporary(Temporary kind)
{
    // The file a link points to is written, beside itself, and keeps what it
    // is. Its folder is held from here to the rename.
    Place place;
    if (FileStatus st = Walk(target_, place); !st.ok)
        return st;
    folderFd_ = place.folder.release();
    folder_ = std::move(place.folderName);
    name_ = std::move(place.file);
    struct stat folder {
    }, old{};
    if (::fstat(folderFd_, &folder) != 0)
        return FileStatus::Failure("Cannot create the file " + target_ + Reason(errno));
    const bool replaces =
        name_.empty() || ::fstatat(folderFd_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (name_.empty())
        old = folder;
    // Only a regular file is replaced: a device, a FIFO or a socket would
    // become one. A write-protected file is never replaced, though the
    // folder would let the new one take its name.
    if (replaces && !S_ISREG(old.st_mode))
        return FileStatus::Failure(NotRegularText(target_));
    if (replaces && !MayWrite(folderFd_, name_, old))
        return FileStatus::Failure(NotWritableText(target_));
    buf_.resize(Chunk);
    RemoveStaleTemporariesIn(::openat(folderFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int fd = -1;
    if (kind == Temporary::Unnamed && UnnamedFilesNameable()) {
        fd = ::openat(folderFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        // Not every file system has unnamed files; those get a named one.
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return NotCreated(target_, folder_, errno);
    }
    for (int attempt = 0; fd < 0 && attempt < 20; ++attempt) {
        const std::string temp = TemporaryName(RandomNumber());
        // O_EXCL: never open a file that is already there.
        fd = ::openat(folderFd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            temp_ = temp;
        else if ((error_ = errno) != EEXIST)
            break;
    }
    if (fd < 0)
        return NotCreated(target_, folder_, error_);
    // Where the rename would be refused, before anything is written.
    FileStatus st = replaces && !MayReplaceIn(folder, old)
                        ? FileStatus::Failure(NotReplaceableText(
                              target_, save_access::UserName(old.st_uid), folder_))
                        : PrepareTemporary(fd, replaces ? &old : nullptr, folderFd_, name_, target_,
                                           mode_, replacedMeanwhile_);
    if (st.ok) {
        file_ = ::fdopen(fd, "wb");
        if (!file_)
            st = FileStatus::Failure("Cannot create the file " + target_ + Reason(errno));
    }
    if (!st.ok) {
        // The name may lead to a file of the same number again: a file
        // replaced twice may reuse the first one's.
        struct stat now {
        };
        replacedMeanwhile_ =
            replacedMeanwhile_ ||
            (replaces && !name_.empty() &&
             (::fstatat(folderFd_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
              now.st_dev != old.st_dev || now.st_ino != old.st_ino));
        ::close(fd);
    }
    return st;
}

bool AtomicTextWriter::NameUnnamed(int fd)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::string name = TemporaryName(RandomNumber());
        if (::linkat(AT_FDCWD, self.c_str(), folderFd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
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
    // The rename stays in the folder held since the name was walked; where
    // the name no longer leads there (a folder on its way moved or replaced
    // meanwhile), the file goes neither into the moved folder nor where the
    // name leads now.
    if (!failed_ && !StillLeadsThere(target_, folderFd_, name_)) {
        Discard();
        return FileStatus::Failure(FolderChangedText(target_, folder_));
    }
    if (!failed_ && temp_.empty() && !NameUnnamed(fd))
        Failed();
    if (!failed_ && ::renameat(folderFd_, temp_.c_str(), folderFd_, name_.c_str()) == 0)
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
