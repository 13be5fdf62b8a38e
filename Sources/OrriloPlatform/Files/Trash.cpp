#include "OrriloPlatform/Files/Trash.h"

#include "OrriloPlatform/Files/ExclusiveFile.h"
#include "OrriloPlatform/Files/FileEntry.h"
#include "OrriloPlatform/Files/FileRemoval.h"
#include "OrriloPlatform/Files/PathEncoding.h"
#include "OrriloPlatform/Files/UserFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

void setError(QString* errorDescription, const QString& description)
{
    if (errorDescription)
        *errorDescription = description;
}

bool entryExists(const QString& path) { return FileEntry::exists(path); }

// "<trash>/files/<name>" is described by "<trash>/info/<name>.trashinfo".
QString trashInfoPath(const QString& trashedPath)
{
    const QFileInfo trashed(trashedPath);
    QDir trash = trashed.dir();
    if (trash.dirName() != QLatin1String("files") || !trash.cdUp())
        return {};
    return trash.filePath(QStringLiteral("info/") + trashed.fileName() + QStringLiteral(".trashinfo"));
}

QString homeTrash()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return dataHome.isEmpty() ? QString() : dataHome + QStringLiteral("/Trash");
}

// The freedesktop record of a trashed file: its original path as URL-escaped bytes.
QByteArray trashInfo(const QString& path)
{
    return "[Trash Info]\nPath=" + PathEncoding::encode(path).toPercentEncoding("/") + "\nDeletionDate="
           + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() + '\n';
}

// The home Trash's own layout, for a name Qt cannot write: the record is made first under a free
// name (which reserves it), then the file is renamed beside it. A file on another file system
// than the home Trash is refused (no copying across).
std::optional<QString> moveToHomeTrashByBytes(const QString& path, QString* errorDescription)
{
    const QString trash = homeTrash();
    QString error;
    if (trash.isEmpty() || !UserFolder::make(trash + QStringLiteral("/files"), 0700, &error)
        || !UserFolder::make(trash + QStringLiteral("/info"), 0700, &error)) {
        setError(errorDescription, QStringLiteral("The Trash could not be made: %1").arg(error));
        return std::nullopt;
    }
    const QString name = QFileInfo(path).fileName();
    const QByteArray record = trashInfo(QFileInfo(path).absoluteFilePath());
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString trashedName = attempt == 1 ? name : name + QLatin1Char('.') + QString::number(attempt);
        const QString infoPath = trash + QStringLiteral("/info/") + trashedName + QStringLiteral(".trashinfo");
        if (!ExclusiveFile::create(infoPath, record, 0600, FileDurability::cached, &error)) {
            if (FileEntry::exists(infoPath))
                continue;
            setError(errorDescription, error);
            return std::nullopt;
        }
        const QString trashedPath = trash + QStringLiteral("/files/") + trashedName;
        if (ExclusiveFile::moveWithoutReplacing(path, trashedPath, &error))
            return trashedPath;
        FileRemoval::removeFile(infoPath);
        if (!FileEntry::exists(trashedPath) || !FileEntry::exists(path)) {
            setError(errorDescription, QStringLiteral("The file “%1” could not be moved to the Trash: %2")
                                           .arg(PathEncoding::readable(name), error));
            return std::nullopt;
        }
    }
    setError(errorDescription,
             QStringLiteral("The file “%1” could not be moved to the Trash.").arg(PathEncoding::readable(name)));
    return std::nullopt;
}

} // namespace

namespace Trash {

std::optional<QString> moveToTrash(const QString& path, QString* errorDescription)
{
    // Qt's Trash reaches files by names it can write as UTF-8 only: such a name is moved by bytes.
    if (PathEncoding::hasUndecodableBytes(path))
        return moveToHomeTrashByBytes(path, errorDescription);
    // Qt looks for the home Trash only when the data folder exists; without it, it may put the
    // file in a "files" folder under the working directory and still report success.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!dataHome.isEmpty())
        UserFolder::make(dataHome);

    QFile file(path);
    if (!file.moveToTrash()) {
        setError(errorDescription, file.errorString());
        return std::nullopt;
    }
    const QString trashedPath = file.fileName();
    const QString infoPath = trashInfoPath(trashedPath);
    if (!QDir::isAbsolutePath(trashedPath) || infoPath.isEmpty() || !QFileInfo::exists(infoPath)) {
        // Not a proper Trash: put the file back where it was.
        if (QFile::rename(trashedPath, path) && !infoPath.isEmpty())
            QFile::remove(infoPath);
        setError(errorDescription,
                 QStringLiteral("The file “%1” could not be moved to the Trash.").arg(QFileInfo(path).fileName()));
        return std::nullopt;
    }
    return trashedPath;
}

bool restore(const QString& trashedPath, const QString& destination, QString* errorDescription)
{
    if (!entryExists(trashedPath)) {
        setError(errorDescription,
                 QStringLiteral("The file “%1” is no longer in the Trash.").arg(QFileInfo(trashedPath).fileName()));
        return false;
    }
    if (entryExists(destination)) {
        setError(errorDescription,
                 QStringLiteral("A file named “%1” already exists.").arg(QFileInfo(destination).fileName()));
        return false;
    }
    // Never over an existing file: a file created meanwhile is kept.
    QString error;
    if (!ExclusiveFile::moveWithoutReplacing(trashedPath, destination, &error)) {
        setError(errorDescription, error);
        return false;
    }
    const QString infoPath = trashInfoPath(trashedPath);
    if (!infoPath.isEmpty())
        FileRemoval::removeFile(infoPath);
    return true;
}

} // namespace Trash
