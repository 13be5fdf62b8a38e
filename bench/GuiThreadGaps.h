#pragma once

#include <QFile>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <unistd.h>

// The longest stretch the GUI thread (the process's main thread) spends outside its event loop's
// wait: a thread of its own looks every millisecond at the system call the main thread is in, and
// a stretch runs for as long as that is not the wait for events (poll). Time the main thread is
// kept off the processor counts too: the interface stands still all the same. Sleeps between looks.
// Of this process, or of another one this process started.
class GuiThreadGaps
{
public:
    explicit GuiThreadGaps(qint64 process = ::getpid())
        : m_file(QStringLiteral("/proc/%1/task/%1/syscall").arg(process)), m_thread([this] { sample(); })
    {
    }
    ~GuiThreadGaps()
    {
        m_stopping = true;
        m_thread.join();
    }
    GuiThreadGaps(const GuiThreadGaps&) = delete;
    GuiThreadGaps& operator=(const GuiThreadGaps&) = delete;

    // Starts a new measure.
    void reset() { m_resetRequested = true; }
    // The longest stretch outside the wait since the last reset, in milliseconds.
    double longestMilliseconds() const { return m_longestMicroseconds.load() / 1000.0; }

private:
    // poll, select, ppoll, pselect6, epoll_wait, epoll_pwait: the event loop's waits on x86-64.
    static bool isWaiting(const QByteArray& line)
    {
        const int number = line.left(line.indexOf(' ')).toInt();
        return !line.startsWith("running")
               && (number == 7 || number == 23 || number == 232 || number == 270 || number == 271 || number == 281);
    }

    void sample()
    {
        using Clock = std::chrono::steady_clock;
        QFile file(m_file);
        std::optional<Clock::time_point> outsideSince;
        while (!m_stopping) {
            const Clock::time_point now = Clock::now();
            if (m_resetRequested.exchange(false)) {
                m_longestMicroseconds = 0;
                outsideSince.reset();
            }
            QByteArray line;
            if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
                line = file.read(256);
                file.close();
            }
            if (isWaiting(line)) {
                outsideSince.reset();
            } else {
                if (!outsideSince)
                    outsideSince = now;
                const qint64 stretch =
                    std::chrono::duration_cast<std::chrono::microseconds>(now - *outsideSince).count();
                m_longestMicroseconds = std::max<qint64>(m_longestMicroseconds.load(), stretch);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    QString m_file;
    std::atomic<bool> m_stopping = false;
    std::atomic<bool> m_resetRequested = false;
    std::atomic<qint64> m_longestMicroseconds = 0;
    std::thread m_thread;
};
