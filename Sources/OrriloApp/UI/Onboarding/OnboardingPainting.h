#pragma once

#include <QBrush>
#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

// The shapes the onboarding's cards are made of. Rounded rectangles have continuous corners.
namespace OnboardingPainting {

QPainterPath shape(const QRectF& rect, qreal cornerRadius);
// A soft shadow under a rounded rectangle: the shape in `color`, blurred by `radius`, moved by
// `offset`; drawn below what is painted next.
void shadow(QPainter& painter, const QRectF& rect, qreal cornerRadius, const QColor& color, qreal radius,
            QPointF offset);

// A rounded rectangle filled, then outlined with a 1-point line (no outline when `stroke` is
// invalid or transparent), drawn just inside the edge.
void fillAndStroke(QPainter& painter, const QRectF& rect, qreal cornerRadius, const QBrush& fill,
                   const QColor& stroke = {});
// The same rounded rectangle outlined with a dash pattern (lengths in points).
void dashedOutline(QPainter& painter, const QRectF& rect, qreal cornerRadius, const QColor& color, qreal lineWidth,
                   qreal dash, qreal gap);
// A capsule (half-round ends) filled and outlined.
void capsule(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& stroke);
// The base of an illustration: a rounded rectangle with a light grey diagonal gradient.
void illustrationBase(QPainter& painter, const QRectF& rect, qreal cornerRadius);

} // namespace OnboardingPainting
