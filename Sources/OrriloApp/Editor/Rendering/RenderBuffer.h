#pragma once

#include <QImage>
#include <QSize>

// Images for full-size renders. A 4K render is tens of megabytes that are written once; mapped in
// large pages they are ready at once instead of taking a page fault every 4 KB, which costs more
// than the drawing on virtual machines. Small images are plain QImages.
namespace RenderBuffer {

// An uninitialised image; null when the memory cannot be had.
QImage create(QSize size, QImage::Format format);

} // namespace RenderBuffer
