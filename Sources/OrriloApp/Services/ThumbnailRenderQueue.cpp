/*
 * Runs thumbnail renders on two thread pools, one per urgency, while the waiting renders stay on
 * the GUI thread in a hash and in each lane's order list. render() and keepOnly() fill, trim and
 * reorder those lists, and dispatch() hands their front items to free threads through start().
 * Each pool task sets its job's finished flag and posts collect(). collect() takes finished jobs
 * one by one, refills the lanes and sends the results that were not abandoned. A job is shared by
 * the GUI thread and its pool thread, and the two signal each other only through its atomic flags.
 */
#include "Services/ThumbnailRenderQueue.h"

#include "OrriloPlatform/Imaging/ImageFileCompleteness.h"
#include "OrriloPlatform/Runtime/ThreadPriority.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

ThumbnailRenderQueue::ThumbnailRenderQueue(Renderer renderer, QObject* parent)
    : QObject(parent), m_renderer(std::move(renderer))
{
    m_waitedFor.pool = new QThreadPool(this);
    m_waitedFor.pool->setObjectName(QStringLiteral("Orrilo.Thumbnails"));
    // Every concurrent render but one goes to the waited-for lane: with 8 ideal threads, 4 in all
    // gives 3 here and 1 ahead; with 2 ideal threads, 1 is clamped up to 2, giving 1 and 1.
    m_waitedFor.capacity = maximumConcurrentRenders() - 1;
    m_ahead.pool = new QThreadPool(this);
    m_ahead.pool->setObjectName(QStringLiteral("Orrilo.ThumbnailsAhead"));
    m_ahead.capacity = 1;
    for (Lane* lane : {&m_waitedFor, &m_ahead})
        lane->pool->setMaxThreadCount(lane->capacity);
}

// For example, 16 ideal threads give 8, which is clamped down to 4.
int ThumbnailRenderQueue::maximumConcurrentRenders() { return std::clamp(QThread::idealThreadCount() / 2, 2, 4); }

ThumbnailRenderQueue::~ThumbnailRenderQueue()
{
    m_waiting.clear();
    for (Lane* lane : {&m_waitedFor, &m_ahead}) {
        lane->order.clear();
        // Marked jobs see their abandon check return true, so a renderer that polls it can return
        // early.
        for (const std::shared_ptr<Job>& job : std::as_const(lane->running))
            job->abandoned = true;
    }
    // The renders hold this object until they return.
    for (Lane* lane : {&m_waitedFor, &m_ahead})
        lane->pool->waitForDone();
}

void ThumbnailRenderQueue::render(const QString& fileURL, const QUuid& id, Urgency urgency)
{
    // Any earlier render of the item is marked abandoned if it is under way, or taken out of its
    // lane if it still waits, so only this request can send a result. The item then goes to the
    // back of its lane.
    abandonRunning(id);
    dropWaiting(id);
    m_waiting.insert(id, {fileURL, urgency});
    laneFor(urgency).order.append(id);
    // Not at once: a keepOnly() that follows may drop what waits at the front.
    if (!m_dispatchPosted) {
        m_dispatchPosted = true;
        QMetaObject::invokeMethod(this, &ThumbnailRenderQueue::dispatch, Qt::QueuedConnection);
    }
}

void ThumbnailRenderQueue::keepOnly(const QList<QUuid>& ids)
{
    // Each wanted id gets its position in the list. The stable sort then orders each lane by that
    // rank, and every id left in a lane has one.
    QHash<QUuid, qsizetype> rank;
    rank.reserve(ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i)
        rank.insert(ids[i], i);
    for (Lane* lane : {&m_waitedFor, &m_ahead}) {
        for (const std::shared_ptr<Job>& job : std::as_const(lane->running))
            if (!rank.contains(job->id))
                job->abandoned = true;
        lane->order.removeIf([&](const QUuid& id) { return !rank.contains(id); });
        std::stable_sort(lane->order.begin(), lane->order.end(),
                         [&](const QUuid& a, const QUuid& b) { return rank.value(a) < rank.value(b); });
    }
    m_waiting.removeIf([&](const auto& entry) { return !rank.contains(entry.key()); });
    dispatch();
}

