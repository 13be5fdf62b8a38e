/*
 * Starts a shell loop pinned by taskset to one processor and kills it on destruction. It also
 * picks usable processors from this process's affinity mask, and pins the calling thread for a
 * while so that a process started meanwhile inherits that single processor.
 */
#include "BusyLoop.h"

#include <csignal>
#include <sched.h>

BusyLoop::BusyLoop(int processor)
{
    m_process.start(QStringLiteral("taskset"), {QStringLiteral("-c"), QString::number(processor), QStringLiteral("sh"),
                                                QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
    // Waits up to 10 s for the start; isRunning() tells whether the loop came up.
    m_process.waitForStarted(10000);
}

BusyLoop::~BusyLoop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_process.processId()), SIGKILL);
    m_process.waitForFinished(5000);
}

std::optional<QList<int>> BusyLoop::processors(int count)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return std::nullopt;
    QList<int> found;
    // Scans in order and stops once `count` are found, so allowed {0, 2, 3} with a count of 2
    // gives [0, 2].
    for (int processor = 0; processor < CPU_SETSIZE && found.size() < count; ++processor)
        if (CPU_ISSET(processor, &allowed))
            found.append(processor);
    if (found.size() < count)
        return std::nullopt;
    return found;
}

bool BusyLoop::startPinned(int processor, const std::function<void()>& start)
{
    const Pin pin(processor);
    if (!pin.isPinned())
        return false;
    start();
    return true;
}

// The previous mask is kept as the raw bytes of a cpu_set_t, for the destructor to restore.
BusyLoop::Pin::Pin(int processor) : m_before(sizeof(cpu_set_t), '\0')
{
    auto* before = reinterpret_cast<cpu_set_t*>(m_before.data());
    if (::sched_getaffinity(0, sizeof(cpu_set_t), before) != 0)
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    // Only a pin that succeeded is undone later.
    m_pinned = ::sched_setaffinity(0, sizeof one, &one) == 0;
}

BusyLoop::Pin::~Pin()
{
    if (m_pinned)
        ::sched_setaffinity(0, sizeof(cpu_set_t), reinterpret_cast<const cpu_set_t*>(m_before.constData()));
}
