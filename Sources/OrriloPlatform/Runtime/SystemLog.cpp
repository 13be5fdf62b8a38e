/*
 * Writes each message as one line to standard error and to syslog at notice level. Newlines become
 * spaces first, and one mutex serialises every writer, including the lazy openlog call.
 */
#include "OrriloPlatform/Runtime/SystemLog.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>

#include <syslog.h>
#include <unistd.h>

namespace SystemLog {
namespace {

QMutex& logMutex()
{
    static QMutex mutex;
    return mutex;
}

void writeLine(const QByteArray& line, const QByteArray& syslogText)
{
    QMutexLocker lock(&logMutex());
    static bool opened = false;
    if (!opened) {
        ::openlog(nullptr, LOG_PID, LOG_USER);
        opened = true;
    }
    // One write per line, so lines of several threads or processes never interleave.
    const char* data = line.constData();
    qsizetype remaining = line.size();
    // write may take only part of the line. The loop resumes after what was written and stops on
    // an error or a zero result; syslog still gets the text.
    while (remaining > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, size_t(remaining));
        if (written <= 0)
            break;
        data += written;
        remaining -= written;
    }
    ::syslog(LOG_NOTICE, "%s", syslogText.constData());
}

QByteArray oneLine(const QString& message)
{
    QString text = message;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.toUtf8();
}

} // namespace

void log(const QString& message)
{
    const QByteArray text = oneLine(message);
    writeLine(text + '\n', text);
}

void log(const QString& subsystem, const QString& category, const QString& message)
{
    const QByteArray text = oneLine(message);
    // Standard error gets the message alone. Only syslog gets the "[subsystem:category]" prefix,
    // flattened with the rest.
    writeLine(text + '\n', oneLine(QStringLiteral("[%1:%2] %3").arg(subsystem, category, message)));
}

} // namespace SystemLog
