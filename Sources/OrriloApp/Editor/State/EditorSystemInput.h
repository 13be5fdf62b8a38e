#pragma once

#include <QPointF>
#include <QtGlobal>
#include <functional>
#include <optional>

// The platform's live readings that the editor's pointer and key handling consult at the moment
// they run, not from an event: the modifier keys held, the pointer on the screen, the left mouse
// button, the time and the active editor window. Tests put plain values in their place. The
// active editor window is known to the windows alone: whoever makes the services hands it in.
struct EditorSystemInput
{
    // Command is Qt::ControlModifier, Control Qt::MetaModifier, Option Qt::AltModifier.
    std::function<Qt::KeyboardModifiers()> modifierFlags = currentModifierFlags;
    // The pointer in screen points (Qt's screen coordinates: origin top-left, y down).
    std::function<QPointF()> mouseLocation = currentMouseLocation;
    std::function<bool()> isLeftMouseButtonPressed = currentLeftMouseButtonPressed;
    // Seconds since 2001-01-01 00:00 UTC.
    std::function<double()> now = currentTime;
    // The number of the application's active window when it is an editor window; none when no
    // window is active or the active window is not an editor's.
    std::function<std::optional<qint64>()> keyWindowNumber = noKeyWindow;

    static Qt::KeyboardModifiers currentModifierFlags();
    static QPointF currentMouseLocation();
    static bool currentLeftMouseButtonPressed();
    static double currentTime();
    static std::optional<qint64> noKeyWindow() { return std::nullopt; }
};
