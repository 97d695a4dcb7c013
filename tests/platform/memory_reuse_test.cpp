// ctest-labels: platform
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "base/Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QEN_OWN_MALLOC 1 // the sanitizer's allocator ignores the setting
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEN_OWN_MALLOC 1
#endif
#endif

namespace
{

// A block the size of a chart's paint buffer, freed and taken again, comes
// from the process's own heap: no fresh mapping, so no page faults.
TEST(MemoryReuse, FreedBlocksStayForTheNextWindow)
{
#if !defined(__GLIBC__) || defined(QEN_OWN_MALLOC)
    GTEST_SKIP() << "only the C library's own allocator is tuned";
#else
    qen::KeepFreedMemoryForReuse();
    const size_t size = 12 * 1024 * 1024;
    const size_t mappedBefore = mallinfo2().hblkhd;
    auto* block = static_cast<char*>(std::malloc(size));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, size);
    EXPECT_LT(mallinfo2().hblkhd, mappedBefore + size) << "the block was mapped on its own";
    std::free(block);
    // Freed, it is not handed back to the system.
    EXPECT_GE(mallinfo2().fordblks, size);
#endif
}

} // namespace
