#pragma once

#include "Editor/Commands/EditorKeyEvent.h"
#include "Editor/Interaction/EditorEventWindow.h"
#include "Editor/Interaction/PointerDragEvent.h"
#include "Editor/Interaction/ScrollWheelEvent.h"

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QObject;
class QWheelEvent;

// Turns the Qt events the editor's monitors see into the values its operations take.
namespace EditorInputEvents {

// The window of an event delivered to `receiver`: none when the receiver is neither a widget nor a
// window.
EditorEventWindow eventWindow(QObject* receiver);
EditorKeyEvent keyEvent(QObject* receiver, const QKeyEvent& event);
ScrollWheelEvent scrollEvent(QObject* receiver, const QWheelEvent& event);
PointerDragEvent dragEvent(QObject* receiver, const QMouseEvent& event);

// Space or Return while the keyboard is on a button of the event's window: the button takes it
// before the editor's shortcuts do.
bool pressesFocusedButton(QObject* receiver, const QKeyEvent& event);

// The virtual key code of a key: its position, from the native scan code where the window system
// gives one, else from the key it produces.
std::optional<int> keyCode(const QKeyEvent& event);

// A wheel event reaches the application's event filters once at its window and again at every
// widget it is offered to: true at the one sighting that counts.
bool isFirstWheelSighting(QObject* receiver, const QWheelEvent& event);

} // namespace EditorInputEvents
