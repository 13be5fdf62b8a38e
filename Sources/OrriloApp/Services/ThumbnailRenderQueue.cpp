#include "Services/ThumbnailRenderQueue.h"

#include "OrriloPlatform/Runtime/ThreadPriority.h"

#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

ThumbnailRenderQueue::ThumbnailRenderQueue(Renderer renderer, QObject* parent)
    : QObject(parent), m_renderer(std::move(renderer)), m_pool(new QThreadPool(this))
{
    m_pool->setObjectName(QStringLiteral("Orrilo.Thumbnails"));
    m_pool->setMaxThreadCount(maximumConcurrentRenders());
}

int ThumbnailRenderQueue::maximumConcurrentRenders() { return std::clamp(QThread::idealThreadCount() / 2, 2, 4); }

ThumbnailRenderQueue::~ThumbnailRenderQueue()
{
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->closing = true;
    }
    m_pool->clear();
    m_pool->waitForDone();
}

void ThumbnailRenderQueue::render(const QString& fileURL, const QUuid& id)
{
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->liveIDs.insert(id);
    }
    QPointer<ThumbnailRenderQueue> weakSelf(this);
    std::shared_ptr<Shared> shared = m_shared;
    Renderer renderer = m_renderer;
    m_pool->start([weakSelf, shared, renderer, fileURL, id] {
        // An item that left the library while its render waited costs nothing.
        if (!shared->isLive(id))
            return;
        // Decoding must not take the processor from the interface taking a burst of screenshots in.
        ThreadPriority::makeCurrentThreadBackground();
        std::optional<QImage> thumbnail = renderer(fileURL, [shared, id] { return !shared->isLive(id); });
        if (!shared->isLive(id) || !weakSelf)
            return;
        QMetaObject::invokeMethod(
            weakSelf.data(),
            [weakSelf, shared, id, thumbnail = std::move(thumbnail)] {
                if (weakSelf && shared->isLive(id))
                    emit weakSelf->rendered(id, thumbnail);
            },
            Qt::QueuedConnection);
    });
}

void ThumbnailRenderQueue::keepOnly(const QSet<QUuid>& ids)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->liveIDs.intersect(ids);
}

void ThumbnailRenderQueue::waitForDone() { m_pool->waitForDone(); }
