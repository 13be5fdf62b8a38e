#pragma once

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

// Renders the library's thumbnails off the GUI thread, a bounded number at a time, and only for
// items that are still in the library: a render queued for an item that has left it (pruned by
// the history limit, trashed, replaced) never starts, and one under way is abandoned where the
// decoder allows it. Results come back on the GUI thread through `rendered`.
class ThumbnailRenderQueue : public QObject
{
    Q_OBJECT

public:
    // Half the processors, two to four: decodes never take the whole machine or all of its memory.
    static int maximumConcurrentRenders();

    // Renders one file; the check tells whether to give up. Called on a pool thread.
    using Renderer = std::function<std::optional<QImage>(const QString& fileURL, const std::function<bool()>& abandon)>;

    explicit ThumbnailRenderQueue(Renderer renderer, QObject* parent = nullptr);
    // Abandons what is queued or under way and waits only for renders that cannot be stopped.
    ~ThumbnailRenderQueue() override;

    // Queues a render of the file for the item.
    void render(const QString& fileURL, const QUuid& id);
    // The items still in the library: every other one's render is dropped or abandoned.
    void keepOnly(const QSet<QUuid>& ids);
    // Waits until every render queued so far has ended (results still arrive through the event loop).
    void waitForDone();

signals:
    // On the GUI thread; none when the file gave no image. Not sent for a dropped or abandoned render.
    void rendered(const QUuid& id, const std::optional<QImage>& thumbnail);

private:
    struct Shared
    {
        QMutex mutex;
        QSet<QUuid> liveIDs;
        bool closing = false;

        bool isLive(const QUuid& id)
        {
            QMutexLocker lock(&mutex);
            return !closing && liveIDs.contains(id);
        }
    };

    Renderer m_renderer;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    QThreadPool* m_pool = nullptr;
};
