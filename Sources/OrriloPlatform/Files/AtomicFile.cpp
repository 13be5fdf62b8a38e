#include "OrriloPlatform/Files/AtomicFile.h"

#include "OrriloPlatform/Files/ExclusiveFile.h"
#include "OrriloPlatform/Files/PathEncoding.h"
#include "OrriloPlatform/Runtime/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {
namespace {

bool fail(QString* errorDescription, int error)
{
    if (errorDescription)
        *errorDescription = qt_error_string(error);
    return false;
}

QString hiddenNameBeside(const QString& target)
{
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
           + QString::number(QRandomGenerator::global()->generate64(), 36);
}

// The rename is only as lasting as the folder entry that records it.
void syncFolder(const QString& folder)
{
    const int descriptor = ::open(PathEncoding::encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    // Best effort: the new contents are in place whatever this reports.
    ::fsync(descriptor);
    ::close(descriptor);
}

// Whether one of the links from `path` to its file lies in a folder that others can write and
// belongs to someone else. Such a link may have been planted to have us overwrite a file of
// theirs, as the kernel's protection of links in shared folders assumes; resolving it by name
// would get past that protection.
bool passesThroughAForeignLink(const QString& path)
{
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The kernel gives up after 40 links as well.
    for (int hop = 0; hop < 40; ++hop) {
        const QByteArray encoded = PathEncoding::encode(current);
        struct stat link
        {};
        if (::lstat(encoded.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            return false;
        const QString folder = QFileInfo(current).absolutePath();
        struct stat folderInfo
        {};
        if (::stat(PathEncoding::encode(folder).constData(), &folderInfo) == 0
            && (folderInfo.st_mode & (S_IWGRP | S_IWOTH)) != 0 && link.st_uid != ::geteuid())
            return true;
        const QString target = QFileInfo(current).symLinkTarget();
        if (target.isEmpty())
            return false;
        current = QDir::cleanPath(target);
    }
    return false;
}

} // namespace

bool write(const QString& path, const QByteArray& contents, const Options& options, QString* errorDescription)
{
    QString destination = path;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        if (passesThroughAForeignLink(path)) {
            SystemLog::log(
                QStringLiteral("Refused to write %1: it is a link of another user in a folder others can write")
                    .arg(path));
            return fail(errorDescription, EACCES);
        }
        destination = info.canonicalFilePath();
        if (destination.isEmpty())
            return fail(errorDescription, ENOENT);
    }
    const QByteArray destinationPath = PathEncoding::encode(destination);
    unsigned mode = ExclusiveFile::defaultMode();
    struct stat existing
    {};
    if (::stat(destinationPath.constData(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode))
            return fail(errorDescription, EISDIR);
        if (::access(destinationPath.constData(), W_OK) != 0)
            return fail(errorDescription, errno);
        mode = existing.st_mode & 07777;
    }
    if (options.mode)
        mode = *options.mode;

    QString temporary;
    QString error;
    bool created = false;
    if (options.temporaryPathFor) {
        temporary = options.temporaryPathFor(destination);
        created = ExclusiveFile::create(temporary, contents, mode, options.durability, &error);
    } else {
        // A name someone else took meanwhile is passed over for another.
        for (int attempt = 0; attempt < 16 && !created; ++attempt) {
            temporary = hiddenNameBeside(destination);
            created = ExclusiveFile::create(temporary, contents, mode, options.durability, &error);
            if (!created && error != qt_error_string(EEXIST))
                break;
        }
    }
    if (!created) {
        if (errorDescription)
            *errorDescription = error;
        return false;
    }
    const QByteArray temporaryPath = PathEncoding::encode(temporary);
    if (::rename(temporaryPath.constData(), destinationPath.constData()) != 0) {
        const int renameError = errno;
        ::unlink(temporaryPath.constData());
        return fail(errorDescription, renameError);
    }
    if (options.durability == FileDurability::synced)
        syncFolder(QFileInfo(destination).absolutePath());
    return true;
}

} // namespace AtomicFile
