#pragma once
// The heap in huge pages where the system gives them on request, handing
// the memory the process has freed back to the system, and large blocks in
// huge pages of their own (AllocateLarge).
#include <cstddef>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <vector>

// Under a sanitizer its allocator stands in for the C library's: it reads no
// tunables and keeps freed memory its own way.
#if defined(__SANITIZE_ADDRESS__)
#define QEN_OWN_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEN_OWN_MALLOC 1
#endif
#endif

namespace qen
{

// Call first in main(). Where the system gives transparent huge pages on
// request, the C library puts its heap in them when the environment says so
// at start: this adds glibc.malloc.hugetlb=1 to GLIBC_TUNABLES (after what
// the user set there) and starts the program again, once, with the same
// arguments; the new start puts the user's GLIBC_TUNABLES back, for what
// the program starts in turn. Fresh memory then costs the system one fault
// per 2 MB instead of one per 4 kB. Nothing happens when the user named the
// setting (glibc.malloc.hugetlb=0 keeps the small pages), when the system
// gives no huge pages, or under a sanitizer's allocator; when the new start
// fails, the program goes on as it is.
void UseHugePagesForHeap();

// GLIBC_TUNABLES with the huge-page setting added to current (null: the
// variable is not set); nothing when current names the setting already.
std::optional<std::string> TunablesWithHugePages(const char* current);

// The C library keeps freed blocks inside the process for its next
// allocations, and so do the large blocks (AllocateLarge); this returns the
// whole free pages among them to the system. It walks the heap: call it
// once the program is idle, after a window or a load has freed what it held.
void ReturnFreeMemory();

// Memory for the large arrays a window fills at every opening (a
// spectrum's blocks and results, a chart's paint buffers). Where the system
// gives transparent huge pages on request, blocks of LargeBlockBytes or more
// share regions mapped straight from the system in 2-MB-aligned huge pages:
// filling one costs one fault per 2 MB instead of one per 4 kB, at every
// opening, since the memory is not kept in between: ReturnFreeMemory gives
// back the huge pages no block lies in and the regions that hold none. The
// heap cannot do this: giving its free pages back splits its huge pages for
// good. Smaller blocks, all blocks without huge pages and all under a
// sanitizer (so it keeps watching them) come from the heap.
inline constexpr size_t LargeBlockBytes = size_t(256) << 10;
void* AllocateLarge(size_t bytes); // throws std::bad_alloc
// Takes the size the block was asked for.
void FreeLarge(void* block, size_t bytes) noexcept;

// A standard allocator on AllocateLarge.
template <typename T> struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <typename U> LargeAllocator(const LargeAllocator<U>&) noexcept {}
    T* allocate(size_t n)
    {
        if (n > std::numeric_limits<size_t>::max() / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(AllocateLarge(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { FreeLarge(p, n * sizeof(T)); }
    template <typename U> bool operator==(const LargeAllocator<U>&) const noexcept { return true; }
};
template <typename T> using LargeVector = std::vector<T, LargeAllocator<T>>;

// A block of AllocateLarge, freed when it goes.
class PageBlock
{
  public:
    PageBlock() = default;
    explicit PageBlock(size_t bytes); // throws std::bad_alloc
    ~PageBlock();
    PageBlock(PageBlock&& other) noexcept;
    PageBlock& operator=(PageBlock&& other) noexcept;
    PageBlock(const PageBlock&) = delete;
    PageBlock& operator=(const PageBlock&) = delete;

    void* Data() const { return data_; }
    size_t Size() const { return size_; }

  private:
    void Release() noexcept;

    void* data_ = nullptr;
    size_t size_ = 0;
};

} // namespace qen
