#pragma once

#include <QSize>
#include <cstdint>
#include <functional>
#include <optional>

#include "OrriloPlatform/Imaging/LoadedImage.h"

class QFile;

// The first page of a PDF, rendered by the helper orrilo-pdf-renderer in a process of its own:
// poppler never enters the application, and a render that has to be abandoned is ended with its
// process (poppler's own abort check is not reached inside some nested drawings).
namespace PdfPageRendering {

// What the helper writes before the pixels.
struct Header
{
    double pointWidth;
    double pointHeight;
    uint32_t width;
    uint32_t height;
};

// Renders the page of the PDF open on `file` to fit `boundingPixels` (none: at 144 dpi, at most
// 8192 pixels along a side), with at most `pixelLimit` pixels. Polls `shouldAbandon` while it
// waits; none when the file is no PDF, the render fails or is abandoned.
std::optional<LoadedImage> render(QFile& file, std::optional<QSize> boundingPixels, qint64 pixelLimit,
                                  const std::function<bool()>& shouldAbandon);

} // namespace PdfPageRendering
