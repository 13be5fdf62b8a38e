#pragma once

#include <QList>
#include <QProcess>
#include <functional>
#include <optional>

// A loop that takes all it can of one processor, until it goes.
class BusyLoop
{
public:
    explicit BusyLoop(int processor);
    ~BusyLoop();
    BusyLoop(const BusyLoop&) = delete;
    BusyLoop& operator=(const BusyLoop&) = delete;

    bool isRunning() const { return m_process.state() == QProcess::Running; }

    // The first `count` processors this process may run on; none when it may run on fewer.
    static std::optional<QList<int>> processors(int count);
    // Runs `start` with the calling thread pinned to one processor, so a process it starts (and every
    // thread of that process) runs there; the thread's own processors are given back after.
    static bool startPinned(int processor, const std::function<void()>& start);
    // Pins the calling thread to one processor until the object goes.
    class Pin
    {
    public:
        explicit Pin(int processor);
        ~Pin();
        bool isPinned() const { return m_pinned; }

    private:
        bool m_pinned = false;
        QByteArray m_before;
    };

private:
    QProcess m_process;
};
