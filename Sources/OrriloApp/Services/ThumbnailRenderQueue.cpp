#include "Services/ThumbnailRenderQueue.h"

#include "OrriloPlatform/Imaging/ImageFileCompleteness.h"
#include "OrriloPlatform/Runtime/ThreadPriority.h"

#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

ThumbnailRenderQueue::ThumbnailRenderQueue(Renderer renderer, QObject* parent)
    : QObject(parent), m_renderer(std::move(renderer)), m_waitedForPool(new QThreadPool(this)),
      m_aheadPool(new QThreadPool(this))
{
    m_waitedForPool->setObjectName(QStringLiteral("Orrilo.Thumbnails"));
    m_waitedForPool->setMaxThreadCount(maximumConcurrentRenders() - 1);
    m_aheadPool->setObjectName(QStringLiteral("Orrilo.ThumbnailsAhead"));
    m_aheadPool->setMaxThreadCount(1);
}

int ThumbnailRenderQueue::maximumConcurrentRenders() { return std::clamp(QThread::idealThreadCount() / 2, 2, 4); }

ThumbnailRenderQueue::~ThumbnailRenderQueue()
{
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->closing = true;
    }
    for (QThreadPool* pool : {m_waitedForPool, m_aheadPool}) {
        pool->clear();
        pool->waitForDone();
    }
}

void ThumbnailRenderQueue::render(const QString& fileURL, const QUuid& id, Urgency urgency)
{
    quint64 render = 0;
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->liveIDs.insert(id);
        render = ++m_shared->lastRender;
        m_shared->latestRender.insert(id, render);
    }
    QPointer<ThumbnailRenderQueue> weakSelf(this);
    std::shared_ptr<Shared> shared = m_shared;
    Renderer renderer = m_renderer;
    const bool ahead = urgency == Urgency::ahead;
    QThreadPool* pool = ahead ? m_aheadPool : m_waitedForPool;
    pool->start([weakSelf, shared, renderer, fileURL, id, render, ahead] {
        // An item no longer wanted, or whose file is to be read again, costs nothing.
        if (!shared->isLive(id, render))
            return;
        // A picture read ahead must not take the processor from the interface or from the picture
        // the user waits for. A thread's priority cannot be raised again: only this pool's lower.
        if (ahead)
            ThreadPriority::makeCurrentThreadBackground();
        // Looked at before the decode: bytes whole then are whole in the decode.
        const bool fileWasWhole = ImageFileCompleteness::isWhole(fileURL);
        std::optional<QImage> thumbnail =
            renderer(fileURL, [shared, id, render] { return !shared->isLive(id, render); });
        if (!shared->isLive(id, render) || !weakSelf)
            return;
        QMetaObject::invokeMethod(
            weakSelf.data(),
            [weakSelf, shared, id, render, fileWasWhole, thumbnail = std::move(thumbnail)] {
                if (weakSelf && shared->isLive(id, render))
                    emit weakSelf->rendered(id, thumbnail, fileWasWhole);
            },
            Qt::QueuedConnection);
    });
}

void ThumbnailRenderQueue::keepOnly(const QSet<QUuid>& ids)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->liveIDs.intersect(ids);
    m_shared->latestRender.removeIf([&](const auto& entry) { return !ids.contains(entry.key()); });
}

void ThumbnailRenderQueue::waitForDone()
{
    m_waitedForPool->waitForDone();
    m_aheadPool->waitForDone();
}
