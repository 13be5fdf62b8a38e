#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

// The longest stretch this thread's event loop went without a turn: a timer asks for a turn every
// millisecond, and the longest time between two of its ticks is how long the loop was held, by one
// long piece of work or by a few back to back. What a user feels as a frozen window.
class EventLoopStall
{
public:
    EventLoopStall()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_tick.start();
    }

    // Starts a new measurement, counting from now.
    void restart()
    {
        m_longest = 0;
        m_last = m_clock.nsecsElapsed();
    }
    // Up to now, the stretch still running included.
    double longestMilliseconds() const { return double(std::max(m_longest, m_clock.nsecsElapsed() - m_last)) / 1e6; }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
