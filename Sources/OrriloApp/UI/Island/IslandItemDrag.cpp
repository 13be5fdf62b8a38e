/*
 * Starts a drag-out of screenshot items and tracks it with a fresh token and a 1.2 s single-shot
 * reset timer. It finishes through finishItemDrag on whichever comes first: the session's end
 * callback, the timer, or a failed start. Every finish path holds the same shared DragOut. Its
 * finished flag and token check make a repeated finish, or one from an older drag, do nothing. The
 * session starter and the button query can be injected; otherwise the platform drag provider and
 * Qt's current mouse buttons are used.
 */
#include "UI/Island/IslandItemDrag.h"

#include "Services/DragDropProvider.h"
#include "Services/ScreenshotStore.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

struct IslandItemDrag::DragOut
{
    // Compared against m_activeDragToken: once a newer drag replaces it, every finish or retry for
    // this drag is ignored.
    QUuid token;
    // Shared by every road to the finish, so the drag-out ends at most once.
    bool finished = false;
    QList<ScreenshotItem> items;
};

IslandItemDrag::IslandItemDrag(const ScreenshotStore& store, std::function<void(bool)> onItemDragStateChanged,
                               SessionStarter startSession, LeftButtonQuery isLeftButtonDown, QObject* parent)
    : QObject(parent), m_store(store), m_onItemDragStateChanged(std::move(onItemDragStateChanged)),
      m_startSession(std::move(startSession)), m_isLeftButtonDown(std::move(isLeftButtonDown))
{
    // Empty callables are replaced with defaults, so later code calls m_startSession and
    // m_isLeftButtonDown without checks.
    if (!m_startSession)
        m_startSession = [](const QList<ScreenshotItem>& items, std::function<void()> onSessionEnded) {
            return DragDropProvider::beginDraggingSession(items, std::move(onSessionEnded));
        };
    if (!m_isLeftButtonDown)
        m_isLeftButtonDown = [] { return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton); };
}

IslandItemDrag::~IslandItemDrag() { cancelReset(); }

QList<ScreenshotItem> IslandItemDrag::itemsToDrag(const ScreenshotItem& item, const QSet<QUuid>& selectedItemIDs,
                                                  const QList<ScreenshotItem>& selectedItems)
{
    // An item outside the selection, or a selection of one, drags alone. Item B in the selection
    // A, B, C yields B, A, C.
    if (!selectedItemIDs.contains(item.id) || selectedItems.size() < 2)
        return {item};
    QList<ScreenshotItem> items{item};
    for (const ScreenshotItem& selected : selectedItems)
        if (selected.id != item.id)
            items.append(selected);
    return items;
}

void IslandItemDrag::cancelReset()
{
    // With no timer there is nothing to cancel. deleteLater is used because this can run from
    // inside the timer's own timeout.
    if (!m_dragResetWorkItem)
        return;
    m_dragResetWorkItem->stop();
    m_dragResetWorkItem->deleteLater();
    m_dragResetWorkItem = nullptr;
}

void IslandItemDrag::setExportDragging(bool dragging)
{
    m_isExportDragging = dragging;
    emit isExportDraggingChanged(dragging);
}

bool IslandItemDrag::beginItemDrag(const ScreenshotItem& item)
{
    // A drag begun while another is pending cancels the old timer; the new token makes the old
    // drag's later finish a no-op.
    cancelReset();
    setExportDragging(true);
    if (m_onItemDragStateChanged)
        m_onItemDragStateChanged(true);

    auto dragOut = std::make_shared<DragOut>();
    dragOut->token = QUuid::createUuid();
    m_activeDragToken = dragOut->token;

    // The finish callback may outlive this object inside the drag session, so it holds a QPointer
    // and does nothing once the object is gone.
    QPointer<IslandItemDrag> weakSelf(this);
    auto finish = [weakSelf, dragOut] {
        if (weakSelf)
            weakSelf->finishItemDrag(dragOut);
    };
    // The timer is parented to this object and ends the drag-out 1200 ms after it began, even if
    // the session never reports its end.
    m_dragResetWorkItem = new QTimer(this);
    m_dragResetWorkItem->setSingleShot(true);
    // A coarse timer may fire a little early; the drag-out lasts its full time.
    m_dragResetWorkItem->setTimerType(Qt::PreciseTimer);
    connect(m_dragResetWorkItem, &QTimer::timeout, this, finish);
    m_dragResetWorkItem->start(resetMilliseconds);

    dragOut->items = itemsToDrag(item, m_store.selectedItemIDs(), m_store.selectedItems());
    // The reset timer is already running here, so a session that never calls back still finishes
    // on time.
    if (m_startSession(dragOut->items, finish))
        return true;
    if (m_isLeftButtonDown()) {
        // The pointer may not have reached a window yet: try once more when this event is done.
        QTimer::singleShot(0, this, [this, dragOut] { secondAttempt(dragOut); });
        return true;
    }
    // The start failed with the button up, so the drag-out finishes at once, clears the timer and
    // export state, and the method returns false.
    finishItemDrag(dragOut);
    return false;
}

void IslandItemDrag::secondAttempt(const std::shared_ptr<DragOut>& dragOut)
{
    // A newer drag, or a finish that already cleared the token, makes this deferred retry stale.
    if (m_activeDragToken != dragOut->token)
        return;
    if (m_isLeftButtonDown()) {
        QPointer<IslandItemDrag> weakSelf(this);
        auto finish = [weakSelf, dragOut] {
            if (weakSelf)
                weakSelf->finishItemDrag(dragOut);
        };
        // A second failure, or a button released in the meantime, falls through to finish the
        // drag-out.
        if (m_startSession(dragOut->items, finish))
            return;
    }
    finishItemDrag(dragOut);
}

void IslandItemDrag::finishItemDrag(const std::shared_ptr<DragOut>& dragOut)
{
    // Guards against both duplicates and stale drags: if the timer fires at 1.2 s and the
    // session's end callback arrives afterwards, the callback finds finished already set.
    if (dragOut->finished || m_activeDragToken != dragOut->token)
        return;
    dragOut->finished = true;
    cancelReset();
    setExportDragging(false);
    if (m_onItemDragStateChanged)
        m_onItemDragStateChanged(false);
    // Clearing the token last also makes any retry still queued for this drag return early.
    m_activeDragToken.reset();
}
