#pragma once

#include <QHash>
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
// items that are still wanted: a render queued for an item that is no longer wanted (it left the
// library, or went out of the island's view) never starts, and one under way is abandoned where
// the decoder allows it. Of the renders asked for one item, only the latest counts: an earlier one
// still queued never starts, and one under way gives no result, so a decode of a file that changed
// since can never replace that of its newer bytes. Results come back on the GUI thread through
// `rendered`.
//
// A picture someone waits for (the island is about to show it, or shows its place empty) is
// decoded at the program's own priority; a picture read ahead of need gives way to everything else.
class ThumbnailRenderQueue : public QObject
{
    Q_OBJECT

public:
    enum class Urgency {
        // Someone waits for it now.
        waitedFor,
        // Read ahead, before anyone needs it.
        ahead,
    };

    // Half the processors, two to four, both kinds together: decodes never take the whole machine
    // or all of its memory. One of them is for pictures read ahead.
    static int maximumConcurrentRenders();

    // Renders one file; the check tells whether to give up. Called on a pool thread.
    using Renderer = std::function<std::optional<QImage>(const QString& fileURL, const std::function<bool()>& abandon)>;

    explicit ThumbnailRenderQueue(Renderer renderer, QObject* parent = nullptr);
    // Abandons what is queued or under way and waits only for renders that cannot be stopped.
    ~ThumbnailRenderQueue() override;

    // Queues a render of the file for the item; it replaces any render asked for the item before.
    void render(const QString& fileURL, const QUuid& id, Urgency urgency);
    // The items still wanted: every other one's render is dropped or abandoned.
    void keepOnly(const QSet<QUuid>& ids);
    // Waits until every render queued so far has ended (results still arrive through the event loop).
    void waitForDone();

signals:
    // On the GUI thread; none when the file gave no image. `fileWasWhole` tells whether the file's
    // bytes were complete (ImageFileCompleteness) before the decode began: a picture of a file
    // still being written may lack its end. Not sent for a dropped, abandoned or overtaken render.
    void rendered(const QUuid& id, const std::optional<QImage>& thumbnail, bool fileWasWhole);

private:
    struct Shared
    {
        QMutex mutex;
        QSet<QUuid> liveIDs;
        // The latest render asked for each item.
        QHash<QUuid, quint64> latestRender;
        quint64 lastRender = 0;
        bool closing = false;

        bool isLive(const QUuid& id, quint64 render)
        {
            QMutexLocker lock(&mutex);
            return !closing && liveIDs.contains(id) && latestRender.value(id) == render;
        }
    };

    Renderer m_renderer;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    // Their threads keep the program's priority.
    QThreadPool* m_waitedForPool = nullptr;
    // Their threads give way to every other thread that wants a processor.
    QThreadPool* m_aheadPool = nullptr;
};
