#include "UI/Island/PointerCursorModifier.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

PointerCursorModifier* PointerCursorModifier::attach(QWidget* view, bool isEnabled)
{
    auto* modifier = new PointerCursorModifier(view, isEnabled);
    view->installEventFilter(modifier);
    modifier->watchWindowOf(view);
    return modifier;
}

void PointerCursorModifier::watchWindowOf(QWidget* view)
{
    QWidget* window = view->window();
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window != view)
        window->installEventFilter(this);
}

PointerCursorModifier::PointerCursorModifier(QObject* parent, bool isEnabled) : QObject(parent), m_isEnabled(isEnabled)
{
}

PointerCursorModifier::~PointerCursorModifier() { pop(); }

void PointerCursorModifier::setEnabled(bool isEnabled)
{
    m_isEnabled = isEnabled;
    // A control that turns disabled under the pointer gives the cursor back at once.
    if (!isEnabled)
        pop();
}

void PointerCursorModifier::hoverChanged(bool hovering)
{
    if (hovering && m_isEnabled)
        push();
    else
        pop();
}

void PointerCursorModifier::disappeared() { pop(); }

bool PointerCursorModifier::eventFilter(QObject* watched, QEvent* event)
{
    // Whatever the view heard, a pointer that left its window, or a window that hid, is over
    // none of it.
    if (watched == m_window && watched != parent() && (event->type() == QEvent::Leave || event->type() == QEvent::Hide))
        pop();
    if (watched == parent()) {
        if (event->type() == QEvent::ParentChange)
            watchWindowOf(static_cast<QWidget*>(watched));
        switch (event->type()) {
        case QEvent::Enter:
            // The toolkit may report an enter to a widget of a window that has just hidden.
            if (static_cast<QWidget*>(watched)->isVisible())
                hoverChanged(true);
            break;
        case QEvent::Leave:
            hoverChanged(false);
            break;
        case QEvent::Hide:
            disappeared();
            break;
        default:
            break;
        }
    }
    return false;
}

void PointerCursorModifier::push()
{
    if (m_isCursorPushed)
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
    m_isCursorPushed = true;
}

void PointerCursorModifier::pop()
{
    if (!m_isCursorPushed)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_isCursorPushed = false;
}
