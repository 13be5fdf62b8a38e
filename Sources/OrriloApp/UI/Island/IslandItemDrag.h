#pragma once

#include "Models/ScreenshotItem.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <functional>

class ScreenshotStore;

// Drags screenshots out of the island: the item under the pointer, led by it the whole selection
// when the item is part of a selection of two or more. While a drag-out is under way the island
// shows it (the container dips, the preview stays raised) and stays up.
class IslandItemDrag : public QObject
{
    Q_OBJECT

public:
    // Starts a file drag of the items; calls the end action once when the drag is over. False when
    // nothing could be dragged.
    using SessionStarter = std::function<bool(const QList<ScreenshotItem>& items, std::function<void()> onEnded)>;

    IslandItemDrag(ScreenshotStore& store, std::function<void(bool dragging)> onItemDragStateChanged,
                   SessionStarter startSession, QObject* parent = nullptr);

    // True when a drag-out started.
    bool beginItemDrag(const ScreenshotItem& item);
    bool isExportDragging() const { return m_isExportDragging; }

    // The files a drag that starts on `item` carries.
    static QList<ScreenshotItem> itemsToDrag(const ScreenshotItem& item, const QSet<QUuid>& selectedItemIDs,
                                             const QList<ScreenshotItem>& selectedItems);

signals:
    void exportDraggingChanged(bool dragging);

private:
    void finishItemDrag();

    ScreenshotStore& m_store;
    std::function<void(bool)> m_onItemDragStateChanged;
    SessionStarter m_startSession;
    bool m_isExportDragging = false;
};
