/*
 * Paints the brand mark on a rounded, faintly outlined tile, both as a static routine for any
 * painter and as a mouse-transparent widget that calls it with its two stored colours. The tile
 * and the mark take every size from geometry(), so one drawing serves any side.
 */
#include "UI/Common/BrandCaptureAppIcon.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/BrandCaptureIcon.h"

#include <QPainter>

#include <algorithm>

BrandCaptureAppIcon::BrandCaptureAppIcon(QColor backgroundColor, QColor foregroundColor, QWidget* parent)
    : QWidget(parent), m_backgroundColor(backgroundColor), m_foregroundColor(foregroundColor)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

BrandCaptureAppIcon::Geometry BrandCaptureAppIcon::geometry(qreal side)
{
    return Geometry{0.24 * side, std::max(0.008 * side, 1.0), std::max(0.04 * side, 2.1), 0.12 * side};
}

void BrandCaptureAppIcon::paint(QPainter& painter, const QRectF& bounds, const QColor& backgroundColor,
                                const QColor& foregroundColor)
{
    const qreal side = std::min(bounds.width(), bounds.height());
    if (side <= 0)
        return;
    const QRectF square(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side);
    const Geometry shape = geometry(side);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath tile = ContinuousRoundedRect::path(square, shape.cornerRadius);
    painter.fillPath(tile, backgroundColor);
    QColor outline = foregroundColor;
    // The outline is the foreground at 8 % of its own opacity.
    outline.setAlphaF(outline.alphaF() * 0.08);
    painter.strokePath(tile, QPen(outline, shape.outlineWidth));
    // Restored before the mark, so BrandCaptureIcon::paint starts from the caller's painter state.
    painter.restore();

    const QRectF markArea =
        square.adjusted(shape.markPadding, shape.markPadding, -shape.markPadding, -shape.markPadding);
    BrandCaptureIcon::paint(painter, markArea, foregroundColor, shape.markLineWidth);
}

void BrandCaptureAppIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_backgroundColor, m_foregroundColor);
}
