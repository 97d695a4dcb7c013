#pragma once
// How the process keeps the memory it frees.

namespace qen
{

// Keeps freed blocks of up to 16 MB (chart paint buffers, spectra, series
// copies) inside the process for the next window, instead of handing them
// back to the system and paying a page fault per 4 KB to get them again.
// Called once at start, before any window is made.
void KeepFreedMemoryForReuse();

} // namespace qen
