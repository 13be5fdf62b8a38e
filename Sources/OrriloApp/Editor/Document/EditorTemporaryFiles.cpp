#include "Editor/Document/EditorTemporaryFiles.h"

#include "OrriloPlatform/Files/FileEntry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace EditorTemporaryFiles {
namespace {

const QLatin1String prefix(".orrilo-edit-");

} // namespace

QString pathBeside(const QString& target)
{
    const QFileInfo info(target);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("tmp") : info.suffix();
    return info.dir().filePath(prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.')
                               + suffix);
}

bool isTemporary(const QString& path) { return QFileInfo(path).fileName().startsWith(prefix); }

void removeStale(const QString& folder)
{
    const QDir directory(folder);
    const qint64 cutoff = QDateTime::currentSecsSinceEpoch() - std::chrono::seconds(staleAge).count();
    const QStringList names = directory.entryList({prefix + QLatin1Char('*')},
                                                  QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = directory.filePath(name);
        // The entry itself, never what a link points at.
        const std::optional<FileEntry> entry = FileEntry::itself(path);
        if (!entry || !entry->isRegularFile() || entry->modificationSeconds >= cutoff)
            continue;
        QFile::remove(path);
    }
}

} // namespace EditorTemporaryFiles
