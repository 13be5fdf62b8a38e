/*
 * Computes the box, in image fractions, that annotation points are clamped to. Only lines, arrows
 * and text with the background on get bounds beyond 0 … 1, and those bounds come from the
 * background margin and the image size.
 */
#include "Editor/Geometry/AnnotationBounds.h"

#include "Editor/Geometry/CanvasLayout.h"

#include <algorithm>

namespace {

// How far beyond the background margin an annotation may reach, in image points.
constexpr double marginOverhang = 2;

} // namespace

bool AnnotationBounds::dependsOnImageSize(EditorTool tool, bool backgroundEnabled)
{
    return backgroundEnabled && (tool == EditorTool::line || tool == EditorTool::arrow || tool == EditorTool::text);
}

AnnotationBounds AnnotationBounds::forTool(EditorTool tool, bool backgroundEnabled, double canvasPadding,
                                           const std::optional<QSizeF>& imageSize)
{
    // Any other tool, or the background turned off, keeps the image's own 0 … 1 box.
    if (!dependsOnImageSize(tool, backgroundEnabled))
        return {};
    return widened(backgroundEnabled, canvasPadding, imageSize);
}

AnnotationBounds AnnotationBounds::widened(bool backgroundEnabled, double canvasPadding,
                                           const std::optional<QSizeF>& imageSize)
{
    AnnotationBounds bounds;
    if (!backgroundEnabled || !imageSize)
        return bounds;
    // Example: padding 20 gives margin max(20, 8) = 20 and an overhang of 22, so a 200-point-wide
    // image gets minX -0.11 and maxX 1.11.
    const double overhang = CanvasLayout::backgroundMargin(canvasPadding) + marginOverhang;
    // A zero or negative extent would divide by zero, so that axis stays at 0 … 1.
    if (imageSize->width() > 0) {
        bounds.minX = -overhang / imageSize->width();
        bounds.maxX = 1 + overhang / imageSize->width();
    }
    if (imageSize->height() > 0) {
        bounds.minY = -overhang / imageSize->height();
        bounds.maxY = 1 + overhang / imageSize->height();
    }
    return bounds;
}

// Max is taken before min, so if a minimum ever exceeded its maximum the maximum would win.
double AnnotationBounds::clampedX(double x) const { return std::min(std::max(x, minX), maxX); }

double AnnotationBounds::clampedY(double y) const { return std::min(std::max(y, minY), maxY); }

QPointF AnnotationBounds::clamped(const QPointF& point) const
{
    return QPointF(clampedX(point.x()), clampedY(point.y()));
}
