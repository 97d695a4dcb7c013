#include "base/Memory.h"

#include <cstdint>
#include <cstdlib> // defines __GLIBC__ where it applies
#include <fstream>
#include <iterator>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/auxv.h>
#include <unistd.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qen
{

namespace
{

constexpr std::string_view HugePageTunable = "glibc.malloc.hugetlb";
// Set for the new start: what GLIBC_TUNABLES held before ("+" and the
// value), or "-" when it was not set.
constexpr const char* RestartMark = "QEN_HEAP_RESTART";

// A GLIBC_TUNABLES list (name=value:name=value) gives the tunable a value.
bool NamesTunable(std::string_view list, std::string_view name)
{
    while (!list.empty()) {
        const size_t colon = list.find(':');
        const std::string_view item = list.substr(0, colon);
        if (item.size() > name.size() && item.substr(0, name.size()) == name &&
            item[name.size()] == '=')
            return true;
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return false;
}

#if !defined(QEN_OWN_MALLOC)

std::string FileText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Transparent huge pages for memory that asks for them: the system's mode
// is "always" or "madvise".
bool SystemGivesHugePages()
{
    const std::string mode = FileText("/sys/kernel/mm/transparent_hugepage/enabled");
    return mode.find("[always]") != std::string::npos ||
           mode.find("[madvise]") != std::string::npos;
}

#endif

#if defined(__GLIBC__) && !defined(QEN_OWN_MALLOC)

// The arguments the program was started with.
std::vector<std::string> CommandLine()
{
    const std::string text = FileText("/proc/self/cmdline");
    std::vector<std::string> args;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\0', at);
        args.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return args;
}

#endif

} // namespace

std::optional<std::string> TunablesWithHugePages(const char* current)
{
    const std::string_view list = current ? current : "";
    if (NamesTunable(list, HugePageTunable))
        return std::nullopt;
    std::string added(list);
    if (!added.empty())
        added += ':';
    added += HugePageTunable;
    added += "=1";
    return added;
}

void UseHugePagesForHeap()
{
#if defined(__GLIBC__) && !defined(QEN_OWN_MALLOC)
    if (const char* mark = std::getenv(RestartMark)) {
        // The new start: the C library has read the setting; what the
        // program starts in turn gets the user's environment back.
        if (mark[0] == '+')
            setenv("GLIBC_TUNABLES", mark + 1, 1);
        else
            unsetenv("GLIBC_TUNABLES");
        unsetenv(RestartMark);
        return;
    }
    // Set-user-ID programs lose their tunables: they would start again and again.
    if (getauxval(AT_SECURE) != 0 || !SystemGivesHugePages())
        return;
    const char* before = std::getenv("GLIBC_TUNABLES");
    const std::optional<std::string> tunables = TunablesWithHugePages(before);
    const std::vector<std::string> args = CommandLine();
    if (!tunables || args.empty())
        return;
    const std::string mark = before ? std::string("+") + before : std::string("-");
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string keep = before ? before : "";
    if (setenv(RestartMark, mark.c_str(), 1) == 0 &&
        setenv("GLIBC_TUNABLES", tunables->c_str(), 1) == 0)
        execv("/proc/self/exe", argv.data());
    // Not started again: on as before.
    unsetenv(RestartMark);
    if (before)
        setenv("GLIBC_TUNABLES", keep.c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
#endif
}

void ReturnFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

#if defined(__linux__) && !defined(QEN_OWN_MALLOC)
namespace
{

constexpr size_t HugePage = size_t(2) << 20;

// What a block of `bytes` maps; 0: the block is the heap's. (A sanitizer
// watches the heap's blocks only: under one they all are.)
size_t MappedLength(size_t bytes)
{
    static const bool hugePages = SystemGivesHugePages();
    if (!hugePages || bytes < HugePage / 2)
        return 0;
    size_t length = (bytes + 4095) / 4096 * 4096;
    if (length % HugePage >= HugePage / 2)
        length = (length + HugePage - 1) / HugePage * HugePage;
    return length;
}

} // namespace
#endif

PageBlock::PageBlock(size_t bytes) : size_(bytes)
{
#if defined(__linux__) && !defined(QEN_OWN_MALLOC)
    if (const size_t length = MappedLength(bytes)) {
        // A huge page needs its 2 MB aligned: map one more and cut the ends.
        const size_t asked = length + HugePage;
        void* p = mmap(nullptr, asked, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        auto* start = static_cast<char*>(p);
        char* aligned =
            start + (HugePage - reinterpret_cast<uintptr_t>(start) % HugePage) % HugePage;
        if (aligned > start)
            munmap(start, size_t(aligned - start));
        if (char* end = aligned + length; end < start + asked)
            munmap(end, size_t(start + asked - end));
        madvise(aligned, length, MADV_HUGEPAGE); // refused: small pages, still correct
        data_ = aligned;
        return;
    }
#endif
    // Smaller blocks share the heap's pages, often already there.
    data_ = std::malloc(bytes ? bytes : 1);
    if (!data_)
        throw std::bad_alloc();
}

void PageBlock::Release() noexcept
{
#if defined(__linux__) && !defined(QEN_OWN_MALLOC)
    if (const size_t length = MappedLength(size_); data_ && length)
        munmap(data_, length);
    else
#endif
        std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

PageBlock::~PageBlock()
{
    Release();
}

PageBlock::PageBlock(PageBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

PageBlock& PageBlock::operator=(PageBlock&& other) noexcept
{
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

} // namespace qen
