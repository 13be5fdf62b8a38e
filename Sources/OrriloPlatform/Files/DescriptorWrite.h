#pragma once

#include <cstddef>

namespace DescriptorWrite {

// Writes all `size` bytes at `data` to `descriptor`, going on after interruptions and short
// writes: 0, or the error that stopped it (EIO for a write that took nothing).
int writeAll(int descriptor, const char* data, size_t size);

} // namespace DescriptorWrite
