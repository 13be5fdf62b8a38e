/*
 * Publishes one widget's tooltip text to the nearest AppTooltipHost. An event filter on the source
 * widget turns Enter into a single-shot timer that marks the tooltip visible, and turns Leave or
 * Hide into a withdrawal under a fresh id. While the tooltip is visible, moves and resizes
 * republish the source's rectangle mapped into the host's container. The tooltip object is a
 * direct child of its source, which is how of() finds it again, and its text also serves as the
 * source's accessible description.
 */
#include "UI/Common/AppTooltip.h"

#include "UI/Common/AccessibleText.h"
#include "UI/Common/AppTooltipHost.h"

#include <QEvent>
#include <QWidget>

#include <cmath>

AppTooltip* AppTooltip::attach(QWidget* source, const QString& text, double delay)
{
    // A second attach to the same widget updates the existing tooltip rather than adding another
    // child and filter.
    if (AppTooltip* existing = of(source)) {
        existing->setText(text);
        existing->m_delay = delay;
        return existing;
    }
    return new AppTooltip(source, text, delay);
}

AppTooltip* AppTooltip::of(const QWidget* source)
{
    // Only a direct child is looked at; a null widget gives null.
    return source ? source->findChild<AppTooltip*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void AppTooltip::dismiss(const QWidget* source)
{
    // With nothing shown or pending there is nothing to withdraw, so no new id is made.
    if (AppTooltip* tooltip = of(source); tooltip && (tooltip->m_isVisible || tooltip->isShowPending()))
        tooltip->pointerLeft();
}

AppTooltip::AppTooltip(QWidget* source, const QString& text, double delay)
    : QObject(source), m_source(source), m_text(text), m_delay(delay)
{
    m_pendingShow.setSingleShot(true);
    connect(&m_pendingShow, &QTimer::timeout, this, [this] {
        m_isVisible = true;
        publish();
    });
    source->setAttribute(Qt::WA_Hover);
    source->installEventFilter(this);
    // With no previous text, this only fills in an empty description.
    describe(QString());
}

void AppTooltip::setText(const QString& text)
{
    if (text == m_text)
        return;
    // The old text lets describe tell a description this tooltip set from one the widget was
    // given.
    const QString previous = std::exchange(m_text, text);
    describe(previous);
    if (m_isVisible)
        publish();
}

bool AppTooltip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_source)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        pointerEntered();
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        pointerLeft();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (m_isVisible)
            publish();
        break;
    default:
        break;
    }
    // Events are only watched, never consumed, so the widget still receives them.
    return false;
}

void AppTooltip::describe(const QString& previous)
{
    // As a widget's own tooltip does, the text describes the widget to assistive technologies,
    // unless the widget was given a description of its own.
    const QString described = m_source->accessibleDescription();
    if (described.isEmpty() || described == previous)
        AccessibleText::setDescription(m_source, m_text);
}

void AppTooltip::pointerEntered()
{
    m_pendingShow.stop();
    // Each Enter restarts the delay: 0.45 s becomes a 450 ms wait.
    m_pendingShow.start(int(std::lround(m_delay * 1000)));
}

void AppTooltip::pointerLeft()
{
    m_pendingShow.stop();
    m_isVisible = false;
    // A fresh id per withdrawal makes the next hover publish as a different entry.
    m_localID = QUuid::createUuid();
    publish();
}

void AppTooltip::publish()
{
    AppTooltipHost* host = AppTooltipHost::hostFor(m_source);
    if (!host)
        return;
    // Hidden or empty text withdraws the entry, so an empty tooltip never draws a bubble.
    if (!m_isVisible || m_text.isEmpty()) {
        host->publish(this, std::nullopt);
        return;
    }
    // The anchor is the source's whole rectangle in the container's coordinates.
    const QPoint origin = m_source->mapTo(host->container(), QPoint(0, 0));
    host->publish(this, TooltipEntry{m_localID, m_text, QRectF(origin, QSizeF(m_source->size()))});
}
