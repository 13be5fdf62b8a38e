#pragma once

#include <QImage>
#include <QSize>

// Smooth scaling that keeps Qt's shared thread pool free. From any thread outside that pool Qt
// splits the scaling of a large picture into a piece per few source rows there, and any paint of
// the GUI thread that Qt splits on the pool too waits behind all of them. A picture at least twice
// as large as the target is averaged down by a whole factor first, on the calling thread alone, so
// what Qt scales after is small. Any thread.
namespace ImageDownscale {

// `image` at `size` (aspect ratio as given), smoothly scaled; a picture of 32-bit pixels that is
// reduced comes back with premultiplied alpha (or none, as it had).
QImage smoothScaled(const QImage& image, QSize size);

// The picture averaged over blocks of `factor` x `factor` pixels (the last row and column of
// blocks over what remains): every pixel of the result is the mean of its block, alpha weighted.
// Only for pictures of 32-bit pixels (RGB32, ARGB32, ARGB32_Premultiplied); others come back as
// they are.
QImage averagedDown(const QImage& image, int factor);

} // namespace ImageDownscale
