#include "OrriloPlatform/Files/Trash.h"

#include "OrriloPlatform/Files/ExclusiveFile.h"
#include "OrriloPlatform/Files/FileEntry.h"
#include "OrriloPlatform/Files/FileRemoval.h"
#include "OrriloPlatform/Files/PathEncoding.h"
#include "OrriloPlatform/Files/UserFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Names tried in one Trash before giving up: "<name>", then "<name>.2" and on.
constexpr int maximumNames = 1000;

void setError(QString* errorDescription, const QString& description)
{
    if (errorDescription)
        *errorDescription = description;
}

// A name as one line of a message: a newline in it would split the log's line.
QString shownName(const QString& name)
{
    QString shown = PathEncoding::readable(name);
    for (QChar& character : shown)
        if (character.unicode() < 0x20 || character.unicode() == 0x7F)
            character = QChar::ReplacementCharacter;
    return shown;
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

std::optional<struct stat> statOf(const QString& path, bool followLinks)
{
    struct stat info
    {};
    const QByteArray encoded = PathEncoding::encode(path);
    const int result = followLinks ? ::stat(encoded.constData(), &info) : ::lstat(encoded.constData(), &info);
    return result == 0 ? std::optional(info) : std::nullopt;
}

QString parentOf(const QString& path) { return QFileInfo(path).path(); }

// The device of the nearest folder on the way to `path` that exists: where a folder made at the path
// would live.
std::optional<dev_t> deviceOfNearest(QString path)
{
    for (;;) {
        if (const auto info = statOf(path, true))
            return info->st_dev;
        const QString parent = parentOf(path);
        if (parent == path)
            return std::nullopt;
        path = parent;
    }
}

// Where other users may write (the top of a shared file system), a Trash folder is never a link
// and never another user's; in the home folder a link the user made is followed.
enum class Sharing { home, shared };

// A folder of the user's own, made 0700 when missing.
bool makeOwnFolder(const QString& path, Sharing sharing, QString* error)
{
    if (::mkdir(PathEncoding::encode(path).constData(), 0700) != 0 && errno != EEXIST) {
        *error = qt_error_string(errno);
        return false;
    }
    const auto info = statOf(path, sharing == Sharing::home);
    if (!info) {
        *error = qt_error_string(errno);
        return false;
    }
    if (!S_ISDIR(info->st_mode) || (sharing == Sharing::shared && info->st_uid != ::geteuid())) {
        *error = qt_error_string(ENOTDIR);
        return false;
    }
    return true;
}

bool makeTrashFolders(const QString& trash, Sharing sharing, QString* error)
{
    return makeOwnFolder(trash, sharing, error) && makeOwnFolder(trash + QStringLiteral("/files"), sharing, error)
           && makeOwnFolder(trash + QStringLiteral("/info"), sharing, error);
}

struct TrashFolder
{
    QString path;
    // The top of the file system whose Trash it is; empty for the home Trash. Records in such a Trash
    // name the file relative to it.
    QString topDirectory;
};

QString canonicalFolder(const QString& folder)
{
    char resolved[PATH_MAX];
    if (!::realpath(PathEncoding::encode(folder).constData(), resolved))
        return {};
    return PathEncoding::decode(QByteArray(resolved));
}

// The top of the file system that holds the folder: the last folder on the way up on that device.
QString topDirectoryOf(const QString& folder, dev_t device)
{
    QString top = canonicalFolder(folder);
    if (top.isEmpty())
        return {};
    while (top != QLatin1String("/")) {
        const QString parent = parentOf(top);
        const auto info = statOf(parent, true);
        if (!info || info->st_dev != device)
            break;
        top = parent;
    }
    return top;
}

std::optional<TrashFolder> trashFor(const QString& path, dev_t device, QString* errorDescription)
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QString error;
    if (!dataHome.isEmpty() && deviceOfNearest(dataHome) == device) {
        const QString home = dataHome + QStringLiteral("/Trash");
        if (UserFolder::make(dataHome, 0755, &error) && makeTrashFolders(home, Sharing::home, &error))
            return TrashFolder{home, {}};
        setError(errorDescription, QStringLiteral("The Trash could not be made: %1").arg(error));
        return std::nullopt;
    }
    const QString top = topDirectoryOf(parentOf(path), device);
    if (!top.isEmpty()) {
        const QString base = top == QLatin1String("/") ? QString() : top;
        const QString uid = QString::number(::geteuid());
        // An administrator's shared Trash: a real folder, sticky, so that users cannot take each
        // other's folders in it.
        const QString shared = base + QStringLiteral("/.Trash");
        const auto sharedInfo = statOf(shared, false);
        if (sharedInfo && S_ISDIR(sharedInfo->st_mode) && (sharedInfo->st_mode & S_ISVTX)
            && makeTrashFolders(shared + QLatin1Char('/') + uid, Sharing::shared, &error))
            return TrashFolder{shared + QLatin1Char('/') + uid, top};
        const QString own = base + QStringLiteral("/.Trash-") + uid;
        if (makeTrashFolders(own, Sharing::shared, &error))
            return TrashFolder{own, top};
    }
    setError(errorDescription,
             QStringLiteral("The file “%1” is on a file system without a Trash: %2")
                 .arg(shownName(QFileInfo(path).fileName()), error.isEmpty() ? qt_error_string(ENOENT) : error));
    return std::nullopt;
}

