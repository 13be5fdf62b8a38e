/*
 * Examines one name with stat or lstat and reduces the result to its kind, its whole-second
 * modification time, and whether the effective user owns it; itself and followed differ only in
 * following a final link.
 */
#include "OrriloPlatform/Files/FileEntry.h"

#include "OrriloPlatform/Files/PathEncoding.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<FileEntry> examine(const QString& path, bool followLinks, bool* missing, QString* errorDescription)
{
    const QByteArray encoded = PathEncoding::encode(path);
    struct stat status
    {};
    const int result = followLinks ? ::stat(encoded.constData(), &status) : ::lstat(encoded.constData(), &status);
    if (result != 0) {
        // errno is saved at once, since the calls that follow may change it; only ENOENT marks the
        // name as free, so a permission error leaves missing false.
        const int error = errno;
        if (missing)
            *missing = error == ENOENT;
        if (errorDescription)
            *errorDescription = qt_error_string(error);
        return std::nullopt;
    }
    if (missing)
        *missing = false;
    return FileEntry{FileEntry::kindOfMode(status.st_mode), qint64(status.st_mtim.tv_sec),
                     status.st_uid == ::geteuid()};
}

} // namespace

std::optional<FileEntry> FileEntry::itself(const QString& path, bool* missing, QString* errorDescription)
{
    return examine(path, false, missing, errorDescription);
}

std::optional<FileEntry> FileEntry::followed(const QString& path, bool* missing, QString* errorDescription)
{
    return examine(path, true, missing, errorDescription);
}

FileEntry::Kind FileEntry::kindOfMode(quint32 mode)
{
    if (S_ISREG(mode))
        return Kind::regularFile;
    if (S_ISDIR(mode))
        return Kind::directory;
    if (S_ISLNK(mode))
        return Kind::symbolicLink;
    // Sockets, FIFOs and devices fall here; through followed a link is never reported, since stat
    // resolves it.
    return Kind::other;
}
