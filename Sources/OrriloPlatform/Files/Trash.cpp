#include "OrriloPlatform/Files/Trash.h"

#include "OrriloPlatform/Files/PathEncoding.h"
#include "OrriloPlatform/Files/UserFolder.h"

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

bool entryExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// "<trash>/files/<name>" is described by "<trash>/info/<name>.trashinfo".
QString trashInfoPath(const QString& trashedPath)
{
    const QFileInfo trashed(trashedPath);
    QDir trash = trashed.dir();
    if (trash.dirName() != QLatin1String("files") || !trash.cdUp())
        return {};
    return trash.filePath(QStringLiteral("info/") + trashed.fileName() + QStringLiteral(".trashinfo"));
}

} // namespace

namespace Trash {

std::optional<QString> moveToTrash(const QString& path, QString* errorDescription)
{
    // Qt's Trash reaches files by names it can write as UTF-8 only.
    if (PathEncoding::hasUndecodableBytes(path)) {
        setError(errorDescription, QStringLiteral("The file “%1” has a name that is not UTF-8 and cannot be moved to "
                                                  "the Trash from here.")
                                       .arg(PathEncoding::readable(QFileInfo(path).fileName())));
        return std::nullopt;
    }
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
    QFile file(trashedPath);
    // rename() refuses to replace an existing file, so a file created meanwhile is kept.
    if (!file.rename(destination)) {
        setError(errorDescription, file.errorString());
        return false;
    }
    const QString infoPath = trashInfoPath(trashedPath);
    if (!infoPath.isEmpty())
        QFile::remove(infoPath);
    return true;
}

} // namespace Trash
