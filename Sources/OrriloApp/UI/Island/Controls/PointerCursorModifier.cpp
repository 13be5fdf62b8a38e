#include "UI/Island/Controls/PointerCursorModifier.h"

#include "UI/Common/CursorStack.h"

#include <QEvent>
#include <QWidget>

PointerCursorModifier* PointerCursorModifier::attach(QWidget* widget, bool isEnabled)
{
    if (auto* existing = widget->findChild<PointerCursorModifier*>(QString(), Qt::FindDirectChildrenOnly)) {
        existing->setEnabled(isEnabled);
        return existing;
    }
    auto* modifier = new PointerCursorModifier(widget, isEnabled);
    modifier->m_widget = widget;
    widget->installEventFilter(modifier);
    modifier->watchWindowOf(widget);
    if (widget->isVisible() && widget->underMouse())
        modifier->hoverChanged(true);
    return modifier;
}

PointerCursorModifier::PointerCursorModifier(QObject* parent, bool isEnabled) : QObject(parent), m_isEnabled(isEnabled)
{
}

PointerCursorModifier::~PointerCursorModifier() { pop(); }

void PointerCursorModifier::watchWindowOf(QWidget* widget)
{
    QWidget* window = widget->window();
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window != widget)
        window->installEventFilter(this);
}

void PointerCursorModifier::setEnabled(bool isEnabled)
{
    if (isEnabled == m_isEnabled)
        return;
    m_isEnabled = isEnabled;
    // A control that turns disabled under the pointer gives the cursor back at once; one that
    // turns enabled under it shows the hand.
    if (!isEnabled)
        pop();
    else if (m_widget && m_widget->isVisible() && m_widget->underMouse())
        push();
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
    // Whatever the widget heard, a pointer that left its window, or a window that hid, is over
    // none of it.
    if (watched == m_window && watched != m_widget && (event->type() == QEvent::Leave || event->type() == QEvent::Hide))
        pop();
    if (watched == m_widget) {
        switch (event->type()) {
        case QEvent::ParentChange:
            watchWindowOf(m_widget);
            break;
        case QEvent::Enter:
            // The toolkit may report an enter to a widget of a window that has just hidden.
            if (m_widget->isVisible())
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
    CursorStack::push(Qt::PointingHandCursor);
    m_isCursorPushed = true;
}

void PointerCursorModifier::pop()
{
    if (!m_isCursorPushed)
        return;
    CursorStack::pop();
    m_isCursorPushed = false;
}
