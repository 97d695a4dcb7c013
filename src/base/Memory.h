#pragma once
// The heap in huge pages where the system gives them on request, handing
// the memory the process has freed back to the system, and large buffers in
// huge pages of their own (PageBlock).
#include <cstddef>
#include <optional>
#include <string>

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
// allocations; this returns the whole free pages among them to the system.
// It walks the heap: call it once the program is idle, after a window or a
// load has freed what it held.
void ReturnFreeMemory();

// Memory for a large buffer that is filled whole each time it is used (a
// chart's paint buffer), freed when the block goes. Where the system gives
// transparent huge pages on request, a block of 1 MB or more comes straight
// from the system in them and goes back the moment the block goes: filling
// it costs one fault per 2 MB instead of one per 4 kB, at every opening of a
// window, since the memory is not kept in between. Past its last whole huge
// page such a block takes small pages for a part under 1 MB, a huge page for
// a larger one. Smaller blocks, all blocks without huge pages and all under
// a sanitizer come from the heap.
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
