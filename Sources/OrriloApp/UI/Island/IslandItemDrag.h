#pragma once

#include "Models/ScreenshotItem.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class QTimer;
class ScreenshotStore;

// Turns a press-and-move on the island's preview or on a thumbnail into one drag of screenshot
// files out of the island: the item alone, or the selection it belongs to with the item first.
// While a drag-out is under way the island shows it and stays up. The end of a drag is reported
// later and may never come, so every drag-out carries a token, ends at most once, and is cleared
// 1.2 s after it began whatever happens.
class IslandItemDrag : public QObject
{
    Q_OBJECT

public:
    static constexpr int resetMilliseconds = 1200;

    // Starts a drag session with the items; calls the end action once, later, when it is over.
    using SessionStarter =
        std::function<bool(const QList<ScreenshotItem>& items, std::function<void()> onSessionEnded)>;
    // Whether the left mouse button is held now.
    using LeftButtonQuery = std::function<bool()>;

    // Reads the selection from `store`; `onItemDragStateChanged` hears true when a drag-out begins
    // and false when it finishes.
    IslandItemDrag(const ScreenshotStore& store, std::function<void(bool dragging)> onItemDragStateChanged,
                   SessionStarter startSession = {}, LeftButtonQuery isLeftButtonDown = {}, QObject* parent = nullptr);
    ~IslandItemDrag() override;

    // True when a drag started or a second attempt is pending; false when nothing is dragged.
    bool beginItemDrag(const ScreenshotItem& item);

    bool isExportDragging() const { return m_isExportDragging; }
    std::optional<QUuid> activeDragToken() const { return m_activeDragToken; }
    bool hasPendingReset() const { return m_dragResetWorkItem != nullptr; }

    // The item first, then the rest of its selection in list order when it belongs to a selection
    // of two or more; otherwise the item alone.
    static QList<ScreenshotItem> itemsToDrag(const ScreenshotItem& item, const QSet<QUuid>& selectedItemIDs,
                                             const QList<ScreenshotItem>& selectedItems);

signals:
    void isExportDraggingChanged(bool isExportDragging);

private:
    struct DragOut;
    void finishItemDrag(const std::shared_ptr<DragOut>& dragOut);
    void secondAttempt(const std::shared_ptr<DragOut>& dragOut);
    void cancelReset();
    void setExportDragging(bool dragging);

    const ScreenshotStore& m_store;
    std::function<void(bool)> m_onItemDragStateChanged;
    SessionStarter m_startSession;
    LeftButtonQuery m_isLeftButtonDown;
    bool m_isExportDragging = false;
    std::optional<QUuid> m_activeDragToken;
    QTimer* m_dragResetWorkItem = nullptr;
};
