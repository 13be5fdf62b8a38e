/*
 * Records the elapsed time at which each file in one folder was last closed after writing, keyed
 * by its name. The constructor starts the clock and opens a nonblocking inotify watch before the
 * thread starts. run() then stamps names into the map under the mutex, and closed() copies that
 * map under the same mutex. The destructor sets the stop flag, joins the thread, and only then
 * closes the descriptor.
 */
#include "CloseTimes.h"

#include <QFile>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

CloseTimes::CloseTimes(const QString& folder)
{
    m_clock.start();
    // If either inotify call fails, no thread starts, so isValid() is false and closed() stays
    // empty.
    m_descriptor = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (m_descriptor < 0
        || ::inotify_add_watch(m_descriptor, QFile::encodeName(folder).constData(), IN_CLOSE_WRITE) < 0)
        return;
    m_thread = std::thread([this] { run(); });
}

CloseTimes::~CloseTimes()
{
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

QHash<QString, qint64> CloseTimes::closed() const
{
    QMutexLocker lock(&m_mutex);
    return m_closed;
}

void CloseTimes::run()
{
    alignas(inotify_event) char buffer[16 * 1024];
    while (!m_stopping) {
        pollfd ready{m_descriptor, POLLIN, 0};
        // The 50 ms timeout lets the loop notice m_stopping at most about 50 ms after the
        // destructor sets it.
        if (::poll(&ready, 1, 50) <= 0)
            continue;
        const ssize_t count = ::read(m_descriptor, buffer, sizeof buffer);
        // One stamp per read: every event of that batch gets the same time.
        const qint64 at = m_clock.elapsed();
        // Each record is a fixed header plus len bytes of name; a failed read returns -1 and skips
        // the loop.
        for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= count;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            // Events without a name (len 0) are skipped.
            if (event->len > 0) {
                QMutexLocker lock(&m_mutex);
                // insert overwrites, so a name closed twice keeps its later time.
                m_closed.insert(QFile::decodeName(event->name), at);
            }
            offset += ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
        }
    }
}
