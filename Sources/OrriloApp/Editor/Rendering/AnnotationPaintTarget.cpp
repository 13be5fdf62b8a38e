/*
 * Builds the two paint targets. The canvas replaces the struct's defaults with 4-point continuous
 * corners, dots for pen strokes without points, an accent-coloured crop frame and display-scaled
 * text. The rendered image sets only its rectangle and draft style.
 */
#include "Editor/Rendering/AnnotationPaintTarget.h"

AnnotationPaintTarget AnnotationPaintTarget::canvas(const QRectF& imageRect, const std::optional<QSizeF>& imageSize,
                                                    const EditorTextStyle& draftTextStyle, const QColor& accent)
{
    AnnotationPaintTarget target;
    target.imageRect = imageRect;
    target.rectangleCornerRadius = 4;
    target.rectangleCorners = Corners::continuous;
    target.dotForPenWithoutPoints = true;
    target.cropFrameColor = accent;
    target.textFollowsDisplayScale = true;
    target.imageSize = imageSize;
    target.draftTextStyle = draftTextStyle;
    return target;
}

// cropFrameColor stays empty, so crop rectangles are never drawn into the rendered image. Text is
// not display-scaled, so it is drawn in its style's own points.
AnnotationPaintTarget AnnotationPaintTarget::renderedImage(const QRectF& imageRect,
                                                           const EditorTextStyle& draftTextStyle)
{
    AnnotationPaintTarget target;
    target.imageRect = imageRect;
    target.draftTextStyle = draftTextStyle;
    return target;
}
