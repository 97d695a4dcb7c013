#include "base/Memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib> // defines __GLIBC__ where it applies
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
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

#if defined(__linux__) && !defined(QEN_OWN_MALLOC)
namespace
{

constexpr size_t HugePage = size_t(2) << 20;
constexpr size_t SmallPage = 4096;
// Virtual room per region: a few arrays of a day's spectrum side by side.
constexpr size_t RegionBytes = 4 * HugePage;

size_t RoundUp(size_t n, size_t unit)
{
    return (n + unit - 1) / unit * unit;
}

// Regions of 2-MB-aligned huge pages, each block in it first-fit from the
// lowest address. Every thread may allocate, hence the mutex.
class LargeBlocks
{
  public:
    void* Allocate(size_t bytes)
    {
        const size_t size = RoundUp(bytes, SmallPage);
        const std::lock_guard lock(mutex_);
        for (Region& r : regions_)
            for (auto it = r.free.begin(); it != r.free.end(); ++it)
                if (it->second >= size) {
                    const size_t at = it->first, left = it->second - size;
                    r.free.erase(it);
                    if (left > 0)
                        r.free.emplace(at + size, left);
                    r.used += size;
                    return r.base + at;
                }
        Region r;
        r.length = std::max(RegionBytes, RoundUp(size, HugePage));
        r.base = MapRegion(r.length);
        r.used = size;
        if (r.length > size)
            r.free.emplace(size, r.length - size);
        const auto place =
            std::upper_bound(regions_.begin(), regions_.end(), r.base,
                             [](const char* p, const Region& other) { return p < other.base; });
        return regions_.insert(place, std::move(r))->base;
    }

    // False: the block is not in a region (the heap's).
    bool Free(void* block, size_t bytes) noexcept
    {
        auto* p = static_cast<char*>(block);
        const std::lock_guard lock(mutex_);
        auto r = std::find_if(regions_.begin(), regions_.end(), [p](const Region& x) {
            return x.base <= p && p < x.base + x.length;
        });
        if (r == regions_.end())
            return false;
        const size_t size = RoundUp(bytes, SmallPage);
        r->used -= size;
        // Joined with the free room on either side.
        size_t at = size_t(p - r->base), length = size;
        auto next = r->free.lower_bound(at);
        if (next != r->free.end() && next->first == at + length) {
            length += next->second;
            next = r->free.erase(next);
        }
        if (next != r->free.begin()) {
            auto before = std::prev(next);
            if (before->first + before->second == at) {
                at = before->first;
                length += before->second;
                r->free.erase(before);
            }
        }
        r->free.emplace(at, length);
        return true;
    }

    // The regions without a block and the huge pages no block lies in go
    // back to the system, whole: a block there faults in a whole huge page
    // again. Until then a window's next arrays reuse them without a fault.
    void Trim() noexcept
    {
        const std::lock_guard lock(mutex_);
        std::erase_if(regions_, [](const Region& r) {
            if (r.used == 0) {
                munmap(r.base, r.length);
                return true;
            }
            for (const auto& [at, length] : r.free) {
                const size_t from = RoundUp(at, HugePage), to = (at + length) / HugePage * HugePage;
                if (to > from)
                    madvise(r.base + from, to - from, MADV_DONTNEED);
            }
            return false;
        });
    }

  private:
    struct Region {
        char* base = nullptr;
        size_t length = 0, used = 0;
        std::map<size_t, size_t> free; // offset -> bytes
    };

    static char* MapRegion(size_t length)
    {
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
        return aligned;
    }

    std::mutex mutex_;
    std::vector<Region> regions_; // by address
};

// Null where blocks come from the heap. Never destroyed: blocks may be freed
// by objects that go after it would.
LargeBlocks* Blocks()
{
    static LargeBlocks* const blocks = SystemGivesHugePages() ? new LargeBlocks : nullptr;
    return blocks;
}

} // namespace
#endif

void* AllocateLarge(size_t bytes)
{
#if defined(__linux__) && !defined(QEN_OWN_MALLOC)
    if (bytes >= LargeBlockBytes)
        if (LargeBlocks* blocks = Blocks())
            return blocks->Allocate(bytes);
#endif
    // Smaller blocks share the heap's pages, often already there.
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void FreeLarge(void* block, size_t bytes) noexcept
{
    if (!block)
        return;
#if defined(__linux__) && !defined(QEN_OWN_MALLOC)
    if (bytes >= LargeBlockBytes)
        if (LargeBlocks* blocks = Blocks(); blocks && blocks->Free(block, bytes))
            return;
#endif
    std::free(block);
}

void ReturnFreeMemory()
{
#if defined(__linux__) && !defined(QEN_OWN_MALLOC)
    if (LargeBlocks* blocks = Blocks())
        blocks->Trim();
#endif
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

PageBlock::PageBlock(size_t bytes) : data_(AllocateLarge(bytes)), size_(bytes) {}

void PageBlock::Release() noexcept
{
    FreeLarge(data_, size_);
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
