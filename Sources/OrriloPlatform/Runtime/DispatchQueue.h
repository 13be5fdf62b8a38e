#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>

class QThread;

// A named serial queue: one thread with its own event loop, so timers and socket notifiers created
// on it (through context()) run there too. Needs a QCoreApplication.
class DispatchQueue
{
public:
    explicit DispatchQueue(const QString& label);
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    QString label() const { return m_label; }
    bool isCurrent() const;
    // An object that lives on the queue's thread: parent for timers and notifiers of the queue.
    QObject* context() const;

    void async(std::function<void()> work) const;
    void asyncAfter(int milliseconds, std::function<void()> work) const;
    // Runs the work and waits for it; inline when already on this queue.
    void sync(const std::function<void()>& work) const;

private:
    void start() const;

    QString m_label;
    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;
    mutable std::once_flag m_started;
    mutable std::atomic<bool> m_running = false;
};
