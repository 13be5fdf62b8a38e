/*
 * Filters every event the application delivers while the monitor lives, reacting only to key
 * presses and releases that reach a window. Modifier keys produce flagsChanged with the state
 * corrected for that key; other keys produce keyDown on press only; no event is ever consumed.
 */
#include "UI/Onboarding/OnboardingKeyboardMonitor.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

namespace {

Qt::KeyboardModifier modifierOf(int key)
{
    switch (key) {
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Meta:
        return Qt::MetaModifier;
    default:
        return Qt::NoModifier;
    }
}

} // namespace

OnboardingKeyboardMonitor::OnboardingKeyboardMonitor(QObject* parent) : QObject(parent)
{
    // Without an application object nothing is installed, so the monitor stays silent.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

OnboardingKeyboardMonitor::~OnboardingKeyboardMonitor()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

Qt::KeyboardModifiers OnboardingKeyboardMonitor::modifiersAfter(int key, bool isPress, Qt::KeyboardModifiers reported)
{
    const Qt::KeyboardModifier modifier = modifierOf(key);
    if (modifier == Qt::NoModifier)
        return reported;
    // Pressing Shift with no reported modifiers gives Shift; releasing it while Shift is reported
    // gives none.
    return isPress ? (reported | modifier) : (reported & ~Qt::KeyboardModifiers(modifier));
}

bool OnboardingKeyboardMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // A key event reaches the window first and then each widget up the chain: take it once, at
    // the window.
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !qobject_cast<QWindow*>(watched))
        return false;
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const bool isPress = event->type() == QEvent::KeyPress;
    if (modifierOf(keyEvent->key()) != Qt::NoModifier) {
        // Holding a modifier repeats its press; only the first press and the release report a
        // change.
        if (!keyEvent->isAutoRepeat())
            emit flagsChanged(modifiersAfter(keyEvent->key(), isPress, keyEvent->modifiers()));
    } else if (isPress) {
        emit keyDown(keyEvent->key(), keyEvent->modifiers());
    }
    return false;
}
