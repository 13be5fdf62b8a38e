/*
 * Picks a wash strength for hover or press and paints it as a fill clipped to a continuous rounded
 * shape, optionally blurred, with a thin stroke over it.
 */
#include "UI/Island/Controls/FocusWashRounded.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/DropShadow.h"

#include <QPainter>

// Press outranks hover; at rest every strength is zero, and paint then draws nothing.
FocusWashRounded::Look FocusWashRounded::look(bool isHovered, bool isPressed)
{
    if (isPressed)
        return {0.10, 6, 0.22};
    if (isHovered)
        return {0.06, 6, 0.22};
    return {};
}

void FocusWashRounded::paint(QPainter& painter, const QRectF& rect, qreal cornerRadius, const QColor& color,
                             const Look& look)
{
    if (look.fillOpacity <= 0 && look.strokeOpacity <= 0)
        return;
    const QPainterPath shape = ContinuousRoundedRect::path(rect, cornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (look.fillOpacity > 0) {
        QColor fill = color;
        fill.setAlphaF(float(look.fillOpacity));
        painter.save();
        // Clipping to the shape keeps the blurred fill from spreading outside the rounded outline.
        painter.setClipPath(shape, Qt::IntersectClip);
        if (look.blurRadius > 0)
            DropShadow::paint(painter, shape, fill, look.blurRadius, QPointF());
        else
            painter.fillPath(shape, fill);
        painter.restore();
    }
    if (look.strokeOpacity > 0) {
        QColor stroke = color;
        stroke.setAlphaF(float(look.strokeOpacity));
        QPen pen(stroke, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The stroke path is inset by half a pixel and its radius is reduced by the same amount,
        // so the 1-pixel line lies inside the rect and follows the fill's curve.
        painter.drawPath(ContinuousRoundedRect::path(rect.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5));
    }
    painter.restore();
}