// The freedesktop record of a trashed file: its original path as URL-escaped bytes, relative to the
// top of its file system in a Trash there.
QByteArray trashInfo(const QString& path, const QString& topDirectory)
{
    QByteArray original = PathEncoding::encode(path);
    if (!topDirectory.isEmpty()) {
        QByteArray top = PathEncoding::encode(topDirectory);
        if (!top.endsWith('/'))
            top += '/';
        if (original.startsWith(top))
            original = original.mid(top.size());
    }
    return "[Trash Info]\nPath=" + original.toPercentEncoding("/") + "\nDeletionDate="
           + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() + '\n';
}

} // namespace

namespace Trash {

std::optional<QString> moveToTrash(const QString& given, QString* errorDescription)
{
    const QString path = QDir::cleanPath(QFileInfo(given).absoluteFilePath());
    const QString name = QFileInfo(path).fileName();
    const auto file = statOf(path, false);
    if (!file) {
        const QString reason = qt_error_string(errno);
        setError(errorDescription,
                 QStringLiteral("The file “%1” could not be moved to the Trash: %2").arg(shownName(name), reason));
        return std::nullopt;
    }
    const auto trash = trashFor(path, file->st_dev, errorDescription);
    if (!trash)
        return std::nullopt;
    const QByteArray record = trashInfo(path, trash->topDirectory);
    const auto failed = [&](const QString& reason) {
        setError(errorDescription,
                 QStringLiteral("The file “%1” could not be moved to the Trash: %2").arg(shownName(name), reason));
        return std::nullopt;
    };
    QString error;
    for (int attempt = 1; attempt <= maximumNames; ++attempt) {
        const QString trashedName = attempt == 1 ? name : name + QLatin1Char('.') + QString::number(attempt);
        // The record comes first and reserves the name; a record that cannot be written whole (a
        // name too long for it, a disk out of space or inodes) leaves nothing, and the file stays.
        const QString infoPath = trash->path + QStringLiteral("/info/") + trashedName + QStringLiteral(".trashinfo");
        if (!ExclusiveFile::create(infoPath, record, 0600, FileDurability::cached, &error)) {
            if (FileEntry::exists(infoPath))
                continue;
            return failed(error);
        }
        const QString trashedPath = trash->path + QStringLiteral("/files/") + trashedName;
        if (ExclusiveFile::moveWithoutReplacing(path, trashedPath, &error))
            return trashedPath;
        FileRemoval::removeFile(infoPath);
        // A file without a record holds the name: the next one.
        if (!FileEntry::exists(trashedPath) || !FileEntry::exists(path))
            return failed(error);
    }
    return failed(qt_error_string(EEXIST));
}

bool restore(const QString& trashedPath, const QString& destination, QString* errorDescription)
{
    if (!FileEntry::exists(trashedPath)) {
        setError(errorDescription, QStringLiteral("The file “%1” is no longer in the Trash.")
                                       .arg(shownName(QFileInfo(trashedPath).fileName())));
        return false;
    }
    if (FileEntry::exists(destination)) {
        setError(errorDescription,
                 QStringLiteral("A file named “%1” already exists.").arg(shownName(QFileInfo(destination).fileName())));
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
