#include "Editor/State/EditorSystemInput.h"

#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>

namespace {

// 2001-01-01 00:00 UTC in seconds since 1970-01-01.
constexpr qint64 referenceDateSinceEpoch = 978307200;

} // namespace

// As of the latest input event, which keys and pointer events keep current, without asking the window
// system at every pointer movement.
Qt::KeyboardModifiers EditorSystemInput::currentModifierFlags() { return QGuiApplication::keyboardModifiers(); }

QPointF EditorSystemInput::currentMouseLocation() { return QCursor::pos(); }

bool EditorSystemInput::currentLeftMouseButtonPressed()
{
    return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}

double EditorSystemInput::currentTime()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - double(referenceDateSinceEpoch);
}
