#include "OrriloPlatform/Runtime/ProcessMemory.h"

#include "OrriloPlatform/Runtime/SystemLog.h"

#include <QString>

#include <malloc.h>

namespace ProcessMemory {

void returnLargeBlocksWhenFreed()
{
    // A fixed threshold also stops the allocator from raising it after the first large free,
    // which is what moves later pictures onto the heap.
    if (mallopt(M_MMAP_THRESHOLD, largeBlockBytes) != 1)
        SystemLog::log(QStringLiteral("Failed to set the allocator's mapping threshold"));
    // Free memory at the top of a heap beyond this goes back at once.
    if (mallopt(M_TRIM_THRESHOLD, largeBlockBytes) != 1)
        SystemLog::log(QStringLiteral("Failed to set the allocator's trim threshold"));
}

void releaseFreedMemory() { malloc_trim(0); }

} // namespace ProcessMemory
