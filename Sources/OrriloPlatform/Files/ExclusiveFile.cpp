/*
 * Creates files, and moves them, only onto free names, so the kernel itself refuses a name that is
 * taken. create writes the bytes, sets the mode, optionally syncs and then closes, keeping the
 * first error and removing its own file on any failure. moveWithoutReplacing falls back to a hard
 * link plus unlink where the non-replacing rename is unsupported.
 */
#include "OrriloPlatform/Files/ExclusiveFile.h"

#include "OrriloPlatform/Files/DescriptorWrite.h"
#include "OrriloPlatform/Files/PathEncoding.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ExclusiveFile {
namespace {

bool fail(QString* errorDescription, int error)
{
    if (errorDescription)
        *errorDescription = qt_error_string(error);
    return false;
}

} // namespace

unsigned defaultMode()
{
    // The umask can only be read by setting it, so it is put back at once; with umask 022 the
    // result is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool create(const QString& path, const QByteArray& contents, unsigned mode, FileDurability durability,
            QString* errorDescription)
{
    const QByteArray encoded = PathEncoding::encode(path);
    // O_EXCL with O_NOFOLLOW fails on any existing name, a dangling link included, so the file
    // unlinked after a failure is always one this call made.
    const int descriptor = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (descriptor < 0)
        return fail(errorDescription, errno);
    int error = DescriptorWrite::writeAll(descriptor, contents.constData(), size_t(contents.size()));
    bool written = error == 0;
    // fchmod: the mode given to open() is reduced by the umask.
    if (written && ::fchmod(descriptor, mode) != 0) {
        error = errno;
        written = false;
    }
    if (written && durability == FileDurability::synced && ::fsync(descriptor) != 0) {
        error = errno;
        written = false;
    }
    // A close error counts only when every earlier step succeeded, so the error reported is that
    // of the first step that failed.
    if (::close(descriptor) != 0 && written) {
        error = errno;
        written = false;
    }
    if (!written) {
        ::unlink(encoded.constData());
        return fail(errorDescription, error);
    }
    return true;
}

bool moveWithoutReplacing(const QString& from, const QString& to, QString* errorDescription)
{
    const QByteArray source = PathEncoding::encode(from);
    const QByteArray destination = PathEncoding::encode(to);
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

} // namespace ExclusiveFile
