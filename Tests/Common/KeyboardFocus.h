#pragma once

#include <QList>
#include <QStringList>

class QWidget;

// Walking a window with the keyboard alone, as a user without a mouse does.
namespace KeyboardFocus {

// Presses Tab (Shift+Tab when `backwards`) where the keyboard is in `window`.
void pressTab(QWidget* window, bool backwards = false);

// The controls Tab reaches in `window`, in order, from the one after the control that has the
// keyboard (the window's first stop when none has it) until the keyboard comes round again; at
// most `limit` presses.
QList<QWidget*> tabStops(QWidget* window, bool backwards = false, int limit = 64);

// The Tab stops of `window` that show no sign of having the keyboard: the window looks the same with
// the keyboard on them as without. Each named by its class and object name.
QStringList invisibleTabStops(QWidget* window);

// The control's name for messages: its class and object name.
QString describe(const QWidget* widget);

} // namespace KeyboardFocus
