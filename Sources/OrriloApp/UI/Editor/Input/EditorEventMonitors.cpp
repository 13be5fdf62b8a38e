#include "UI/Editor/Input/EditorEventMonitors.h"

#include "Editor/Commands/EditorKeyboardShortcuts.h"
#include "Editor/Interaction/AnnotationMoveResize.h"
#include "Editor/Interaction/CanvasZoom.h"
#include "Editor/Interaction/TextMoveSessionHandler.h"
#include "Editor/State/EditorState.h"
#include "UI/Common/SpokenNotice.h"
#include "UI/Editor/Input/ApplicationEventMonitor.h"
#include "UI/Editor/Input/EditorInputEvents.h"
#include "UI/Editor/Input/EditorKeyOutcome.h"
#include "UI/Editor/Input/EditorWindowLookup.h"
#include "UI/Editor/Views/EditorRootView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

void EditorEventMonitors::installKeyboardMonitorIfNeeded()
{
    if (m_state.keyboardMonitor())
        return;
    m_state.setKeyboardMonitor(
        new ApplicationEventMonitor({QEvent::KeyPress}, [state = &m_state](QObject* receiver, QEvent* event) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (EditorInputEvents::pressesFocusedButton(receiver, *key))
                return false;
            const EditorKeyOutcome before = EditorKeyOutcome::of(*state);
            if (!state->keyboardShortcuts().handleKeyboardShortcut(EditorInputEvents::keyEvent(receiver, *key)))
                return false;
            // The key changed what the window shows only as a picture: a screen reader hears what.
            const QString said = EditorKeyOutcome::said(before, EditorKeyOutcome::of(*state));
            QWidget* window = EditorWindowLookup::topLevelWidget(receiver);
            if (auto* root = window ? window->findChild<EditorRootView*>() : nullptr; root && !said.isEmpty())
                root->notice()->say(said);
            return true;
        }));
}

void EditorEventMonitors::installTrackpadPanMonitorIfNeeded()
{
    if (m_state.trackpadPanMonitor())
        return;
    m_state.setTrackpadPanMonitor(
        new ApplicationEventMonitor({QEvent::Wheel}, [state = &m_state](QObject* receiver, QEvent* event) {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            if (!EditorInputEvents::isFirstWheelSighting(receiver, *wheel))
                return false;
            return state->zoom().handleTrackpadPan(EditorInputEvents::scrollEvent(receiver, *wheel));
        }));
}

void EditorEventMonitors::installMouseUpMonitorsIfNeeded()
{
    // The handlers act on absolute pointer positions and end things at most once, so an event
    // offered to several receivers is handled harmlessly at each.
    if (!m_state.localMouseDraggedMonitor()) {
        m_state.setLocalMouseDraggedMonitor(
            new ApplicationEventMonitor({QEvent::MouseMove}, [state = &m_state](QObject* receiver, QEvent* event) {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (!mouse->buttons().testFlag(Qt::LeftButton))
                    return false;
                // The event's own position is where the pointer is as the event is handled.
                const PointerDragEvent drag = EditorInputEvents::dragEvent(receiver, *mouse);
                if (!state->textMoveSession() || !state->textMove().applyTextMoveSession(drag.screenLocation))
                    state->moveResize().handleFallbackActiveAnnotationDrag(drag);
                return false;
            }));
    }
    if (!m_state.localMouseUpMonitor()) {
        m_state.setLocalMouseUpMonitor(new ApplicationEventMonitor(
            {QEvent::MouseButtonRelease}, [state = &m_state](QObject* receiver, QEvent* event) {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() != Qt::LeftButton)
                    return false;
                // This filter sees the release before the canvas does: while the canvas's drag is
                // still running, its own end finishes the move or resize (and keeps the selection).
                if (state->isCanvasDragGestureActive())
                    return false;
                if (state->moveResize().isEventForHostEditorWindow(EditorInputEvents::eventWindow(receiver))) {
                    state->textMove().endTextMoveSession(QStringLiteral("mouseUpLocal"));
                    state->moveResize().forceEndStaleAnnotationInteractionIfNeeded(QStringLiteral("local mouse up"));
                }
                return false;
            }));
    }
}
