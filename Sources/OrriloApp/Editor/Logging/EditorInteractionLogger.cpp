#include "Editor/Logging/EditorInteractionLogger.h"

#include "OrriloPlatform/Runtime/DispatchQueue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Appends the bytes in one write, so lines of other processes never land inside ours. The file is
// opened without following a symbolic link and written only when it is a regular file of this
// user: the fallback lies in a folder every user can write to. New files are readable by the user
// alone, since lines name the user's files.
void append(const QString& path, const QByteArray& data)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(),
                                  O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (descriptor < 0)
        return;
    struct stat status
    {};
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid()) {
        ssize_t written = 0;
        do {
            written = ::write(descriptor, data.constData(), size_t(data.size()));
        } while (written < 0 && errno == EINTR);
    }
    ::close(descriptor);
}

} // namespace

EditorInteractionLogger::EditorInteractionLogger(const QString& logFilePath, const QString& fallbackLogFilePath,
                                                 const QString& queueLabel)
    : m_logFilePath(logFilePath), m_fallbackLogFilePath(fallbackLogFilePath),
      m_queue(std::make_unique<DispatchQueue>(queueLabel))
{
    QDir().mkpath(QFileInfo(logFilePath).absolutePath());
}

EditorInteractionLogger::~EditorInteractionLogger() = default;

QString EditorInteractionLogger::standardFallbackLogFilePath()
{
    return QStringLiteral("/tmp/orrilo-editor-interactions.log");
}

QByteArray EditorInteractionLogger::line(const QString& message)
{
    const QString time = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // Text that has no exact UTF-8 form (a lone surrogate) is dropped rather than altered.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    QByteArray data = encoder.encode(time + QLatin1Char(' ') + message + QLatin1Char('\n'));
    return encoder.hasError() ? QByteArray() : data;
}

void EditorInteractionLogger::log(const QString& message) const
{
    m_queue->sync([this, &message] {
        const QByteArray data = line(message);
        if (data.isEmpty())
            return;
        append(m_logFilePath, data);
        append(m_fallbackLogFilePath, data);
    });
}
