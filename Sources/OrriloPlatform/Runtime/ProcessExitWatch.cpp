/*
 * Watches a process through a pidfd_open descriptor and a socket notifier, and emits exited()
 * once.
 */
#include "OrriloPlatform/Runtime/ProcessExitWatch.h"

#include "OrriloPlatform/Runtime/SystemLog.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

ProcessExitWatch::ProcessExitWatch(qint64 processID, QObject* parent) : QObject(parent)
{
    m_descriptor = int(::syscall(SYS_pidfd_open, pid_t(processID), 0));
    if (m_descriptor < 0) {
        // ESRCH means the process is already gone, which is not logged.
        if (errno != ESRCH)
            SystemLog::log(QStringLiteral("Failed to watch a process for its end: ")
                           + QString::fromLocal8Bit(std::strerror(errno)));
        m_exited = true;
        // Queued with a zero timer, so the signal comes after the caller has had a chance to
        // connect to it.
        QTimer::singleShot(0, this, &ProcessExitWatch::exited);
        return;
    }
    // The descriptor turns readable once the process has ended.
    m_notifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ProcessExitWatch::finish);
}

ProcessExitWatch::~ProcessExitWatch()
{
    delete m_notifier;
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void ProcessExitWatch::finish()
{
    if (m_exited)
        return;
    m_exited = true;
    // The descriptor stays readable after the end, so the notifier is turned off to keep it from
    // firing again.
    m_notifier->setEnabled(false);
    emit exited();
}
