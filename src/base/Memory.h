#pragma once
// The heap in huge pages where the system gives them on request, and
// handing the memory the process has freed back to the system.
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

} // namespace qen
