#include "Editor/Logging/EditorInteractionLogger.h"

#include "OrriloPlatform/Files/RegularFile.h"
#include "OrriloPlatform/Files/UserFolder.h"
#include "OrriloPlatform/Runtime/DispatchQueue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

namespace {

// The fallback lies in a folder every user can write to, and lines name the user's files: only a
// file of this user's own, readable by the user alone, takes them.
void append(const QString& path, const QByteArray& data) { RegularFile::appendToOwnFile(path, data); }

} // namespace

EditorInteractionLogger::EditorInteractionLogger(const QString& logFilePath, const QString& fallbackLogFilePath,
                                                 const QString& queueLabel)
    : m_logFilePath(logFilePath), m_fallbackLogFilePath(fallbackLogFilePath),
      m_queue(std::make_unique<DispatchQueue>(queueLabel))
{
    UserFolder::make(QFileInfo(logFilePath).absolutePath());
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
