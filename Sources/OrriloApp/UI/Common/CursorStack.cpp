/*
 * Wraps Qt's override cursor with a count of pushes, so a pop with nothing pushed does nothing.
 */
#include "UI/Common/CursorStack.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

int pushed = 0;

} // namespace

namespace CursorStack {

void push(Qt::CursorShape shape)
{
    QGuiApplication::setOverrideCursor(QCursor(shape));
    ++pushed;
}

void pop()
{
    if (pushed == 0)
        return;
    QGuiApplication::restoreOverrideCursor();
    --pushed;
}

int depth() { return pushed; }

} // namespace CursorStack
