/*
 * Keeps the hover flag that subclasses paint from: it is set on enter and cleared on leave and on
 * hide. Each button also gets a rounded focus ring with the plate's corner radius.
 */
#include "UI/Editor/Views/Toolbar/ToolbarHoverButton.h"

#include "UI/Common/FocusRing.h"

ToolbarHoverButton::ToolbarHoverButton(QWidget* parent) : QAbstractButton(parent)
{
    FocusRing::attach(this, FocusRing::Shape::roundedRect, plateCornerRadius);
    setAttribute(Qt::WA_Hover);
}

void ToolbarHoverButton::setHovering(bool hovering)
{
    if (m_isHovering == hovering)
        return;
    m_isHovering = hovering;
    update();
}

void ToolbarHoverButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    setHovering(true);
}

void ToolbarHoverButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    setHovering(false);
}

void ToolbarHoverButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    // The flag is cleared on hide so a button shown again does not start out drawn as hovered.
    setHovering(false);
}