void ThumbnailRenderQueue::waitForDone()
{
    dispatch();
    // This loops because results sent by collect() may ask for new renders, which dispatch()
    // starts. It ends once neither lane has anything running; anything still waiting would already
    // be running.
    while (!m_waitedFor.running.isEmpty() || !m_ahead.running.isEmpty()) {
        for (Lane* lane : {&m_waitedFor, &m_ahead})
            lane->pool->waitForDone();
        collect();
    }
}

void ThumbnailRenderQueue::abandonRunning(const QUuid& id)
{
    for (Lane* lane : {&m_waitedFor, &m_ahead})
        for (const std::shared_ptr<Job>& job : std::as_const(lane->running))
            if (job->id == id)
                job->abandoned = true;
}

void ThumbnailRenderQueue::dropWaiting(const QUuid& id)
{
    const auto waiting = m_waiting.constFind(id);
    if (waiting == m_waiting.cend())
        return;
    laneFor(waiting->urgency).order.removeOne(id);
    m_waiting.erase(waiting);
}

void ThumbnailRenderQueue::dispatch()
{
    m_dispatchPosted = false;
    for (Lane* lane : {&m_waitedFor, &m_ahead}) {
        while (lane->running.size() < lane->capacity && !lane->order.isEmpty()) {
            const QUuid id = lane->order.takeFirst();
            // Every id in a lane's order also has an entry in m_waiting, because render() and
            // dropWaiting() always change the two together.
            start(*lane, id, m_waiting.take(id));
        }
    }
}

void ThumbnailRenderQueue::start(Lane& lane, const QUuid& id, const Waiting& waiting)
{
    auto job = std::make_shared<Job>();
    job->fileURL = waiting.fileURL;
    job->id = id;
    job->urgency = waiting.urgency;
    lane.running.append(job);
    // The task holds the job by shared pointer, so the job outlives its removal from the running
    // list.
    lane.pool->start([this, job] {
        // Dropped before its turn: it costs nothing.
        if (!job->abandoned) {
            // A picture read ahead must not take the processor from the interface or from the picture
            // the user waits for. A thread's priority cannot be raised again: only this pool's lower.
            if (job->urgency == Urgency::ahead)
                ThreadPriority::makeCurrentThreadBackground();
            // Looked at before the decode: bytes whole then are whole in the decode.
            job->fileWasWhole = ImageFileCompleteness::isWhole(job->fileURL);
            job->thumbnail = m_renderer(job->fileURL, [job] { return job->abandoned.load(); });
        }
        // This release store pairs with the acquire load in takeFinished(), so the thumbnail and
        // fileWasWhole written above are visible on the GUI thread.
        job->finished.store(true, std::memory_order_release);
        QMetaObject::invokeMethod(this, &ThumbnailRenderQueue::collect, Qt::QueuedConnection);
    });
}

std::shared_ptr<ThumbnailRenderQueue::Job> ThumbnailRenderQueue::takeFinished()
{
    for (Lane* lane : {&m_waitedFor, &m_ahead}) {
        for (qsizetype i = 0; i < lane->running.size(); ++i)
            if (lane->running[i]->finished.load(std::memory_order_acquire))
                return lane->running.takeAt(i);
    }
    return nullptr;
}

void ThumbnailRenderQueue::collect()
{
    // One at a time: a result sent may ask for renders that overtake the next one's.
    while (const std::shared_ptr<Job> job = takeFinished()) {
        // The job has already left its lane's running list, so its slot is refilled before its
        // result is sent.
        dispatch();
        // The flag is read at collection time, so a render abandoned after it finished still sends
        // nothing.
        if (!job->abandoned)
            emit rendered(job->id, job->thumbnail, job->fileWasWhole);
    }
}
