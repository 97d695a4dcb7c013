#pragma once
// Handing the memory the process has freed back to the system.

namespace qen
{

// The C library keeps freed blocks inside the process for its next
// allocations; this returns the whole free pages among them to the system.
// It walks the heap, and memory given back costs a fault per page when it is
// used again: call it once the program has been idle a while after a window
// or a load freed what it held, not at every close.
void ReturnFreeMemory();

} // namespace qen
