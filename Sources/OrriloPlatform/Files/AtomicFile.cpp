#include "OrriloPlatform/Files/AtomicFile.h"

#include "OrriloPlatform/Files/ExclusiveFile.h"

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
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    // Best effort: the new contents are in place whatever this reports.
    ::fsync(descriptor);
    ::close(descriptor);
}

} // namespace

bool write(const QString& path, const QByteArray& contents, const Options& options, QString* errorDescription)
{
    QString destination = path;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        destination = info.canonicalFilePath();
        if (destination.isEmpty())
            return fail(errorDescription, ENOENT);
    }
    const QByteArray destinationPath = QFile::encodeName(destination);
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
    const QByteArray temporaryPath = QFile::encodeName(temporary);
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
