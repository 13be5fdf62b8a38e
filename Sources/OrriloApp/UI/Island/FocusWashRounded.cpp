/*
 * Picks the wash's fill, blur and stroke from the hover and press flags. It paints the wash as a
 * blurred tint clipped to a continuous rounded rectangle, edged with a one-point line.
 */
#include "UI/Island/FocusWashRounded.h"

#include "UI/Common/ContinuousRoundedRect.h"
#include "UI/Common/DropShadow.h"

#include <QPainter>

namespace {

QColor atOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

FocusWashRounded::Look FocusWashRounded::look() const
{
    // Pressed takes precedence over hovered. Both use a 6-point blur and a 0.22 stroke; only the
    // fill differs, 0.10 against 0.06.
    if (isPressed)
        return {0.10, 6, 0.22};
    if (isHovered)
        return {0.06, 6, 0.22};
    return {0, 0, 0};
}

void FocusWashRounded::paint(QPainter& painter, const QRectF& rect) const
{
    const Look wash = look();
    // At rest both opacities are 0, so the method returns before it builds a path, clips or saves
    // the painter.
    if (wash.fillOpacity <= 0 && wash.strokeOpacity <= 0)
        return;
    const QPainterPath shape = ContinuousRoundedRect::path(rect, cornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(shape);
    // Blurred inside its own shape, the tint is densest in the middle and fades towards the edge.
    DropShadow::paint(painter, shape, atOpacity(color, wash.fillOpacity), wash.blurRadius, QPointF());
    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(atOpacity(color, wash.strokeOpacity), 1));
    // The outline is inset by half a point and its radius shrinks to match, so the 1-point pen
    // lies wholly inside rect and follows the same curve.
    painter.drawPath(ContinuousRoundedRect::path(rect.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5));
    painter.restore();
}
