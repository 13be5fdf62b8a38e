#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where the background stage and the image lie on the canvas, and the mapping between canvas
// points and image fractions. Canvas coordinates are points with the origin at the top-left.
struct PreviewLayoutRects
{
    QRectF backgroundRect;
    QRectF imageRect;
};

namespace CanvasLayout {

// The margin the background is drawn with: the padding, at least 8.
double backgroundMargin(double canvasPadding);
// Fits the image (size in image points) into the canvas rectangle, on the background stage with its
// margin when the background is on (then inset by 12 from the canvas).
PreviewLayoutRects previewLayoutRects(const QSizeF& imageSize, const QRectF& canvas, bool backgroundEnabled,
                                      double canvasPadding);
// Moves a rectangle from one frame into another, its edges keeping their fractions; `to` when
// `from` has no area.
QRectF mappedRect(const QRectF& rect, const QRectF& from, const QRectF& to);
QPointF canvasPoint(const QPointF& normalized, const QRectF& imageRect);
// (0, 0) when the image rectangle has no area.
QPointF normalizedPoint(const QPointF& canvas, const QRectF& imageRect);

} // namespace CanvasLayout
