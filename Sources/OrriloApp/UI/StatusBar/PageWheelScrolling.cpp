/*
 * Redirects wheel turns from a scroll area's page and its children to the area's scroll bars.
 * install puts one filter, owned by the area, on each widget present at the call. eventFilter
 * forwards each wheel event and consumes it.
 */
#include "UI/StatusBar/PageWheelScrolling.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

void PageWheelScrolling::install(QScrollArea* area)
{
    auto* scrolling = new PageWheelScrolling(area);
    QWidget* page = area->widget();
    // Without a page nothing is filtered.
    if (!page)
        return;
    page->installEventFilter(scrolling);
    for (QWidget* widget : page->findChildren<QWidget*>())
        widget->installEventFilter(scrolling);
}

PageWheelScrolling::PageWheelScrolling(QScrollArea* area) : QObject(area), m_area(area) {}

bool PageWheelScrolling::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || !m_area)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // A widget in another window, such as an open pop-up list, keeps its wheel.
    if (!widget || widget->window() != m_area->window())
        return false;
    // The area's own handling passes a turn to its scroll bars in the same way.
    const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
    // The larger axis wins: a delta of (30, -120) goes to the vertical bar.
    QScrollBar* bar =
        std::abs(delta.x()) > std::abs(delta.y()) ? m_area->horizontalScrollBar() : m_area->verticalScrollBar();
    QCoreApplication::sendEvent(bar, event);
    event->accept();
    // Consumed, so the control under the pointer never sees the turn.
    return true;
}
