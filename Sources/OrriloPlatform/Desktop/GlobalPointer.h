#pragma once

#include <QPoint>
#include <optional>

// The pointer as the whole desktop sees it: its position and whether a button is held, also over
// other applications' windows and the desktop itself. None where the platform cannot say.
namespace GlobalPointer {

struct State
{
    QPoint position;
    bool buttonDown = false;
    // The top-level window the pointer is in, by stacking order: a window manager's frame, or a
    // window of its own where there is no frame. None over the bare root, and without X11.
    quint32 topLevel = 0;
};

std::optional<State> query();

} // namespace GlobalPointer
