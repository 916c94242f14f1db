#pragma once

namespace zorva {

// Hands the heap's free pages back to the system, on the shared thread pool
// (it walks the heap). A long streamed answer frees far more than it keeps
// (every chunk's copies, layouts and nodes replaced), and the allocator keeps
// the freed pages for itself: the process would go on holding what the
// answer once took at its largest.
void returnFreedMemory();

}  // namespace zorva
