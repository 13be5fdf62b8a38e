/*
 * Sizes text boxes the same way for the canvas and the rendered image. It turns a stored width
 * into a box width and finds the image-to-canvas display scale. It applies that scale to a style's
 * font size, and layoutScale recovers the ratio between the scaled size and the style's own size.
 */
#include "Editor/Text/TextBoxMetrics.h"

#include <algorithm>

namespace TextBoxMetrics {

namespace {

constexpr double minimumWidth = 80;
constexpr double defaultWidthLimit = 250;
constexpr double widthFactor = 1.2;
constexpr double minimumScale = 0.01;

} // namespace

QString placeholderText() { return QStringLiteral("Text"); }

double boxWidth(double storedWidth, double referenceWidth)
{
    // Worked example: a reference width of 100 gives widest = max(120, 80) = 120. A stored width
    // of 300 is then held to 120, and a stored width of 0.5 (1 or less) takes the default,
    // min(120, 250) = 120.
    const double widest = std::max(widthFactor * referenceWidth, minimumWidth);
    if (storedWidth > 1)
        return std::min(std::max(storedWidth, minimumWidth), widest);
    return std::min(widest, defaultWidthLimit);
}

std::optional<double> displayScale(const QRectF& imageRect, const std::optional<QSizeF>& imageSize)
{
    if (!(imageRect.width() > 0) || !(imageRect.height() > 0) || !imageSize || !(imageSize->width() > 0)
        || !(imageSize->height() > 0))
        return std::nullopt;
    // The smaller ratio keeps the whole image inside the rectangle: for a 500×300 rectangle over a
    // 1000×1000 image, min(0.5, 0.3) = 0.3.
    const double scale = std::min(imageRect.width() / imageSize->width(), imageRect.height() / imageSize->height());
    return std::max(scale, minimumScale);
}

EditorTextStyle previewScaledStyle(const EditorTextStyle& style, const QRectF& imageRect,
                                   const std::optional<QSizeF>& imageSize)
{
    EditorTextStyle scaled = style;
    if (const auto scale = displayScale(imageRect, imageSize))
        scaled.fontSize *= *scale;
    // Applied even without a scale, so a style size of 0 or below comes out as 1.
    scaled.fontSize = std::max(scaled.fontSize, 1.0);
    return scaled;
}

double layoutScale(const EditorTextStyle& style, const EditorTextStyle& scaledStyle)
{
    // A size that is not positive is drawn at 1 point (see EditorFontResolver).
    const double own = style.fontSize > 0 ? style.fontSize : 1;
    // With a style size of 0, own is 1 and the scaled size is 1, so the factor is 1 rather than a
    // division by zero.
    return scaledStyle.fontSize / own;
}

} // namespace TextBoxMetrics
