#include "App/IslandShowAfterScreenshot.h"

#include "Services/ScreenshotStore.h"

IslandShowAfterScreenshot::IslandShowAfterScreenshot(ScreenshotStore& store, std::function<bool()> isIslandShown,
                                                     std::function<void(std::optional<quint32>)> show, QObject* parent)
    : QObject(parent), m_store(store), m_isIslandShown(std::move(isIslandShown)), m_show(std::move(show))
{
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(maximumWaitMilliseconds);
    // Past the bound the island shows with what it has: its well fills when the picture comes.
    connect(&m_deadline, &QTimer::timeout, this, &IslandShowAfterScreenshot::showNow);
    connect(&m_store, &ScreenshotStore::thumbnailChanged, this, [this] {
        if (isWaiting())
            showIfReady();
    });
    // The selection may move on, or leave the library, while the show waits.
    connect(&m_store, &ScreenshotStore::changed, this, [this] {
        if (isWaiting())
            showIfReady();
    });
}

void IslandShowAfterScreenshot::request(std::optional<quint32> displayID)
{
    m_displayID = displayID;
    if (m_isIslandShown()) {
        showNow();
        return;
    }
    if (!isWaiting())
        m_deadline.start();
    showIfReady();
}

void IslandShowAfterScreenshot::showIfReady()
{
    const std::optional<QUuid> selected = m_store.selectedItemID();
    if (selected && m_store.thumbnails().state(*selected) == ThumbnailCache::State::pending)
        return;
    showNow();
}

void IslandShowAfterScreenshot::showNow()
{
    m_deadline.stop();
    m_show(m_displayID);
}
