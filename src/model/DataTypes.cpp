/*
 * Gives each SeriesStore its zero-reading room and releases it again. On Unix-like systems the
 * room is mapped as anonymous pages; elsewhere it comes from calloc. It also gives the beat and
 * resampled series records numbered access to their stores, and swaps that exchange pointers and
 * counts. FreeSeriesRoom must get the same count the room was allocated with.
 */
#include "model/DataTypes.h"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#endif

#include <cstdlib>
#include <new>
#include <utility>

namespace qen
{

float* AllocateSeriesRoom(size_t count)
{
#if defined(__unix__) || defined(__APPLE__)
    // Fresh anonymous pages read 0 and take memory only once written.
    void* p = mmap(nullptr, count * sizeof(float), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, not null, so it is compared explicitly and turned into
    // std::bad_alloc.
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<float*>(p);
#else
    // calloc zero-fills, so this path also gives room that reads 0 where nothing was written.
    void* p = std::calloc(count, sizeof(float));
    if (!p)
        throw std::bad_alloc();
    return static_cast<float*>(p);
#endif
}

void FreeSeriesRoom(float* room, size_t count)
{
    if (!room)
        return;
#if defined(__unix__) || defined(__APPLE__)
    // munmap releases exactly count * sizeof(float) bytes, so count must match the allocation.
    munmap(room, count * sizeof(float));
#else
    (void)count;
    std::free(room);
#endif
}

void SwapSeries(TBeatSeries& a, TBeatSeries& b) noexcept
{
    a.BeatTime.swap(b.BeatTime);
    // k runs 1..SeriesCount because Series is numbered from 1; BeatTime is outside that numbering
    // and is swapped on its own above.
    for (int k = 1; k <= SeriesCount; ++k)
        a.Series(k).swap(b.Series(k));
    std::swap(a.BeatLast, b.BeatLast);
}

void SwapSeries(TResampledSeries& a, TResampledSeries& b) noexcept
{
    for (int k = 1; k <= SeriesCount; ++k)
        a.Series(k).swap(b.Series(k));
    std::swap(a.ResCount, b.ResCount);
    std::swap(a.SampleStep, b.SampleStep);
}

const SeriesStore<MaxBeats>& TBeatSeries::Series(int k) const
{
    // Any k outside 1..4, including 0 or 6, falls to the default and yields BeatPP.
    switch (k) {
    case 1:
        return BeatRRI;
    case 2:
        return BeatSBP;
    case 3:
        return BeatMBP;
    case 4:
        return BeatDBP;
    default:
        return BeatPP;
    }
}

SeriesStore<MaxBeats>& TBeatSeries::Series(int k)
{
    // *this is non-const here, so removing const from the reference the const overload returns
    // changes a non-const member.
    return const_cast<SeriesStore<MaxBeats>&>(std::as_const(*this).Series(k));
}

const SeriesStore<MaxResampled>& TResampledSeries::Series(int k) const
{
    switch (k) {
    case 1:
        return ResRRI;
    case 2:
        return ResSBP;
    case 3:
        return ResMBP;
    case 4:
        return ResDBP;
    default:
        return ResPP;
    }
}

SeriesStore<MaxResampled>& TResampledSeries::Series(int k)
{
    return const_cast<SeriesStore<MaxResampled>&>(std::as_const(*this).Series(k));
}

} // namespace qen
