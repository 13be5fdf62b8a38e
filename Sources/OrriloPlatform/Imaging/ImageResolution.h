#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <optional>

class QIODevice;

// The resolution an image file declares in its own header, read directly because Qt reports a
// default resolution for files that declare none.
namespace ImageResolution {

// Dots per inch along x and y declared by a PNG (pHYs in dots per metre), JPEG (JFIF density in
// dots per inch or centimetre, else the EXIF resolution) or TIFF file (resolution tags); none for
// other files and for files without a usable declaration (no unit, zero or missing values).
std::optional<QSizeF> declaredDotsPerInch(const QString& path);
std::optional<QSizeF> declaredDotsPerInch(QIODevice& device);
// The resolution in an EXIF block (a TIFF header and its first directory, without the "Exif"
// prefix).
std::optional<QSizeF> dotsPerInchFromExif(const QByteArray& exif);

} // namespace ImageResolution
