#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <optional>

// The one image reader of the application: what Qt reads (PNG, JPEG, TIFF, ...), HEIC through
// libheif, and the first page of a PDF through poppler. Safe on any thread: it deals in QImage only.
struct LoadedImage
{
    QImage image;
    // The size in points: pixels scaled by 72 / the resolution the file declares (PNG pHYs,
    // JPEG/TIFF density); pixels when the file declares none. For a PDF, the page size in points.
    QSizeF pointSize;
};

namespace ImageLoader {

// The whole image at full resolution (a PDF page at 144 dpi, at most 8192 pixels along either
// side); none when the file does not read as an image.
std::optional<LoadedImage> load(const QString& path);
// The image scaled to fit within `boundingPixels` (aspect ratio kept; never larger than the full
// image), decoded at the reduced size where the format allows it (JPEG, PDF) so the full image is
// not held. pointSize is that of the full image. None as well when the bounding size is empty.
std::optional<LoadedImage> loadFitting(const QString& path, QSize boundingPixels);

} // namespace ImageLoader
