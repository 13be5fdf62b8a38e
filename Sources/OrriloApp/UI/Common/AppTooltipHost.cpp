/*
 * Runs a transparent overlay per container that collects the entries AppTooltip sources publish,
 * picks one as active and lays out a single TooltipBubbleView for it. publish keeps per-source
 * maps of entries and widgets. chooseActiveEntry picks the source whose widget comes last in the
 * container's widget tree. layoutBubble positions the bubble with placement(). A filter on the
 * container keeps the overlay sized to it and raised above children added later.
 */
#include "UI/Common/AppTooltipHost.h"

#include "UI/Common/AppTooltip.h"
#include "UI/Common/TooltipBubbleView.h"

#include <QChildEvent>
#include <QEvent>

#include <algorithm>

namespace {

// margin keeps the bubble this far inside the container's edges; gap is the space between the
// anchor and the bubble.
constexpr qreal margin = 24;
constexpr qreal gap = 7;

} // namespace

AppTooltipHost* AppTooltipHost::install(QWidget* container)
{
    // Only a direct child of the container counts, so repeated installs return the same host.
    if (auto* existing = container->findChild<AppTooltipHost*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new AppTooltipHost(container);
}

AppTooltipHost* AppTooltipHost::hostFor(const QWidget* widget)
{
    // Walks up from the widget itself and stops at its window, so a host in a parent window is
    // never used.
    for (const QWidget* candidate = widget; candidate; candidate = candidate->parentWidget()) {
        if (auto* host = candidate->findChild<AppTooltipHost*>(QString(), Qt::FindDirectChildrenOnly))
            return host;
        if (candidate->isWindow())
            break;
    }
    return nullptr;
}

AppTooltipHost::AppTooltipHost(QWidget* container) : QWidget(container)
{
    setObjectName(QStringLiteral("AppTooltipHost"));
    // The overlay takes no mouse events and paints no background, so content beneath stays usable
    // and visible.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // The overlay covers the whole container; raise puts it above the children already there.
    setGeometry(container->rect());
    container->installEventFilter(this);
    raise();
    show();
}

// A bubble kept hidden for reuse is not reported.
TooltipBubbleView* AppTooltipHost::bubble() const { return m_activeEntry ? m_bubble : nullptr; }

TooltipPlacement AppTooltipHost::placement(const QRectF& anchor, const QSizeF& bubbleSize, const QSizeF& containerSize)
{
    const qreal halfWidth = bubbleSize.width() / 2;
    const qreal halfHeight = bubbleSize.height() / 2;

    qreal x;
    // A bubble wider than the container less both margins is pinned to the left margin; otherwise
    // it centres on the anchor, clamped inside: container 400, bubble 140, anchor centre 30 gives
    // x = max(30, 94) = 94.
    if (std::max(containerSize.width() - 2 * margin, 0.0) < bubbleSize.width())
        x = halfWidth + margin;
    else
        x = std::min(std::max(anchor.center().x(), halfWidth + margin), containerSize.width() - halfWidth - margin);

    // The pointer's shift from the bubble's centre is limited to half the width less 16: in that
    // example the limit is 54, so 30 − 94 = −64 becomes −54.
    const qreal limit = std::max(halfWidth - 10 - 6, 0.0);
    const qreal offset = std::min(std::max(anchor.center().x() - x, -limit), limit);

    const qreal above = anchor.top() - gap - halfHeight;
    const qreal below = anchor.bottom() + gap + halfHeight;
    // Above is taken when its top clears the margin, or when below would cross the bottom margin:
    // anchor top 20, bubble height 36 gives above = −5 and a top of −23, so below is used if it
    // fits.
    const bool placeAbove = above - halfHeight >= margin || below + halfHeight > containerSize.height() - margin;

    // When the container is too short for both bounds, the lower limit of the range wins.
    qreal y = placeAbove ? above : below;
    y = std::min(std::max(y, halfHeight + margin), containerSize.height() - halfHeight - margin);

    // The pointer points down at an anchor under the bubble, up when the bubble sits below it.
    return TooltipPlacement{QPointF(x, y), placeAbove ? TooltipPointerDirection::down : TooltipPointerDirection::up,
                            offset};
}

void AppTooltipHost::publish(const AppTooltip* source, const std::optional<TooltipEntry>& entry)
{
    if (entry) {
        // A later entry from the same source replaces the earlier one.
        m_published.insert(source, *entry);
        // Once per source: a lambda cannot be a unique connection.
        if (!m_watchedSources.contains(source)) {
            m_watchedSources.insert(source);
            // Once a source is destroyed, its entries go. The pointer is only used as a key here,
            // never dereferenced.
            connect(source, &QObject::destroyed, this, [this, source] {
                m_watchedSources.remove(source);
                m_published.remove(source);
                m_sourceWidgets.remove(source);
                chooseActiveEntry();
            });
        }
        // The widget is held through a QPointer, so a deleted widget reads as null when ordering.
        m_sourceWidgets.insert(source, source->source());
    } else {
        m_published.remove(source);
        m_sourceWidgets.remove(source);
    }
    chooseActiveEntry();
}

void AppTooltipHost::chooseActiveEntry()
{
    std::optional<TooltipEntry> chosen;
    if (!m_published.isEmpty()) {
        // The widget tree in pre-order: the last visible source in that order wins.
        const QList<QWidget*> order = container()->findChildren<QWidget*>();
        qsizetype best = -1;
        for (auto it = m_published.cbegin(); it != m_published.cend(); ++it) {
            // A source whose widget is gone or not in the container gets index −1 and loses to any
            // found one; among equal indices the first in hash order stays.
            const qsizetype index = order.indexOf(m_sourceWidgets.value(it.key()).data());
            if (!chosen || index > best) {
                best = index;
                chosen = it.value();
            }
        }
    }
    // An unchanged winner skips the relayout.
    if (chosen == m_activeEntry)
        return;
    m_activeEntry = chosen;
    layoutBubble();
}

void AppTooltipHost::layoutBubble()
{
    if (!m_activeEntry) {
        // The bubble is hidden, not deleted, and is reused for the next entry.
        if (m_bubble)
            m_bubble->hide();
        return;
    }
    if (!m_bubble)
        m_bubble = new TooltipBubbleView(this);

    const QSizeF containerSize(container()->size());
    auto place = [&](const QSizeF& size) {
        const TooltipPlacement where = placement(m_activeEntry->rect, size, containerSize);
        m_bubble->configure(m_activeEntry->text, where.pointer, where.pointerOffsetX);
        m_bubble->moveBubbleCenter(where.center);
    };
    // Placed first with the last measured size (or the default), then again once the new bubble
    // has been measured.
    const bool measuredBefore = m_bubbleSize.width() != 0 || m_bubbleSize.height() != 0;
    place(measuredBefore ? m_bubbleSize : defaultBubbleSize());
    // The bubble's size after the first placement; if it differs, the bubble is placed again with
    // it, and it is kept for the next entry.
    const QSizeF measured = m_bubble->bubbleSize();
    if (measured != m_bubbleSize) {
        m_bubbleSize = measured;
        place(m_bubbleSize);
    }
    // Host and bubble are raised each time so they cover anything added since.
    raise();
    m_bubble->show();
    m_bubble->raise();
}

bool AppTooltipHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == container()) {
        if (event->type() == QEvent::Resize) {
            // The overlay follows the container's size, and a shown bubble is placed again against
            // the new bounds.
            setGeometry(container()->rect());
            if (m_activeEntry)
                layoutBubble();
        } else if (event->type() == QEvent::ChildAdded) {
            // Stay above content added after the host.
            if (static_cast<QChildEvent*>(event)->child() != this)
                raise();
        }
    }
    // The event still goes on to the container.
    return QWidget::eventFilter(watched, event);
}
