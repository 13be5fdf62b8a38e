/*
 * Simulates Tab and Shift+Tab in a window and reads where QApplication's focus lands after each
 * press. tabStops() and invisibleTabStops() both start from the current focus widget and end on
 * the first press that leaves the window, leaves no focus, revisits a widget or comes back to the
 * start. At each stop, invisibleTabStops() grabs the window with and without focus and compares
 * the two images.
 */
#include "KeyboardFocus.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

namespace KeyboardFocus {

void pressTab(QWidget* window, bool backwards)
{
    QWidget* focus = QApplication::focusWidget();
    // With no focus inside this window, the key goes to the window itself, so Qt moves focus to
    // the window's first stop.
    QWidget* target = focus && focus->window() == window ? focus : window;
    QTest::keyClick(target, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QApplication::processEvents();
}

QList<QWidget*> tabStops(QWidget* window, bool backwards, int limit)
{
    QWidget* start = QApplication::focusWidget();
    QList<QWidget*> stops;
    for (int press = 0; press < limit; ++press) {
        pressTab(window, backwards);
        QWidget* focus = QApplication::focusWidget();
        // This ends the walk on no focus, on focus in another window, or on a widget seen before,
        // which is how a cycle that skips the start ends.
        if (!focus || focus->window() != window || stops.contains(focus))
            break;
        stops.append(focus);
        // Round again: the keyboard is back where it started.
        if (focus == start)
            break;
    }
    // When the walk gets back to the starting widget, that widget is the last entry.
    return stops;
}

QStringList invisibleTabStops(QWidget* window)
{
    QStringList invisible;
    QWidget* start = QApplication::focusWidget();
    QList<QWidget*> seen;
    for (int press = 0; press < 64; ++press) {
        // Each stop as Tab brings it (a scrolled page scrolls to it), drawn with and without the
        // keyboard on it.
        pressTab(window);
        QWidget* stop = QApplication::focusWidget();
        if (!stop || stop->window() != window || seen.contains(stop))
            break;
        seen.append(stop);
        const QImage focused = window->grab().toImage();
        // Taking focus away and giving it back with a Tab reason puts the keyboard on the stop
        // again, so the next press moves on from it.
        stop->clearFocus();
        QApplication::processEvents();
        const QImage unfocused = window->grab().toImage();
        if (focused == unfocused)
            invisible << describe(stop);
        stop->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        if (stop == start)
            break;
    }
    return invisible;
}

QString describe(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("(none)");
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
}

} // namespace KeyboardFocus
