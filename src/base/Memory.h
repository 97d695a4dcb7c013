#pragma once
// How the process keeps the memory it frees.
#include <cstddef>
#include <memory>
#include <vector>

namespace qen
{

// Keeps freed blocks of up to 16 MB (chart paint buffers, spectra, series
// copies) inside the process for the next window, instead of handing them
// back to the system and paying a page fault per 4 KB to get them again;
// up to 64 MB of free room stays in the heap.
// Called once at start, before any window is made.
void KeepFreedMemoryForReuse();

// Room made in the heap ahead of need: blocks written once page by page and
// freed together, so that what is allocated next lands on pages the process
// already has. The first analysis window of a session (its paint buffers,
// its chart data) then costs what a repeat costs. Made a block per Step, so
// that no step holds the event loop for long.
class HeapRoom
{
  public:
    static constexpr size_t BlockBytes = size_t{4} << 20;

    explicit HeapRoom(size_t bytes);
    // Writes one more block; once the room is made, frees them all and
    // returns false.
    bool Step();

  private:
    size_t blocksLeft_;
    std::vector<std::unique_ptr<char[]>> blocks_;
};

} // namespace qen
