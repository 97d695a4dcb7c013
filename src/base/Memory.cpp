#include "base/Memory.h"

#include <cstdlib> // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qen
{

void KeepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

HeapRoom::HeapRoom(size_t bytes) : blocksLeft_((bytes + BlockBytes - 1) / BlockBytes)
{
    blocks_.reserve(blocksLeft_);
}

bool HeapRoom::Step()
{
    if (blocksLeft_ == 0) {
        blocks_.clear();
        return false;
    }
    --blocksLeft_;
    // Uninitialised on purpose: writing one byte a page is what maps it.
    blocks_.emplace_back(new char[BlockBytes]);
    volatile char* block = blocks_.back().get();
    for (size_t at = 0; at < BlockBytes; at += 4096)
        block[at] = 0;
    if (blocksLeft_ > 0)
        return true;
    blocks_.clear();
    return false;
}

} // namespace qen
