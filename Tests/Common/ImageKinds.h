#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// One picture written as every kind of image file a screenshot folder may hold: palette PNGs of 1,
// 2, 4 and 8 bits, greyscale PNGs of 1 and 8 bits with and without transparency, 16-bit RGB, an
// interlaced PNG, a JPEG turned by its EXIF orientation, a TIFF, and GIF and WebP content under a
// ".png" name. Made with ImageMagick at test time; each file is checked to be of its kind.
namespace ImageKinds {

struct Kind
{
    QString name;
    QString path;
};

// The files, in `folder`, of a picture `size` pixels large as it shows upright.
QList<Kind> write(const QString& folder, QSize size);

// The file decoded whole, turned upright, as premultiplied ARGB32: what each kind must look like.
QImage fullDecode(const QString& path);
// That full decode written as a plain 32-bit PNG of the same resolution, which every reader draws
// correctly: showing it gives what showing the kind must give.
QString writeReference(const QString& kindPath, const QString& referencePath);

// The mean difference of two images of one size over every channel (premultiplied), 0 to 255;
// 255 when the sizes differ.
double meanChannelDifference(const QImage& first, const QImage& second);
// The full decode scaled smoothly to `size`.
QImage smoothlyScaled(const QImage& image, QSize size);

// A kind draws as itself when it differs from its reference by less than this on average.
constexpr double tolerance = 4;

} // namespace ImageKinds
