/*
 * Moves keyboard focus along a row of widgets with the Left and Right arrows, through one event
 * filter installed on each widget and parented to the first.
 */
#include "UI/Common/ArrowKeyRow.h"

#include <QKeyEvent>
#include <QWidget>

ArrowKeyRow* ArrowKeyRow::attach(const QList<QWidget*>& controls)
{
    // An empty list makes no row and returns null.
    if (controls.isEmpty())
        return nullptr;
    return new ArrowKeyRow(controls);
}

ArrowKeyRow::ArrowKeyRow(const QList<QWidget*>& controls) : QObject(controls.front())
{
    for (QWidget* control : controls) {
        m_controls.append(control);
        control->installEventFilter(this);
    }
}

bool ArrowKeyRow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Only an unmodified arrow moves focus, a keypad arrow included; with Shift, Ctrl or Alt held
    // the key goes on to the control.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    int step = 0;
    if (key->key() == Qt::Key_Left)
        step = -1;
    else if (key->key() == Qt::Key_Right)
        step = 1;
    else
        return false;
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_controls.size(); ++i)
        if (m_controls[i] == watched)
            index = i;
    if (index < 0)
        return false;
    // The nearest control that can take the keyboard in that direction; none at the row's end.
    for (qsizetype next = index + step; next >= 0 && next < m_controls.size(); next += step) {
        // Controls are held as QPointer, so a destroyed one reads as null and is skipped, as are
        // hidden or disabled ones.
        QWidget* control = m_controls[next];
        if (control && control->isVisible() && control->isEnabled()) {
            // The focus reason is that of Tab or Backtab, so the control reacts as to keyboard
            // navigation.
            control->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            break;
        }
    }
    // The arrow is consumed even at an end with nowhere to go, so the control never handles it
    // itself.
    return true;
}
