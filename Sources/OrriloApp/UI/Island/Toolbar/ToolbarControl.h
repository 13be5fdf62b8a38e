#pragma once

#include "UI/Island/Toolbar/ToolbarControlID.h"
#include "UI/Island/Toolbar/ToolbarControlSurface.h"

#include <QColor>
#include <QKeySequence>
#include <QPointer>
#include <functional>

class PointerCursorModifier;
class QPainter;
class ToolbarHoverPill;

// What the toolbar's controls have in common: hover and press tracked while the control is
// usable and reported to the row, the row's pill drawn behind the active control, the tooltip and
// the pointing hand. A click (press and release inside) runs the control's action, as does a press
// from an assistive technology, to which the control is a button named by its label.
class ToolbarControl : public ToolbarControlSurface
{
    Q_OBJECT

public:
    using Report = std::function<void(ToolbarControlID, bool)>;

    // What the row hands every control on each change, whatever its kind.
    struct SharedInputs
    {
        ToolbarControlID controlID = ToolbarControlID::copy;
        QString helpText;
        // The help text's parts, spoken apart to assistive technologies.
        QString label;
        QKeySequence shortcut;
        double iconSize = 16;
        double controlSize = 24;
        double baseOpacity = 1;
        double hoverScale = 1;
        bool isActiveControl = false;
        bool isPressedControl = false;
        QColor interactionColor;
        ToolbarHoverPill* hoverPillNamespace = nullptr;
        Report onHoverChanged;
        Report onPressChanged;
    };

    ToolbarControlID controlID() const { return m_controlID; }
    bool isHovering() const { return m_isHovering; }
    bool isPressed() const { return m_isPressed; }
    bool isActiveControl() const { return m_isActiveControl; }
    bool isPressedControl() const { return m_isPressedControl; }
    QString helpText() const { return m_helpText; }
    PointerCursorModifier* pointerCursor() const { return m_pointerCursor; }

protected:
    ToolbarControl(ToolbarControlID controlID, QWidget* parent);

    // Takes the row's inputs; a click runs `action` while the control is enabled.
    void setInteraction(const SharedInputs& inputs, bool enabled, std::function<void()> action);
    // Readies `painter` to draw the control at `opacity`, scaled by `scale` about its centre; returns
    // the centre, which stays the origin of the control's own coordinates.
    QPointF beginScaledPaint(QPainter& painter, double opacity, double scale) const;

    // The scale the control is drawn at now, which the pill behind it takes too.
    virtual double targetScale() const = 0;
    // The look follows hover and press; called after each change of either.
    virtual void interactionChanged() = 0;

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    struct Interaction : SharedInputs
    {
        bool enabled = true;
        std::function<void()> action;
    };

    void setHovering(bool hovering);
    void setPressed(bool pressed);
    void presentPill();

    ToolbarControlID m_controlID;
    Interaction m_interaction;
    bool m_isHovering = false;
    bool m_isPressed = false;
    bool m_isActiveControl = false;
    bool m_isPressedControl = false;
    QString m_helpText;
    PointerCursorModifier* m_pointerCursor = nullptr;
};
