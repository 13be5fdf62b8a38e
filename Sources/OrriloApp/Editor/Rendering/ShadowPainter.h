#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

// A drop shadow: the shape filled in the colour, blurred like a Gaussian whose standard deviation
// is half the blur radius, moved by the offset. QPainter has no shadow of its own.
namespace ShadowPainter {

// Paints the shadow under whatever is drawn next. Coordinates are the painter's logical ones;
// `devicePixelRatio` is the target's pixels per logical unit. Pixels inside `covered` (a rectangle
// the caller paints over opaquely afterwards) are left alone.
void paint(QPainter& painter, const QPainterPath& shape, const QColor& color, double blurRadius, const QPointF& offset,
           double devicePixelRatio, const QRectF& covered = QRectF());

} // namespace ShadowPainter
