#pragma once

#include "Editor/Model/EditorTextStyle.h"

#include <QRectF>
#include <QSizeF>
#include <optional>

// The sizing rules of text boxes, shared by the canvas and the rendered image.
namespace TextBoxMetrics {

constexpr double minimumHeight = 18;
// The text shown for a text annotation without text.
QString placeholderText();

// The box width for a stored width (|end.x - start.x| times the reference width) inside a
// reference width (the image rectangle on the canvas, or the image in the rendered image): the
// stored width held to 80 ... max(1.2 x reference, 80) when it exceeds 1, else 1.2 x reference held
// to 80 ... 250.
double boxWidth(double storedWidth, double referenceWidth);
// The factor from image points to canvas points: the smaller of the two ratios of the image
// rectangle to the image, at least 0.01; none when either has no area.
std::optional<double> displayScale(const QRectF& imageRect, const std::optional<QSizeF>& imageSize);
// The style with its size scaled to the canvas (unscaled without a scale), at least 1.
EditorTextStyle previewScaledStyle(const EditorTextStyle& style, const QRectF& imageRect,
                                   const std::optional<QSizeF>& imageSize);
// How much larger the scaled style's text is than the style's own: the canvas lays text out in the
// style's points and draws it this many times as large.
double layoutScale(const EditorTextStyle& style, const EditorTextStyle& scaledStyle);

} // namespace TextBoxMetrics
