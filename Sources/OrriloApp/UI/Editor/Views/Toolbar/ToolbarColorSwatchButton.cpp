/*
 * Paints the toolbar's colour chip: a rounded plate tinted by selection and hover, a circle of the
 * current colour with a thin ring, and a chevron to its right. Setting a colour also updates the
 * accessible description, and each setter repaints only on a real change. A disabled chip is
 * dimmed through the painter's opacity, so the plate, the circle and the chevron all fade
 * together.
 */
#include "UI/Editor/Views/Toolbar/ToolbarColorSwatchButton.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/AccessibleText.h"
#include "UI/Common/SymbolImage.h"
#include "UI/Editor/Views/ColorName.h"
#include "UI/Editor/Views/EditorViewColors.h"

#include <QPainter>

namespace {

constexpr double cornerRadius = 5;

} // namespace

ToolbarColorSwatchButton::ToolbarColorSwatchButton(QWidget* parent) : ToolbarHoverButton(parent)
{
    // The size comes from sizeHint: 2 × 6 + 16 + 4 + 8 = 40 wide and 28 high.
    setFixedSize(sizeHint());
    // A screen reader hears the colour it shows.
    AccessibleText::setDescription(this, ColorName::of(m_color));
}

QSize ToolbarColorSwatchButton::sizeHint() const
{
    return QSize(2 * horizontalPadding + swatchDiameter + spacing + chevronSide, height);
}

void ToolbarColorSwatchButton::setColor(const QColor& color)
{
    if (m_color == color)
        return;
    m_color = color;
    AccessibleText::setDescription(this, ColorName::of(m_color));
    update();
}

void ToolbarColorSwatchButton::setSelected(bool selected)
{
    if (m_isSelected == selected)
        return;
    m_isSelected = selected;
    update();
}

// Selection wins over hover, so an open popover keeps the stronger 0.08 tint even while the
// pointer is over the chip.
QColor ToolbarColorSwatchButton::backgroundColor(const QPalette& palette, bool selected, bool hovering)
{
    if (selected)
        return EditorViewColors::primary(palette, 0.08);
    if (hovering)
        return EditorViewColors::primary(palette, 0.05);
    return Qt::transparent;
}

void ToolbarColorSwatchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    painter.fillPath(ContinuousRoundedRect::path(QRectF(rect()), cornerRadius),
                     backgroundColor(palette(), m_isSelected, isHovering()));

    const double centreY = height / 2.0;
    const QRectF swatch(horizontalPadding, centreY - swatchDiameter / 2.0, swatchDiameter, swatchDiameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(swatch);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(EditorViewColors::primary(palette(), 0.24), 1));
    // The ring is inset by half its 1-pixel pen so it lies on the circle's edge without spilling
    // outside it.
    painter.drawEllipse(swatch.adjusted(0.5, 0.5, -0.5, -0.5));

    // The chevron starts 4 points past the circle (x = 6 + 16 + 4 = 26) and ends at 34, leaving
    // the 6-point padding to the 40-point edge.
    const QRectF chevron(swatch.right() + spacing, centreY - chevronSide / 2.0, chevronSide, chevronSide);
    SymbolImage::paint(painter, QStringLiteral("chevron.down"), chevron, EditorViewColors::primary(palette(), 0.72),
                       SymbolImage::Weight::bold);
}
