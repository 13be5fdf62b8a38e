#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>
#include <atomic>
#include <thread>

// When each file in a folder was closed after writing, as inotify tells it the moment it happens.
class CloseTimes
{
public:
    explicit CloseTimes(const QString& folder);
    ~CloseTimes();
    CloseTimes(const CloseTimes&) = delete;
    CloseTimes& operator=(const CloseTimes&) = delete;

    bool isValid() const { return m_thread.joinable(); }
    qint64 now() const { return m_clock.elapsed(); }
    // The names closed so far, with the time of their last close on now()'s clock.
    QHash<QString, qint64> closed() const;

private:
    void run();

    QElapsedTimer m_clock;
    int m_descriptor = -1;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
    mutable QMutex m_mutex;
    QHash<QString, qint64> m_closed;
};
