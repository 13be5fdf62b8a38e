/*
 * Fills a FileIdentity from one statx call on the entry at the path itself, never following a
 * link; the device comes from the major and minor numbers, and the birth is kept only where the
 * file system reports one.
 */
#include "OrriloPlatform/Files/FileIdentity.h"

#include "OrriloPlatform/Files/PathEncoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

std::optional<FileIdentity> FileIdentity::of(const QString& path)
{
    struct statx info
    {};
    const QByteArray encoded = PathEncoding::encode(path);
    if (encoded.isEmpty()
        || ::statx(AT_FDCWD, encoded.constData(), AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, STATX_INO | STATX_BTIME,
                   &info)
               != 0)
        return std::nullopt;
    FileIdentity identity;
    identity.device = quint64(makedev(info.stx_dev_major, info.stx_dev_minor));
    identity.inode = quint64(info.stx_ino);
    // Without STATX_BTIME in the returned mask the birth stays 0, which isSameFileAs treats as
    // unknown.
    if (info.stx_mask & STATX_BTIME)
        identity.birthNanoseconds = qint64(info.stx_btime.tv_sec) * 1'000'000'000 + qint64(info.stx_btime.tv_nsec);
    return identity;
}
