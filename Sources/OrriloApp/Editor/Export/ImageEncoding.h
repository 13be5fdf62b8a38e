#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

namespace ImageEncoding {

// JPEG at quality 95 for the extensions "jpg" and "jpeg" (any case), PNG for every other one. The
// file declares the image's density (72 dpi per unit of its device pixel ratio), so it opens at
// the size in points it was rendered at. None when the image cannot be encoded.
std::optional<QByteArray> imageData(const QImage& image, const QString& fileExtension);

} // namespace ImageEncoding
