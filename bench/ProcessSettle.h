#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QThread>

#include <unistd.h>

// User and system processor time of the process, in milliseconds.
inline double processorMilliseconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Fields 14 and 15 of the file, counted after the command name.
    return (fields.value(11).toLongLong() + fields.value(12).toLongLong()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Waits until the process has settled after its launch: at least 3 s after its start, and its
// processor time grew by less than 10 ms over the last half second (at most 30 s).
inline void waitUntilSettled(qint64 pid)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QList<double> samples{processorMilliseconds(pid)};
    while (sinceStart.elapsed() < 30000) {
        QThread::msleep(250);
        samples.append(processorMilliseconds(pid));
        if (sinceStart.elapsed() >= 3000 && samples.size() >= 3 && samples.last() - samples[samples.size() - 3] < 10)
            return;
    }
}
