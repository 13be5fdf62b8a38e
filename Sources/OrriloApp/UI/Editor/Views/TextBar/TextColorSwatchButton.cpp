/*
 * Paints a palette swatch: a disc of its colour inside a ring. setRinged chooses the ring's pen
 * and repaints only when the state changes.
 */
#include "UI/Editor/Views/TextBar/TextColorSwatchButton.h"

#include "UI/Common/FocusRing.h"

#include <QPainter>

TextColorSwatchButton::TextColorSwatchButton(const QColor& color, QWidget* parent)
    : QAbstractButton(parent), m_color(color)
{
    setFixedSize(frameSide, frameSide);
    FocusRing::attach(this, FocusRing::Shape::ellipse, 0, FocusRing::Tone::apartFromSelection);
}

void TextColorSwatchButton::setRinged(bool ringed)
{
    if (m_isRinged == ringed)
        return;
    m_isRinged = ringed;
    update();
}

void TextColorSwatchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(centre, discDiameter / 2.0, discDiameter / 2.0);
    QPen ring;
    if (m_isRinged) {
        // A ringed swatch gets a 2.5-point ring in the palette's highlight colour; any other gets
        // a 1-point ring of faint white.
        ring = QPen(palette().color(QPalette::Highlight), 2.5);
    } else {
        ring = QPen(QColor(255, 255, 255, 38), 1);
    }
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    // The ring is inset by half the pen width so the stroke stays inside the frame. The radius is
    // 17 - 1.25 = 15.75 when ringed and 16.5 otherwise, leaving a gap around the disc's radius of
    // 13.
    const double radius = frameSide / 2.0 - ring.widthF() / 2;
    painter.drawEllipse(centre, radius, radius);
}
