#pragma once
// Handing the memory the process has freed back to the system.

namespace qen
{

// The C library keeps freed blocks inside the process for its next
// allocations; this returns the whole free pages among them to the system.
// It walks the heap: call it once the program is idle, after a window or a
// load has freed what it held.
void ReturnFreeMemory();

} // namespace qen
