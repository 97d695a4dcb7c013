#pragma once
// Plain file services: whole-file reading, buffered line reading and writing
// through a temporary file that is renamed over the target when complete, so
// a failure never leaves a truncated file and a source can be rewritten.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qen
{

// Outcome of a file operation; message names the file (and line) on failure.
struct FileStatus {
    bool ok = true;
    std::string message;
    static FileStatus Failure(std::string text) { return {false, std::move(text)}; }
};

// ---- Plain file services --------------------------------------------------

// Reads a whole file into text (a leading UTF-8 byte-order mark is dropped).
FileStatus ReadTextFile(const std::string& name, std::string& text);
// Writes text to a temporary file beside name, puts it on the disk and
// renames it over name, so that name is either untouched or complete. Every
// file the program writes is written so. A name is walked as the system
// walks it: a symbolic link in it, the last name or a folder's, is
// followed. The folder it leads to is held open from then to the rename,
// so a folder on the way that is renamed or replaced by a link meanwhile
// cannot send the file elsewhere: such a save is refused, naming the
// folder, and leaves nothing behind (FolderChangedText).
//
// A file written again keeps its permissions, its access control list and
// the extended attributes the user can read, and its owner and group where
// the system lets the user give them (root may give any; a user only their
// own groups). Where it does not, the file becomes the saving user's, of
// the user's group where it cannot keep its own, and its new owner may then
// change its mode and list; the save goes through only where nobody may
// read or write the file more or less than before (who may run it is not
// judged), judged from its access control list's entries as the system
// checks them, for its old owner (OwnerNotKeptText) and the members of both
// groups the user database knows (GroupNotKeptText). A trusted attribute,
// which most file systems show only to root, is lost when any other user
// saves the file, its owner too; where the file system lists it to every
// user (btrfs), such a save is refused (NotKeptText).
//
// Refused, and left as they are: a write-protected file (NotWritableText),
// a name that is not a regular file (NotRegularText), a file whose access
// list or one of whose attributes the user may not read or the system will
// not give the new file (NotKeptText), another user's file in a folder with
// the sticky bit, which the system lets only its owner, the folder's or the
// administrator replace (NotReplaceableText, before anything is written),
// and a name with a link that another user made in a folder everyone may
// write and only its owner may empty, which the system follows for its
// maker and the folder's owner only (ForeignLinkText), wherever it stands
// in the name. A folder the user may not write is named
// (FolderNotWritableText). Every refusal names the file once and says what
// the user can do that works: another name or folder, or asking the
// administrator, never another user whose own save may be refused.
FileStatus WriteFileAtomic(const std::string& name, std::string_view text);

// The refusal of a write over a file the user may not write (by its mode
// bits too, which the system does not ask of root); the old file stays.
std::string NotWritableText(const std::string& name);
// The refusal of a write over a FIFO, a device, a socket or a folder.
std::string NotRegularText(const std::string& name);
// The refusal of a write that would change what a file's owner (a name, or
// a number the user database does not know) may read or write.
std::string OwnerNotKeptText(const std::string& name, const std::string& owner);
// The refusal of a write that cannot keep a file's group and would change
// who may read or write it.
std::string GroupNotKeptText(const std::string& name, const std::string& group);
// The refusal of a write that cannot carry what (an attribute, the access
// list) over to the new file, for the system's reason err.
std::string NotKeptText(const std::string& name, const std::string& what, int err);
// The refusal of a write through another user's link in a shared folder,
// link being the name itself or a folder's on its way.
std::string ForeignLinkText(const std::string& name, const std::string& link);
// The refusal of a write into a folder the user may not write.
std::string FolderNotWritableText(const std::string& name, const std::string& folder);
// The refusal of a write over owner's file in a folder with the sticky bit.
std::string NotReplaceableText(const std::string& name, const std::string& owner,
                               const std::string& folder);
// The refusal of a write whose folder was moved or replaced during the save.
std::string FolderChangedText(const std::string& name, const std::string& folder);

// A writer holds its file unnamed until the commit where the file system
// offers that (O_TMPFILE), so that a crash leaves nothing behind; elsewhere,
// and for the moment of the rename, under a name of the program's own:
// ".qen-save-", 13 base-36 digits, ".tmp". Such files an ended writer left
// behind are removed at every write into their folder, and at start by
// RemoveStaleTemporaries: only regular files of that name, owned by the user
// who runs the program, unchanged for StaleTemporaryMinutes and held by no
// writer (a writer keeps a lock on its file while it lives).
inline constexpr int StaleTemporaryMinutes = 10;
bool IsWriterTemporary(std::string_view fileName);
void RemoveStaleTemporaries(const std::string& folder);

// A growable character buffer that is not cleared when it grows.
class CharBuffer
{
  public:
    explicit CharBuffer(size_t n = 0) { resize(n); }
    char* data() { return data_.get(); }
    const char* data() const { return data_.get(); }
    size_t size() const { return size_; }
    // Grows to n characters, keeping the content; never shrinks.
    void resize(size_t n)
    {
        if (n <= size_)
            return;
        std::unique_ptr<char[]> grown(new char[n]);
        if (size_ > 0)
            std::memcpy(grown.get(), data_.get(), size_);
        data_ = std::move(grown);
        size_ = n;
    }

  private:
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
};

// Reads a text file line by line through one reused buffer (LF or CR LF;
// a leading UTF-8 byte-order mark is dropped).
class LineReader
{
  public:
    explicit LineReader(size_t chunk = size_t{1} << 18);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    FileStatus Open(const std::string& name);
    // The next line without its line end; false at the end of the file or
    // after a read error (see Status).
    bool Next(std::string_view& line);
    int64_t LineNo() const { return lineNo_; }
    FileStatus Status() const { return status_; }

  private:
    bool Fill();
    std::FILE* file_ = nullptr;
    std::string name_;
    CharBuffer buf_;
    size_t begin_ = 0, end_ = 0;
    bool eof_ = false;
    int64_t lineNo_ = 0;
    FileStatus status_;
};

// Writes a file through a temporary beside it that Commit puts on the disk
// (fsync) and renames over the target; without Commit, or when a write
// fails, the target stays as it was.
class AtomicTextWriter
{
  public:
    // Unnamed: an unnamed file where the file system offers one, else a
    // named one. Named: a named one from the start, as a file system without
    // unnamed files gives it.
    enum class Temporary { Unnamed, Named };

    AtomicTextWriter() = default;
    ~AtomicTextWriter();
    AtomicTextWriter(const AtomicTextWriter&) = delete;
    AtomicTextWriter& operator=(const AtomicTextWriter&) = delete;

    FileStatus Open(const std::string& target, Temporary kind = Temporary::Unnamed);
    // Room for at least n more characters; Used(end) takes what was written.
    char* Room(size_t n)
    {
        if (used_ + n > buf_.size())
            Flush(n);
        return buf_.data() + used_;
    }
    void Used(char* end) { used_ = static_cast<size_t>(end - buf_.data()); }
    void Append(std::string_view text);
    FileStatus Commit();

  private:
    static constexpr size_t Chunk = size_t{1} << 18;
    FileStatus OpenTemporary(Temporary kind);
    void Flush(size_t need);
    void Failed(); // keeps the first error's reason
    void Discard();
    bool NameUnnamed(int fd);
    std::FILE* file_ = nullptr;
    std::string target_;
    int folderFd_ = -1;  // the folder target_ led to when opened, held to the rename
    std::string folder_; // its name, for messages
    std::string name_;   // the file's name in it
    std::string temp_;   // the temporary's name in it, while it has one
    unsigned mode_ = 0;  // the permissions the file gets at Commit
    CharBuffer buf_;
    size_t used_ = 0;
    bool failed_ = false;
    int error_ = 0; // errno of the first failure
    // The file was replaced (another save of it) while it was judged.
    bool replacedMeanwhile_ = false;
};

// True when name is not empty and the file can be opened for reading.
bool FileReadable(const std::string& name);

// Joins a folder and a file name with exactly one separator.
std::string JoinPath(const std::string& dir, const std::string& fileName);

} // namespace qen
