/*
 * Allocates images for renders. Small ones are ordinary QImages. Large ones sit over an anonymous
 * memory map rounded up to 2 MB pages and advised to use huge pages. The mapping is released by a
 * cleanup callback when the image's buffer is freed.
 */
#include "Editor/Rendering/RenderBuffer.h"

#include <sys/mman.h>

namespace RenderBuffer {

namespace {

constexpr qsizetype largePage = qsizetype(2) << 20;
// Below this a plain allocation is as quick.
constexpr qsizetype largeImageBytes = qsizetype(4) << 20;

struct Mapping
{
    void* address;
    size_t length;
};

void unmap(void* info)
{
    auto* mapping = static_cast<Mapping*>(info);
    ::munmap(mapping->address, mapping->length);
    delete mapping;
}

} // namespace

QImage create(QSize size, QImage::Format format)
{
    if (size.isEmpty())
        return QImage();
    const QImage probe(1, 1, format);
    // Rows are padded to 32 bits, as QImage lays them out: width 3840 at 32 bits is 15360 bytes
    // per line, and 2160 lines make 33,177,600 bytes.
    const qsizetype bytesPerLine = ((qsizetype(size.width()) * probe.depth() + 31) / 32) * 4;
    const qsizetype bytes = bytesPerLine * size.height();
    if (bytes < largeImageBytes)
        return QImage(size, format);
    // Rounded up to whole 2 MB pages: 33,177,600 bytes become 16 pages, which is 33,554,432 bytes.
    const size_t length = size_t((bytes + largePage - 1) / largePage * largePage);
    void* address = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // When the mapping fails, it falls back to a plain allocation.
    if (address == MAP_FAILED)
        return QImage(size, format);
    ::madvise(address, length, MADV_HUGEPAGE);
    // The Mapping passed as cleanup info holds what unmap needs; both it and the mapped memory are
    // given over to the image.
    return QImage(static_cast<uchar*>(address), size.width(), size.height(), bytesPerLine, format, unmap,
                  new Mapping{address, length});
}

} // namespace RenderBuffer
