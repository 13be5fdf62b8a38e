#pragma once

#include <QPointF>
#include <functional>
#include <optional>

// The preview card's pointer bookkeeping: hover, the press that may become a drag-out, and the
// cursors the card pushes. The card never has more than one cursor of its own on the cursor
// stack: an arrow while hovered, replaced by the press cursor (an arrow too) while pressed.
class MainPreviewGesture
{
public:
    struct Actions
    {
        std::function<void()> pushCursor;
        std::function<void()> popCursor;
        std::function<void(bool holding)> onHoldStateChanged;
        // Asked to start a drag-out of the shown item; none when there is no item.
        std::function<std::optional<bool>()> startItemDrag;
    };

    explicit MainPreviewGesture(Actions actions) : m_actions(std::move(actions)) {}

    void hoverChanged(bool hovering);
    // The press moved by `translation` from where it began (the first report comes at the press).
    void dragChanged(QPointF translation);
    void dragEnded();
    // The island's drag-out started or ended.
    void draggingOutChanged(bool draggingOut);
    void disappeared();

    bool isHovering() const { return m_isHovering; }
    bool isHolding() const { return m_isHolding; }
    bool hasStartedDrag() const { return m_hasStartedDrag; }
    bool hasHoverCursor() const { return m_hasHoverCursor; }
    bool hasGrabCursor() const { return m_hasGrabCursor; }

private:
    void updateHoverCursor(bool hovering);
    void pushGrabCursor();
    void popGrabCursor(bool restoreHoverCursor);
    void endHold();

    Actions m_actions;
    bool m_isHovering = false;
    bool m_isHolding = false;
    bool m_hasStartedDrag = false;
    bool m_hasHoverCursor = false;
    bool m_hasGrabCursor = false;
};
