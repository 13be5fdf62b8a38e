/*
 * Gives every toolbar control the same interaction: enter, leave, mouse and hide events become
 * hover and press state, each change is reported to the row through the callbacks in the inputs,
 * and interactionChanged lets the subclass retarget its look. setInteraction is the one entry for
 * the row's inputs. It sizes the square and updates the tooltip, accessible name and pointer
 * cursor. It drops hover and press when the control turns disabled, and presents or withdraws the
 * row's pill. The row decides which control is active; this class only passes that on to the pill.
 * It presents the pill again on resize and move so the pill follows the control.
 */
#include "UI/Island/Toolbar/ToolbarControl.h"

#include "UI/Common/AccessibleControl.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Island/Controls/PointerCursorModifier.h"
#include "UI/Island/Toolbar/ToolbarHoverPill.h"

#include <QMouseEvent>
#include <QPainter>

ToolbarControl::ToolbarControl(ToolbarControlID controlID, QWidget* parent)
    : ToolbarControlSurface(parent), m_controlID(controlID)
{
    m_pointerCursor = PointerCursorModifier::attach(this);
    // An assistive press skips the pressed look and the row's press report and runs the action
    // directly.
    AccessibleControl::attach(this, QAccessible::Button)->setPress([this] {
        // The action may close the island and this control with it.
        const std::function<void()> action = m_interaction.action;
        if (action)
            action();
    });
}

void ToolbarControl::setInteraction(const SharedInputs& inputs, bool enabled, std::function<void()> action)
{
    setControlSize(inputs.controlSize);
    // The old enabled flag, active flag and pill are kept before the inputs are replaced, because
    // the steps below react to their change.
    const bool wasEnabled = m_interaction.enabled;
    const bool wasActive = m_isActiveControl;
    ToolbarHoverPill* const previousPill = m_interaction.hoverPillNamespace;
    m_interaction = Interaction{inputs, enabled, std::move(action)};
    m_isActiveControl = m_interaction.isActiveControl;
    m_isPressedControl = m_interaction.isPressedControl;

    if (m_interaction.helpText != m_helpText) {
        m_helpText = m_interaction.helpText;
        AppTooltip::attach(this, m_helpText);
    }
    AccessibleControl* accessible = AccessibleControl::of(this);
    // Without a label the help text names the button; the shortcut is passed apart either way.
    accessible->setName(m_interaction.label.isEmpty() ? m_helpText : m_interaction.label, m_interaction.shortcut);
    accessible->setAvailable(m_interaction.enabled);
    m_pointerCursor->setEnabled(m_interaction.enabled);

    // Only the change from enabled to disabled clears state; the reports may send the row back
    // into its refresh, which calls setInteraction again.
    if (wasEnabled && !m_interaction.enabled) {
        // A control that turns unusable lets go of hover and press and tells the row so.
        m_isHovering = false;
        m_isPressed = false;
        if (m_interaction.onHoverChanged)
            m_interaction.onHoverChanged(m_controlID, false);
        if (m_interaction.onPressChanged)
            m_interaction.onPressChanged(m_controlID, false);
        interactionChanged();
    }

    // When the row hands over a different pill, the old one is told to let go; withdraw ignores a
    // control that no longer holds it.
    if (previousPill && previousPill != m_interaction.hoverPillNamespace)
        previousPill->withdraw(this);
    // An active control presents on every update, so changes in pressed state, colour and scale
    // reach the pill; one that just stopped being active withdraws.
    if (m_isActiveControl)
        presentPill();
    else if (wasActive && m_interaction.hoverPillNamespace)
        m_interaction.hoverPillNamespace->withdraw(this);
    update();
}

QPointF ToolbarControl::beginScaledPaint(QPainter& painter, double opacity, double scale) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity);
    // For a 24 by 24 control the centre is (12, 12), and scaling then happens about that point.
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(scale, scale);
    return centre;
}

void ToolbarControl::presentPill()
{
    if (m_isActiveControl && m_interaction.hoverPillNamespace)
        m_interaction.hoverPillNamespace->present(this, m_isPressedControl, m_interaction.interactionColor,
                                                  targetScale());
}

void ToolbarControl::setHovering(bool hovering)
{
    // A disabled control always reports false, so it never claims the row's hover or the pill.
    const bool reported = m_interaction.enabled && hovering;
    m_isHovering = reported;
    if (m_interaction.onHoverChanged)
        m_interaction.onHoverChanged(m_controlID, reported);
    interactionChanged();
}

void ToolbarControl::setPressed(bool pressed)
{
    m_isPressed = pressed;
    if (m_interaction.onPressChanged)
        m_interaction.onPressChanged(m_controlID, pressed);
    interactionChanged();
}

void ToolbarControl::enterEvent(QEnterEvent*)
{
    // The toolkit may report an enter to a control of a window that has just hidden.
    if (isVisible())
        setHovering(true);
}

void ToolbarControl::leaveEvent(QEvent*) { setHovering(false); }

void ToolbarControl::hideEvent(QHideEvent*)
{
    // Hidden with its island under the pointer: the hover and any press are over.
    if (m_isPressed)
        setPressed(false);
    if (m_isHovering)
        setHovering(false);
}

void ToolbarControl::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // The press is accepted even when ignored here, so it never reaches the row, where a press
    // could start a window drag.
    if (event->button() != Qt::LeftButton || !m_interaction.enabled || m_isPressed)
        return;
    setPressed(true);
}

void ToolbarControl::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !m_isPressed)
        return;
    setPressed(false);
    // The action runs only for a release inside the control; a release outside, or after the
    // control turned disabled mid-press, just ends the press.
    if (!m_interaction.enabled || !rect().contains(event->position().toPoint()))
        return;
    // The action may close the island and this control with it.
    const std::function<void()> action = m_interaction.action;
    if (action)
        action();
}

void ToolbarControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double click is one more click.
    mousePressEvent(event);
}

void ToolbarControl::resizeEvent(QResizeEvent* event)
{
    ToolbarControlSurface::resizeEvent(event);
    // The pill is placed from the control's position in the row, so it is presented again whenever
    // that geometry changes.
    presentPill();
}

void ToolbarControl::moveEvent(QMoveEvent* event)
{
    ToolbarControlSurface::moveEvent(event);
    presentPill();
}
