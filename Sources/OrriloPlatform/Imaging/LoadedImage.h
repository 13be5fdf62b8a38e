#pragma once

#include <QImage>
#include <QSizeF>

// A decoded image and the size it stands for.
struct LoadedImage
{
    QImage image;
    // The size in points: pixels scaled by 72 / the resolution the file declares (PNG pHYs,
    // JPEG/TIFF density, HEIC EXIF); pixels when the file declares none. For a PDF, the page size
    // in points.
    QSizeF pointSize;
};
