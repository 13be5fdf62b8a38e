/*
 * Copies, removes and replaces file trees by recursing over lstat results, so links are recreated
 * or unlinked, never followed. copyTree dispatches on the entry's kind, and removeTree mirrors it
 * depth first. replaceItem puts a prepared item in place by an atomic exchange, or else by moving
 * the old item to a hidden name. It discards the old item only afterwards, and errors stop at the
 * first failing entry.
 */
#include "OrriloPlatform/Files/FileCopy.h"

#include "OrriloPlatform/Files/DescriptorWrite.h"
#include "OrriloPlatform/Files/PathEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString& path) { return PathEncoding::encode(path); }

bool fail(QString* errorDescription, int error)
{
    if (errorDescription)
        *errorDescription = QString::fromLocal8Bit(std::strerror(error));
    return false;
}

bool copyFileContents(const QByteArray& source, const QByteArray& destination, mode_t mode, QString* error)
{
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail(error, errno);
    // O_EXCL makes an existing destination fail instead of being overwritten; the umask still
    // reduces this creation mode, which the chmod after close sets back in full.
    const int out = ::open(destination.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    if (out < 0) {
        const int saved = errno;
        ::close(in);
        return fail(error, saved);
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t count = ::read(in, buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0 && errno == EINTR)
            continue;
        const int failure = count < 0 ? errno : DescriptorWrite::writeAll(out, buffer, size_t(count));
        if (failure != 0) {
            ::close(in);
            ::close(out);
            return fail(error, failure);
        }
    }
    ::close(in);
    // A short write surfaces at close on some file systems.
    if (::fsync(out) != 0 && errno != EINVAL) {
        const int saved = errno;
        ::close(out);
        return fail(error, saved);
    }
    if (::close(out) != 0)
        return fail(error, errno);
    ::chmod(destination.constData(), mode & 07777);
    return true;
}

bool copyTree(const QByteArray& source, const QByteArray& destination, QString* error)
{
    struct stat info;
    if (::lstat(source.constData(), &info) != 0)
        return fail(error, errno);
    if (S_ISLNK(info.st_mode)) {
        // A link's st_size is the length of its target, given one extra byte here; where it
        // reports zero, a 4096-byte buffer is tried instead.
        QByteArray target(info.st_size > 0 ? info.st_size + 1 : 4096, '\0');
        const ssize_t length = ::readlink(source.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            return fail(error, errno);
        // readlink does not terminate the text, so the length it returns cuts the buffer down
        // before symlink reads it as a C string.
        target.truncate(length);
        if (::symlink(target.constData(), destination.constData()) != 0)
            return fail(error, errno);
        return true;
    }
    if (S_ISDIR(info.st_mode)) {
        // The new folder starts as 0700 so it stays writable while it is filled, even from a
        // read-only source; the source's mode is applied only once every entry is copied.
        if (::mkdir(destination.constData(), 0700) != 0)
            return fail(error, errno);
        DIR* directory = ::opendir(source.constData());
        if (!directory)
            return fail(error, errno);
        bool ok = true;
        errno = 0;
        while (dirent* entry = ::readdir(directory)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            if (!copyTree(source + '/' + entry->d_name, destination + '/' + entry->d_name, error)) {
                ok = false;
                break;
            }
        }
        ::closedir(directory);
        if (!ok)
            return false;
        ::chmod(destination.constData(), info.st_mode & 07777);
        return true;
    }
    if (S_ISREG(info.st_mode))
        return copyFileContents(source, destination, info.st_mode, error);
    // Devices, FIFOs and sockets are not copied; they fail as ENOTSUP.
    return fail(error, ENOTSUP);
}

bool removeTree(const QByteArray& path, QString* error)
{
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
        return errno == ENOENT ? true : fail(error, errno);
    if (!S_ISDIR(info.st_mode))
        return ::unlink(path.constData()) == 0 || errno == ENOENT ? true : fail(error, errno);
    DIR* directory = ::opendir(path.constData());
    if (!directory)
        return fail(error, errno);
    bool ok = true;
    while (dirent* entry = ::readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (!removeTree(path + '/' + entry->d_name, error)) {
            ok = false;
            break;
        }
    }
    ::closedir(directory);
    if (!ok)
        return false;
    // The folder is removed only after all its entries, since rmdir refuses a folder that is not
    // empty.
    return ::rmdir(path.constData()) == 0 ? true : fail(error, errno);
}

} // namespace

namespace FileCopy {

bool copyItem(const QString& source, const QString& destination, QString* errorDescription)
{
    return copyTree(encoded(source), encoded(destination), errorDescription);
}

bool removeItem(const QString& path, QString* errorDescription) { return removeTree(encoded(path), errorDescription); }

bool replaceItem(const QString& destination, const QString& replacement, QString* errorDescription)
{
    const QByteArray target = encoded(destination);
    const QByteArray incoming = encoded(replacement);
    struct stat info;
    if (::lstat(target.constData(), &info) != 0) {
        if (errno != ENOENT)
            return fail(errorDescription, errno);
        // With nothing at the destination, a plain rename puts the replacement there.
        return ::rename(incoming.constData(), target.constData()) == 0 ? true : fail(errorDescription, errno);
    }
    // Swap in one step where the file system can; otherwise move the old item aside first.
    if (::renameat2(AT_FDCWD, incoming.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0) {
        QString ignored;
        // After the exchange, the replacement's old path holds the old item, which is discarded;
        // failing to remove it does not undo a swap that already succeeded.
        removeTree(incoming, &ignored);
        return true;
    }
    const QFileInfo targetInfo(destination);
    // The old item moves to a hidden name in the same folder, made unique by a random UUID so that
    // it does not clash with an existing entry.
    const QByteArray aside = encoded(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName()
                                     + QStringLiteral(".old-") + QUuid::createUuid().toString(QUuid::Id128));
    if (::rename(target.constData(), aside.constData()) != 0)
        return fail(errorDescription, errno);
    if (::rename(incoming.constData(), target.constData()) != 0) {
        const int saved = errno;
        ::rename(aside.constData(), target.constData());
        return fail(errorDescription, saved);
    }
    QString ignored;
    removeTree(aside, &ignored);
    return true;
}

} // namespace FileCopy
