/*
 * Lays the screenshot out on the canvas, scaled to fit and centred. With the background on, it
 * sits inside an inset stage with a margin around it. Also converts between image fractions and
 * canvas points; canvasPoint and normalizedPoint invert each other for an image rect with area.
 */
#include "Editor/Geometry/CanvasLayout.h"

#include "Editor/Geometry/RectGeometry.h"

#include <algorithm>

namespace CanvasLayout {

namespace {

// The stage inset keeps the background off the canvas edges, and the margin never drops below 8
// whatever padding is set.
constexpr double stageInset = 12;
constexpr double minimumMargin = 8;

QRectF centred(const QSizeF& size, const QRectF& in)
{
    return QRectF(in.left() + (in.width() - size.width()) / 2, in.top() + (in.height() - size.height()) / 2,
                  size.width(), size.height());
}

} // namespace

double backgroundMargin(double canvasPadding) { return std::max(canvasPadding, minimumMargin); }

PreviewLayoutRects previewLayoutRects(const QSizeF& imageSize, const QRectF& canvas, bool backgroundEnabled,
                                      double canvasPadding)
{
    const double w = imageSize.width();
    const double h = imageSize.height();
    if (backgroundEnabled) {
        const QRectF available = canvas.adjusted(stageInset, stageInset, -stageInset, -stageInset);
        const double p = backgroundMargin(canvasPadding);
        const QSizeF stageSize(w + 2 * p, h + 2 * p);
        QRectF stage = available;
        if (stageSize.width() > 0 && stageSize.height() > 0) {
            // Example: a 424 x 324 canvas leaves 400 x 300 available. A 360 x 160 image with
            // padding 20 needs a 400 x 200 stage, so s = min(1, 1.5) = 1. The stage is centred 50
            // points down, and the image lands at (32, 82, 360, 160).
            const double s = std::min(available.width() / stageSize.width(), available.height() / stageSize.height());
            stage = centred(stageSize * s, available);
        }
        // The x and y scales fall back to 1 for an empty stage size, so an image rect is still
        // formed.
        const double sx = stageSize.width() > 0 ? stage.width() / stageSize.width() : 1;
        const double sy = stageSize.height() > 0 ? stage.height() / stageSize.height() : 1;
        return {stage, QRectF(stage.left() + p * sx, stage.top() + p * sy, w * sx, h * sy)};
    }
    QRectF image = canvas;
    // An image with no area fills the whole canvas instead of dividing by zero.
    if (w > 0 && h > 0) {
        const double s = std::min(canvas.width() / w, canvas.height() / h);
        image = centred(QSizeF(w * s, h * s), canvas);
    }
    return {canvas, image};
}

QRectF mappedRect(const QRectF& rect, const QRectF& from, const QRectF& to)
{
    // A source without area maps any rect to the whole target.
    if (!RectGeometry::hasArea(from))
        return to;
    const double left = (rect.left() - from.left()) / from.width();
    const double right = (rect.right() - from.left()) / from.width();
    const double top = (rect.top() - from.top()) / from.height();
    const double bottom = (rect.bottom() - from.top()) / from.height();
    return QRectF(to.left() + left * to.width(), to.top() + top * to.height(), (right - left) * to.width(),
                  (bottom - top) * to.height());
}

QPointF canvasPoint(const QPointF& normalized, const QRectF& imageRect)
{
    return QPointF(imageRect.left() + normalized.x() * imageRect.width(),
                   imageRect.top() + normalized.y() * imageRect.height());
}

QPointF normalizedPoint(const QPointF& canvas, const QRectF& imageRect)
{
    // An image rect without area maps every point to fraction (0, 0) rather than dividing by zero.
    if (!RectGeometry::hasArea(imageRect))
        return QPointF(0, 0);
    return QPointF((canvas.x() - imageRect.left()) / imageRect.width(),
                   (canvas.y() - imageRect.top()) / imageRect.height());
}

} // namespace CanvasLayout
