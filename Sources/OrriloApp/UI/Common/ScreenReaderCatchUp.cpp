/*
 * Registers a single observer for Qt accessibility. When accessibility becomes active, on the next
 * turn of the event loop it sends an activation of the active window and a focus event for that
 * window's focus widget.
 */
#include "UI/Common/ScreenReaderCatchUp.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

void ScreenReaderCatchUp::install()
{
    static ScreenReaderCatchUp observer;
    // The static initializer runs once, so calling install again never registers the observer
    // twice.
    static const bool installed = [] {
        QAccessible::installActivationObserver(&observer);
        return true;
    }();
    Q_UNUSED(installed);
}

void ScreenReaderCatchUp::accessibilityActiveChanged(bool active)
{
    if (!active)
        return;
    // After the bridge has learnt which events its listeners want.
    QTimer::singleShot(0, qApp, [] {
        QWidget* window = QApplication::activeWindow();
        // By the time the queued call runs, there may be no active window, or accessibility may be
        // off again; then nothing is sent.
        if (!window || !QAccessible::isActive())
            return;
        QAccessible::State activated;
        activated.active = true;
        QAccessibleStateChangeEvent windowEvent(window, activated);
        QAccessible::updateAccessibility(&windowEvent);
        // Focus is sent only when the focus widget belongs to the window just announced.
        if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == window) {
            QAccessibleEvent focusEvent(focus, QAccessible::Focus);
            QAccessible::updateAccessibility(&focusEvent);
        }
    });
}
