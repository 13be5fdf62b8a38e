/*
 * Draws the brand mark, corner brackets stroked around the Command-key glyph drawn as text, into
 * the centred square of any bounds. The widget only forwards its stored colour and line width to
 * the static paint.
 */
#include "UI/Common/BrandCaptureIcon.h"

#include "UI/Common/BrandCaptureCornersShape.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>

BrandCaptureIcon::BrandCaptureIcon(QColor lineColor, qreal lineWidth, QWidget* parent)
    : QWidget(parent), m_lineColor(lineColor), m_lineWidth(lineWidth)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BrandCaptureIcon::paint(QPainter& painter, const QRectF& bounds, const QColor& lineColor, qreal lineWidth)
{
    const qreal side = std::min(bounds.width(), bounds.height());
    if (side <= 0)
        return;
    const QRectF square(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Round caps and joins give the brackets' free ends and corners a rounded finish.
    QPen pen(lineColor, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(BrandCaptureCornersShape::path(square));

    QFont font = painter.font();
    // The glyph's font is 0.42 of the side, at least one pixel; a side of 40 gives 16.8, rounded
    // to 17.
    font.setPixelSize(std::max(1, qRound(glyphPixelSize(side))));
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setPen(lineColor);
    // The glyph's box is moved down by 0.6 % of the side, 0.24 at side 40.
    painter.drawText(square.translated(0, 0.006 * side), Qt::AlignCenter, commandGlyph());
    painter.restore();
}

void BrandCaptureIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_lineColor, m_lineWidth);
}
