/*
 * Moves files to the desktop trash through QFile and moves them back, reporting failures as text
 * through an optional out-parameter. Restoring renames the trashed entry to its destination, then
 * deletes its .trashinfo record, which sits in the info directory beside the trash's files
 * directory.
 */
#include "Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void setError(QString* errorDescription, const QString& description)
{
    if (errorDescription)
        *errorDescription = description;
}

bool entryExists(const QString& path)
{
    const QFileInfo info(path);
    // isSymLink also counts a dangling link, which exists() reports as missing because it follows
    // the link.
    return info.exists() || info.isSymLink();
}

// "<trash>/files/<name>" is described by "<trash>/info/<name>.trashinfo".
QString trashInfoPath(const QString& trashedPath)
{
    const QFileInfo trashed(trashedPath);
    QDir trash = trashed.dir();
    // A path not directly inside a directory named files, or one with no parent to climb to, gives
    // an empty path, so restore removes no record.
    if (trash.dirName() != QLatin1String("files") || !trash.cdUp())
        return {};
    return trash.filePath(QStringLiteral("info/") + trashed.fileName() + QStringLiteral(".trashinfo"));
}

} // namespace

namespace Trash {

std::optional<QString> moveToTrash(const QString& path, QString* errorDescription)
{
    QFile file(path);
    if (!file.moveToTrash()) {
        setError(errorDescription, file.errorString());
        return std::nullopt;
    }
    // After a successful move, fileName() is the entry's path inside the trash, the path restore
    // takes.
    return file.fileName();
}

bool restore(const QString& trashedPath, const QString& destination, QString* errorDescription)
{
    if (!entryExists(trashedPath)) {
        setError(errorDescription, QStringLiteral("The file “%1” is no longer in the Trash.").arg(QFileInfo(trashedPath).fileName()));
        return false;
    }
    if (entryExists(destination)) {
        setError(errorDescription, QStringLiteral("A file named “%1” already exists.").arg(QFileInfo(destination).fileName()));
        return false;
    }
    QFile file(trashedPath);
    // rename() refuses to replace an existing file, so a file created meanwhile is kept.
    if (!file.rename(destination)) {
        setError(errorDescription, file.errorString());
        return false;
    }
    const QString infoPath = trashInfoPath(trashedPath);
    // The record's removal may fail without effect on the result, since the file is already back.
    if (!infoPath.isEmpty())
        QFile::remove(infoPath);
    return true;
}

} // namespace Trash
