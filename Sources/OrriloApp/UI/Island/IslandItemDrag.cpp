#include "UI/Island/IslandItemDrag.h"

#include "Services/ScreenshotStore.h"

IslandItemDrag::IslandItemDrag(ScreenshotStore& store, std::function<void(bool)> onItemDragStateChanged,
                               SessionStarter startSession, QObject* parent)
    : QObject(parent), m_store(store), m_onItemDragStateChanged(std::move(onItemDragStateChanged)),
      m_startSession(std::move(startSession))
{
}

QList<ScreenshotItem> IslandItemDrag::itemsToDrag(const ScreenshotItem& item, const QSet<QUuid>& selectedItemIDs,
                                                  const QList<ScreenshotItem>& selectedItems)
{
    // Dragging an item that is not selected never drags the selection.
    if (!selectedItemIDs.contains(item.id) || selectedItems.size() < 2)
        return {item};
    QList<ScreenshotItem> items{item};
    for (const ScreenshotItem& other : selectedItems)
        if (other.id != item.id)
            items.append(other);
    return items;
}

bool IslandItemDrag::beginItemDrag(const ScreenshotItem& item)
{
    m_isExportDragging = true;
    emit exportDraggingChanged(true);
    if (m_onItemDragStateChanged)
        m_onItemDragStateChanged(true);
    QPointer<IslandItemDrag> weakSelf(this);
    const QList<ScreenshotItem> items = itemsToDrag(item, m_store.selectedItemIDs(), m_store.selectedItems());
    const bool started = m_startSession && m_startSession(items, [weakSelf] {
                             if (weakSelf)
                                 weakSelf->finishItemDrag();
                         });
    if (!started)
        finishItemDrag();
    return started;
}

void IslandItemDrag::finishItemDrag()
{
    if (!m_isExportDragging)
        return;
    m_isExportDragging = false;
    emit exportDraggingChanged(false);
    if (m_onItemDragStateChanged)
        m_onItemDragStateChanged(false);
}
