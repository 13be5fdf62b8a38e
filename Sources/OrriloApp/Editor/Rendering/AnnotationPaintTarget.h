#pragma once

#include "Editor/Model/EditorTextStyle.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <optional>

// Where and how annotations are drawn: on the editor's canvas or into the rendered image. A
// normalised point p lands at imageRect's top-left + (p.x x its width, p.y x its height), and stroke
// widths are the annotation's own in the target's points (canvas points on the canvas, image
// points in the rendered image); the other fields are what the two targets draw differently.
struct AnnotationPaintTarget
{
    enum class Corners { circular, continuous };

    // The image's rectangle in the target's points.
    QRectF imageRect;
    double rectangleCornerRadius = 6;
    Corners rectangleCorners = Corners::circular;
    // A pen stroke without points shows as a dot at its start; otherwise it shows nothing.
    bool dotForPenWithoutPoints = false;
    // The colour of a crop rectangle's dashed frame; a crop rectangle shows nothing without one.
    std::optional<QColor> cropFrameColor;
    // Text follows the display scale (the image rectangle against the image's size, when known);
    // otherwise it is drawn in its style's own points.
    bool textFollowsDisplayScale = false;
    std::optional<QSizeF> imageSize;
    // The style of text annotations without a style of their own.
    EditorTextStyle draftTextStyle;

    // The editor's canvas: `imageSize` is the screenshot's size in points, none when it cannot be read.
    static AnnotationPaintTarget canvas(const QRectF& imageRect, const std::optional<QSizeF>& imageSize,
                                        const EditorTextStyle& draftTextStyle, const QColor& accent);
    // The rendered image, the image lying at `imageRect` in image points.
    static AnnotationPaintTarget renderedImage(const QRectF& imageRect, const EditorTextStyle& draftTextStyle);
};
