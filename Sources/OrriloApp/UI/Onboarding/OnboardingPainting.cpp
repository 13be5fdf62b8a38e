/*
 * Rounded-rectangle drawing helpers built on one continuous-corner path: the fill, dashed, capsule
 * and gradient variants all take their outline from shape, and the ones that set a pen save and
 * restore the painter, so callers keep their own pen and brush.
 */
#include "UI/Onboarding/OnboardingPainting.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/DropShadow.h"
#include "UI/Onboarding/OnboardingTheme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace OnboardingPainting {

QPainterPath shape(const QRectF& rect, qreal cornerRadius) { return ContinuousRoundedRect::path(rect, cornerRadius); }

void shadow(QPainter& painter, const QRectF& rect, qreal cornerRadius, const QColor& color, qreal radius,
            QPointF offset)
{
    // A transparent colour or empty rectangle draws nothing and skips the blur.
    if (color.alpha() == 0 || rect.isEmpty())
        return;
    DropShadow::paint(painter, shape(rect, cornerRadius), color, radius, offset);
}

void fillAndStroke(QPainter& painter, const QRectF& rect, qreal cornerRadius, const QBrush& fill, const QColor& stroke)
{
    painter.fillPath(shape(rect, cornerRadius), fill);
    if (!stroke.isValid() || stroke.alpha() == 0)
        return;
    // Half a pixel in, so that the 1-point line covers whole pixels.
    const QRectF line = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    // The corner shrinks by the same half point so the line follows the fill's curve; it stays at
    // least 0 for tiny radii.
    const qreal radius = std::max<qreal>(0, cornerRadius - 0.5);
    painter.save();
    painter.setPen(QPen(stroke, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape(line, radius));
    painter.restore();
}

void dashedOutline(QPainter& painter, const QRectF& rect, qreal cornerRadius, const QColor& color, qreal lineWidth,
                   qreal dash, qreal gap)
{
    if (color.alpha() == 0)
        return;
    QPen pen(color, lineWidth);
    // Qt measures dashes in line widths.
    pen.setDashPattern({dash / lineWidth, gap / lineWidth});
    pen.setCapStyle(Qt::FlatCap);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape(rect, cornerRadius));
    painter.restore();
}

void capsule(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& stroke)
{
    // A radius of half the height turns the ends into semicircles: a 20-high rectangle gets radius
    // 10.
    const qreal radius = rect.height() / 2;
    fillAndStroke(painter, rect, radius, fill, stroke);
}

void illustrationBase(QPainter& painter, const QRectF& rect, qreal cornerRadius)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, QColor(250, 250, 250));
    gradient.setColorAt(1, QColor(244, 244, 244));
    fillAndStroke(painter, rect, cornerRadius, gradient, OnboardingTheme::border());
}

} // namespace OnboardingPainting
