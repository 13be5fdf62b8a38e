#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

// Renders the library's thumbnails off the GUI thread, a bounded number at a time, and only for
// items that are still wanted: a render asked for an item that is no longer wanted (it left the
// library, or went out of the island's view) never starts, and one under way is abandoned where
// the decoder allows it. Of the renders asked for one item, only the latest counts: an earlier one
// still waiting never starts, and one under way gives no result, so a decode of a file that changed
// since can never replace that of its newer bytes. Results come back on the GUI thread through
// `rendered`.
//
// A picture someone waits for (the island is about to show it, or shows its place empty) is
// decoded at the program's own priority; a picture read ahead of need gives way to everything else.
//
// The waiting renders are kept here, on the GUI thread, and a decoding thread is handed one only
// when it is free; of each render the two share only its flags. So the GUI thread takes no lock
// that a decoding thread takes over and over (one that gives way to everything else can be kept off
// the processor for long while holding it), and a render dropped before it started costs no thread
// a turn.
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
    // Abandons what is waiting or under way and waits only for renders that cannot be stopped.
    ~ThumbnailRenderQueue() override;

    // Asks for a render of the file for the item; it replaces any render asked for the item before.
    // It starts from the event loop, or at the next keepOnly(), in the order asked.
    void render(const QString& fileURL, const QUuid& id, Urgency urgency);
    // The items still wanted, the most wanted first: every other one's render is dropped or
    // abandoned, and those waiting start in this order.
    void keepOnly(const QList<QUuid>& ids);
    // Waits until every render asked for so far has ended, and those their results ask for in turn;
    // their results are sent from here.
    void waitForDone();

signals:
    // On the GUI thread; none when the file gave no image. `fileWasWhole` tells whether the file's
    // bytes were complete (ImageFileCompleteness) before the decode began: a picture of a file
    // still being written may lack its end. Not sent for a dropped, abandoned or overtaken render.
    void rendered(const QUuid& id, const std::optional<QImage>& thumbnail, bool fileWasWhole);

private:
    // One render handed to a decoding thread.
    struct Job
    {
        QString fileURL;
        QUuid id;
        Urgency urgency = Urgency::waitedFor;
        // Set on the GUI thread: the result no longer counts.
        std::atomic<bool> abandoned = false;
        // Set by the decoding thread once the result below is written.
        std::atomic<bool> finished = false;
        std::optional<QImage> thumbnail;
        bool fileWasWhole = false;
    };
    struct Waiting
    {
        QString fileURL;
        Urgency urgency = Urgency::waitedFor;
    };
    // A kind of render: its threads, how many it may run at once, and what runs there now.
    struct Lane
    {
        QThreadPool* pool = nullptr;
        int capacity = 0;
        QList<std::shared_ptr<Job>> running;
        // The items waiting for this lane, in the order asked.
        QList<QUuid> order;
    };

    Lane& laneFor(Urgency urgency) { return urgency == Urgency::ahead ? m_ahead : m_waitedFor; }
    void abandonRunning(const QUuid& id);
    void dropWaiting(const QUuid& id);
    // Hands waiting renders to free threads.
    void dispatch();
    void start(Lane& lane, const QUuid& id, const Waiting& waiting);
    // Takes in the renders that ended: hands their threads the next ones and sends their results.
    void collect();
    std::shared_ptr<Job> takeFinished();

    Renderer m_renderer;
    QHash<QUuid, Waiting> m_waiting;
    // Their threads keep the program's priority.
    Lane m_waitedFor;
    // Their threads give way to every other thread that wants a processor.
    Lane m_ahead;
    bool m_dispatchPosted = false;
};
