/*
 * Tracks hover and press on the preview card and keeps at most one cursor of the card's own pushed
 * through the Actions callbacks. That cursor is a hover cursor while hovered, replaced by a grab
 * cursor while a press is held. The first dragChanged report starts the hold, and startItemDrag is
 * asked once movement passes dragThreshold. dragEnded, or a drag-out ending during a hold, ends
 * the hold and restores the hover cursor if the pointer is still on the card. The two cursor flags
 * record what is pushed, so every push is matched by exactly one pop.
 */
#include "UI/Island/Preview/MainPreviewGesture.h"

#include "UI/Island/Preview/MainPreviewLook.h"

#include <cmath>

void MainPreviewGesture::hoverChanged(bool hovering)
{
    m_isHovering = hovering;
    updateHoverCursor(hovering);
}

void MainPreviewGesture::updateHoverCursor(bool hovering)
{
    if (hovering) {
        // With the grab cursor up, hovering pushes nothing more, so the card never holds two stack
        // entries.
        if (m_hasHoverCursor || m_hasGrabCursor)
            return;
        m_actions.pushCursor();
        m_hasHoverCursor = true;
        return;
    }
    // A pushed press cursor stays until the press ends.
    if (m_hasHoverCursor) {
        m_actions.popCursor();
        m_hasHoverCursor = false;
    }
}

void MainPreviewGesture::pushGrabCursor()
{
    if (m_hasGrabCursor)
        return;
    // The hover cursor is popped before the grab cursor is pushed, keeping a single entry.
    if (m_hasHoverCursor) {
        m_actions.popCursor();
        m_hasHoverCursor = false;
    }
    m_actions.pushCursor();
    m_hasGrabCursor = true;
}

void MainPreviewGesture::popGrabCursor(bool restoreHoverCursor)
{
    if (!m_hasGrabCursor)
        return;
    m_actions.popCursor();
    m_hasGrabCursor = false;
    if (restoreHoverCursor)
        updateHoverCursor(true);
}

void MainPreviewGesture::dragChanged(QPointF translation)
{
    if (!m_isHolding) {
        m_isHolding = true;
        pushGrabCursor();
        m_actions.onHoldStateChanged(true);
    }
    // Translation (2, 2) is about 2.83 points, under the threshold of 3, so nothing is asked; (3,
    // 1) is about 3.16 and asks. Once a start is accepted, the rest of the press asks no more.
    if (std::hypot(translation.x(), translation.y()) > MainPreviewLook::dragThreshold && !m_hasStartedDrag) {
        // A refused start lets the next movement ask again.
        if (const std::optional<bool> started = m_actions.startItemDrag())
            m_hasStartedDrag = *started;
    }
}

void MainPreviewGesture::dragEnded()
{
    m_isHolding = false;
    m_hasStartedDrag = false;
    m_actions.onHoldStateChanged(false);
    popGrabCursor(m_isHovering);
}

void MainPreviewGesture::draggingOutChanged(bool draggingOut)
{
    if (draggingOut)
        return;
    // Clearing the flag lets a later movement ask again; a press still held ends here, as
    // dragEnded would.
    m_hasStartedDrag = false;
    if (m_isHolding)
        endHold();
}

void MainPreviewGesture::endHold()
{
    m_isHolding = false;
    m_actions.onHoldStateChanged(false);
    popGrabCursor(m_isHovering);
}

void MainPreviewGesture::disappeared()
{
    // A hidden card is neither hovered nor pressed when it shows again.
    m_isHovering = false;
    m_isHolding = false;
    m_hasStartedDrag = false;
    m_actions.onHoldStateChanged(false);
    // Pops directly rather than through popGrabCursor, so the hover cursor is not pushed back.
    if (m_hasGrabCursor) {
        m_actions.popCursor();
        m_hasGrabCursor = false;
    }
    if (m_hasHoverCursor) {
        m_actions.popCursor();
        m_hasHoverCursor = false;
    }
}
