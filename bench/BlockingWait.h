#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

// Runs this thread's events until `done` holds or the time is up, asleep while no event comes: a
// benchmark that polls in a loop spends the processor it is meant to measure. `done` is checked
// after every event, so it must only change through events delivered to this thread (queued
// results, timers, paints).
template <typename Predicate>
bool waitUntil(Predicate done, int timeoutMilliseconds)
{
    const QDeadlineTimer deadline(timeoutMilliseconds, Qt::PreciseTimer);
    // Wakes the last wait should nothing else happen.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        if (!wake.isActive())
            wake.start(int(std::max<qint64>(1, deadline.remainingTime())));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs this thread's events for the whole time, asleep between them.
inline void runEventsFor(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds, Qt::PreciseTimer);
    waitUntil([&] { return deadline.hasExpired(); }, milliseconds);
}
