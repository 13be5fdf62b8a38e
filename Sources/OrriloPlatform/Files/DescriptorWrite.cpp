/*
 * Loops write() until every byte is taken, retrying on EINTR and resuming after a short write from
 * the offset already reached.
 */
#include "OrriloPlatform/Files/DescriptorWrite.h"

#include <cerrno>
#include <unistd.h>

namespace DescriptorWrite {

int writeAll(int descriptor, const char* data, size_t size)
{
    for (size_t written = 0; written < size;) {
        const ssize_t step = ::write(descriptor, data + written, size - written);
        if (step < 0 && errno == EINTR)
            continue;
        if (step < 0)
            return errno;
        // A write that takes nothing would otherwise repeat forever, so it ends the loop as EIO.
        if (step == 0)
            return EIO;
        written += size_t(step);
    }
    return 0;
}

} // namespace DescriptorWrite
