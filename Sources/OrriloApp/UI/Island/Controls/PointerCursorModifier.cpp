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
    return new PointerCursorModifier(widget, isEnabled);
}

PointerCursorModifier::PointerCursorModifier(QWidget* widget, bool isEnabled)
    : QObject(widget), m_widget(widget), m_isEnabled(isEnabled)
{
    widget->installEventFilter(this);
    if (widget->isVisible() && widget->underMouse())
        hoverChanged(true);
}

PointerCursorModifier::~PointerCursorModifier()
{
    if (m_isCursorPushed)
        CursorStack::pop();
}

void PointerCursorModifier::setEnabled(bool isEnabled)
{
    if (isEnabled == m_isEnabled)
        return;
    m_isEnabled = isEnabled;
    hoverChanged(m_widget && m_widget->isVisible() && m_widget->underMouse());
}

bool PointerCursorModifier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget) {
        switch (event->type()) {
        case QEvent::Enter:
            hoverChanged(true);
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            hoverChanged(false);
            break;
        default:
            break;
        }
    }
    return false;
}

void PointerCursorModifier::hoverChanged(bool hovering)
{
    if (hovering && m_isEnabled) {
        if (!m_isCursorPushed) {
            CursorStack::push(Qt::PointingHandCursor);
            m_isCursorPushed = true;
        }
        return;
    }
    if (m_isCursorPushed) {
        CursorStack::pop();
        m_isCursorPushed = false;
    }
}
