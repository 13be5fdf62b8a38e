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
};

std::optional<State> query();

} // namespace GlobalPointer
