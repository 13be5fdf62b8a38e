/*
 * Paints the stroke-width button: a rounded plate tinted by selection and hover, and a centred
 * 14-point-wide capsule whose height grows with the line width. The capsule's colour follows the
 * same selection and hover flags. Each setter repaints only on a change, and a disabled button is
 * drawn at half opacity.
 */
#include "UI/Editor/Views/Toolbar/ToolbarThicknessButton.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Editor/Views/EditorViewColors.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr double cornerRadius = 5;

} // namespace

ToolbarThicknessButton::ToolbarThicknessButton(QWidget* parent) : ToolbarHoverButton(parent)
{
    setFixedSize(side, side);
}

void ToolbarThicknessButton::setLineWidth(double width)
{
    if (m_lineWidth == width)
        return;
    m_lineWidth = width;
    update();
}

void ToolbarThicknessButton::setSelected(bool selected)
{
    if (m_isSelected == selected)
        return;
    m_isSelected = selected;
    update();
}

double ToolbarThicknessButton::capsuleHeight(double lineWidth) { return std::clamp(lineWidth * 0.46, 1.4, 7.8); }

QColor ToolbarThicknessButton::backgroundColor(const QPalette& palette, bool selected, bool hovering)
{
    // A selected button uses the same accent plate as the icon buttons, so the open thickness
    // popover reads like a selected tool.
    if (selected)
        return EditorViewColors::accent(palette, 0.24);
    if (hovering)
        return EditorViewColors::primary(palette, 0.08);
    return Qt::transparent;
}

QColor ToolbarThicknessButton::capsuleColor(const QPalette& palette, bool selected, bool hovering)
{
    if (selected)
        return EditorViewColors::accent(palette);
    return EditorViewColors::primary(palette, hovering ? 0.86 : 0.74);
}

void ToolbarThicknessButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    const QRectF frame = QRectF(rect());
    painter.fillPath(ContinuousRoundedRect::path(frame, cornerRadius),
                     backgroundColor(palette(), m_isSelected, isHovering()));
    const double h = capsuleHeight(m_lineWidth);
    const QRectF capsule(frame.center().x() - capsuleWidth / 2, frame.center().y() - h / 2, capsuleWidth, h);
    painter.setPen(Qt::NoPen);
    painter.setBrush(capsuleColor(palette(), m_isSelected, isHovering()));
    // A corner radius of half the height rounds the short ends fully, giving a capsule at every
    // height.
    painter.drawRoundedRect(capsule, h / 2, h / 2);
}
