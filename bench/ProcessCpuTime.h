#pragma once

#include <QDir>
#include <QFile>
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
