/*
 * Runs work on one lazily started QThread by queueing calls to a context object that lives on that
 * thread. async, asyncAfter, context, and sync called from another thread each start the thread
 * once through start(). A started queue's destructor deletes the context on its own thread before
 * stopping the thread.
 */
#include "OrriloPlatform/Runtime/DispatchQueue.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

DispatchQueue::DispatchQueue(const QString& label) : m_label(label)
{
    m_thread = new QThread;
    m_thread->setObjectName(label);
    m_context = new QObject;
    m_context->moveToThread(m_thread);
}

void DispatchQueue::start() const
{
    // The thread starts with the first work given to it: a queue made at launch costs the launch
    // no thread.
    std::call_once(m_started, [this] {
        m_thread->start();
        m_running = true;
    });
}

QObject* DispatchQueue::context() const
{
    start();
    return m_context;
}

DispatchQueue::~DispatchQueue()
{
    QObject* context = m_context;
    // A thread that never started is deleted directly, since there is no event loop to ask.
    if (!m_running) {
        delete context;
        delete m_thread;
        return;
    }
    if (isCurrent())
        delete context;
    else
        QMetaObject::invokeMethod(
            context, [context] { delete context; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    // On its own thread the queue cannot wait for itself, so the thread object is deleted later
    // instead.
    if (!isCurrent()) {
        m_thread->wait();
        delete m_thread;
    } else {
        m_thread->deleteLater();
    }
}

bool DispatchQueue::isCurrent() const { return QThread::currentThread() == m_thread; }

void DispatchQueue::async(std::function<void()> work) const
{
    start();
    QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection);
}

void DispatchQueue::asyncAfter(int milliseconds, std::function<void()> work) const
{
    // The delay counts from now, not from when the queue gets to the request.
    const QDeadlineTimer deadline(milliseconds, Qt::PreciseTimer);
    QObject* context = this->context();
    QMetaObject::invokeMethod(
        context,
        [context, milliseconds, deadline, work = std::move(work)] {
            const int remaining = int(qMax<qint64>(0, deadline.remainingTime()));
            QTimer::singleShot(remaining, milliseconds < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer, context, work);
        },
        Qt::QueuedConnection);
}

void DispatchQueue::sync(const std::function<void()>& work) const
{
    // Runs inline, since blocking on its own thread would wait forever.
    if (isCurrent()) {
        work();
        return;
    }
    start();
    QMetaObject::invokeMethod(
        m_context, [&work] { work(); }, Qt::BlockingQueuedConnection);
}
