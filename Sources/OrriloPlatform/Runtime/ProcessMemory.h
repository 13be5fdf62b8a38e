#pragma once

// How the process hands freed memory back to the system. The allocator otherwise keeps freed
// image buffers (decoded screenshots, renders, undo copies) on a heap it never shrinks, so a tray
// program that opened one large picture would hold its size for the rest of the session.
namespace ProcessMemory {

// Blocks of this size and more get pages of their own, given back the moment they are freed.
constexpr int largeBlockBytes = 1024 * 1024;

// Makes every large block a mapping of its own. Call once at start, before anything is allocated
// on other threads.
void returnLargeBlocksWhenFreed();

// Gives back the free pages that smaller blocks left on the heaps of all threads. Worth its cost
// after a large working set (an editor window) has gone.
void releaseFreedMemory();

} // namespace ProcessMemory
