#include "Editor/Export/EditorFileWriter.h"

#include "Editor/Document/EditorTemporaryFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace EditorFileWriter {

namespace {

QString errorText(int error) { return qt_error_string(error); }

bool fail(QString* errorDescription, int error)
{
    if (errorDescription)
        *errorDescription = errorText(error);
    return false;
}

// Writes the whole file at `path`, which must not exist yet, and forces it to the disk.
bool writeFresh(const QByteArray& path, const QByteArray& data, mode_t mode, int* error)
{
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (descriptor < 0) {
        *error = errno;
        return false;
    }
    const char* cursor = data.constData();
    qsizetype remaining = data.size();
    while (remaining > 0) {
        const ssize_t written = ::write(descriptor, cursor, size_t(remaining));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            *error = written < 0 ? errno : EIO;
            ::close(descriptor);
            ::unlink(path.constData());
            return false;
        }
        cursor += written;
        remaining -= written;
    }
    // fchmod: the mode given to open() is reduced by the umask.
    if (::fchmod(descriptor, mode) != 0 || ::fsync(descriptor) != 0) {
        *error = errno;
        ::close(descriptor);
        ::unlink(path.constData());
        return false;
    }
    if (::close(descriptor) != 0) {
        *error = errno;
        ::unlink(path.constData());
        return false;
    }
    return true;
}

mode_t defaultFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

QString temporaryPath(const QString& target) { return EditorTemporaryFiles::pathBeside(target); }

bool writeImageData(const QByteArray& data, const QString& target, QString* errorDescription)
{
    QString destination = target;
    const QFileInfo info(target);
    if (info.isSymLink()) {
        destination = info.canonicalFilePath();
        if (destination.isEmpty())
            return fail(errorDescription, ENOENT);
    }
    const QByteArray destinationPath = QFile::encodeName(destination);
    mode_t mode = defaultFileMode();
    struct stat existing
    {};
    if (::stat(destinationPath.constData(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode))
            return fail(errorDescription, EISDIR);
        if (::access(destinationPath.constData(), W_OK) != 0)
            return fail(errorDescription, errno);
        mode = existing.st_mode & 07777;
    }
    const QByteArray temporary = QFile::encodeName(temporaryPath(destination));
    int error = 0;
    if (!writeFresh(temporary, data, mode, &error))
        return fail(errorDescription, error);
    if (::rename(temporary.constData(), destinationPath.constData()) != 0) {
        error = errno;
        ::unlink(temporary.constData());
        return fail(errorDescription, error);
    }
    return true;
}

bool writeNewFile(const QByteArray& data, const QString& target, bool ownerOnly, QString* errorDescription)
{
    const QByteArray temporary = QFile::encodeName(temporaryPath(target));
    int error = 0;
    if (!writeFresh(temporary, data, ownerOnly ? 0600 : defaultFileMode(), &error))
        return fail(errorDescription, error);
    // Put the file in place only if the name is still free.
    if (!moveWithoutReplacing(QFile::decodeName(temporary), target, errorDescription)) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

bool moveWithoutReplacing(const QString& from, const QString& to, QString* errorDescription)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray destination = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, destination.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return fail(errorDescription, errno);
    // A file system without that rename: a hard link refuses an existing name as well.
    if (::link(source.constData(), destination.constData()) != 0)
        return fail(errorDescription, errno);
    ::unlink(source.constData());
    return true;
}

} // namespace EditorFileWriter
