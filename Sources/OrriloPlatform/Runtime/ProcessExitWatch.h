#pragma once

#include <QObject>

class QSocketNotifier;

// Tells when a process ends, whoever started it (a detached one as well): the kernel's descriptor
// of the process is watched on the event loop of the thread the object lives on. A process that
// cannot be watched (it is gone already, or the kernel has no such descriptors) counts as ended.
class ProcessExitWatch : public QObject
{
    Q_OBJECT

public:
    explicit ProcessExitWatch(qint64 processID, QObject* parent = nullptr);
    ~ProcessExitWatch() override;

    bool hasExited() const { return m_exited; }

signals:
    // Once, when the process has ended; from the event loop, never from the constructor.
    void exited();

private:
    void finish();

    int m_descriptor = -1;
    QSocketNotifier* m_notifier = nullptr;
    bool m_exited = false;
};
