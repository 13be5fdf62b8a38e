#pragma once

#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>
#include <QtGlobal>

// Nanoseconds the process's threads have spent on a CPU so far (the sum of /proc/<pid>/task/*/schedstat).
inline qint64 cpuNanoseconds(qint64 pid)
{
    qint64 total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly))
            total += schedstat.readAll().split(' ').value(0).toLongLong();
    }
    return total;
}

// The time on a CPU of each thread of the process so far, by thread id.
inline QHash<qint64, qint64> threadCpuNanoseconds(qint64 pid)
{
    QHash<qint64, qint64> threads;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly))
            threads.insert(task.toLongLong(), schedstat.readAll().split(' ').value(0).toLongLong());
    }
    return threads;
}

// Nanoseconds the process has spent on a CPU since `before` (taken with threadCpuNanoseconds()): a
// thread that ended meanwhile takes its time with it, so only the threads still running count, each
// from when it was taken (or from its start).
inline qint64 cpuNanosecondsSince(qint64 pid, const QHash<qint64, qint64>& before)
{
    qint64 total = 0;
    const QHash<qint64, qint64> now = threadCpuNanoseconds(pid);
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        total += it.value() - before.value(it.key(), 0);
    return total;
}
