/*
 * Paints the colour button and keeps its accessible description in step with its colour. setColor
 * is the only way to change m_color after construction, and it renames and repaints only when the
 * colour differs.
 */
#include "UI/Editor/Views/TextBar/TextColorButton.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/AccessibleText.h"
#include "UI/Common/FocusRing.h"
#include "UI/Common/SymbolImage.h"
#include "UI/Editor/Views/ColorName.h"

#include <QPainter>

TextColorButton::TextColorButton(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("textColor"));
    setFixedSize(fixedSize);
    FocusRing::attach(this, FocusRing::Shape::roundedRect, 7);
    // A screen reader hears the colour it shows.
    AccessibleText::setDescription(this, ColorName::of(m_color));
}

void TextColorButton::setColor(const QColor& color)
{
    if (m_color == color)
        return;
    m_color = color;
    AccessibleText::setDescription(this, ColorName::of(m_color));
    update();
}

void TextColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An alpha of 13 out of 255 is about 5% white, the same faintness as a toggle that is off.
    painter.fillPath(ContinuousRoundedRect::path(QRectF(rect()), 7), QColor(255, 255, 255, 13));
    // The disc and the chevron, side by side with 4 points between them, centred.
    constexpr double chevron = 10;
    // For the 56 by 28 button, (56 - (18 + 4 + 10)) / 2 = 12. The disc spans 12 to 30 across and 5
    // to 23 down, and the chevron starts at 34.
    const double left = (width() - (discDiameter + 4 + chevron)) / 2.0;
    const QRectF disc(left, (height() - discDiameter) / 2.0, discDiameter, discDiameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(disc);
    painter.setPen(QPen(QColor(255, 255, 255, 56), 1));
    painter.setBrush(Qt::NoBrush);
    // The ring is inset half a point so the 1-point stroke lies inside the disc's edge.
    painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
    QColor glyph(Qt::white);
    glyph.setAlphaF(0.85f);
    SymbolImage::paint(painter, QStringLiteral("chevron.down"),
                       QRectF(disc.right() + 4, (height() - chevron) / 2.0, chevron, chevron), glyph,
                       SymbolImage::Weight::semibold);
}
