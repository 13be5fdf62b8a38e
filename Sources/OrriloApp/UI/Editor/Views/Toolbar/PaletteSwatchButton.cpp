/*
 * Paints a palette swatch as a filled circle of its colour with a ring on top. The ring is 2
 * pixels of the accent colour while the swatch is ringed, and otherwise 1 pixel of translucent
 * white. setRinged repaints only when the value actually changes.
 */
#include "UI/Editor/Views/Toolbar/PaletteSwatchButton.h"

#include "UI/Common/FocusRing.h"
#include "UI/Editor/Views/EditorViewColors.h"

#include <QPainter>

PaletteSwatchButton::PaletteSwatchButton(const QColor& color, QWidget* parent) : QAbstractButton(parent), m_color(color)
{
    FocusRing::attach(this, FocusRing::Shape::ellipse, 0, FocusRing::Tone::apartFromSelection);
    setFixedSize(diameter, diameter);
}

void PaletteSwatchButton::setRinged(bool ringed)
{
    if (m_isRinged == ringed)
        return;
    m_isRinged = ringed;
    update();
}

void PaletteSwatchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, diameter, diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(circle);
    painter.setBrush(Qt::NoBrush);
    const double ring = m_isRinged ? 2 : 1;
    painter.setPen(QPen(m_isRinged ? EditorViewColors::accent(palette()) : QColor(255, 255, 255, 66), ring));
    // The ring is inset by half its width so the stroke stays inside the 24-pixel circle. For
    // example, a 2-pixel ring is drawn on the circle from 1 to 23.
    painter.drawEllipse(circle.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
}
