/*
 * Reads one path's metadata with statx, following links. Only the fields whose bits the kernel set
 * in stx_mask are filled, so a file system without birth time or size leaves them empty.
 */
#include "OrriloPlatform/Files/FileAttributes.h"

#include "OrriloPlatform/Files/PathEncoding.h"

#include <QFile>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

QDateTime dateOf(const struct statx_timestamp& stamp)
{
    // Nanoseconds are cut down to milliseconds: 12 s and 345678901 ns give 12345 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(stamp.tv_sec) * 1000 + stamp.tv_nsec / 1000000, Qt::UTC);
}

} // namespace

std::optional<FileAttributes> FileAttributes::read(const QString& path)
{
    struct statx info
    {};
    const QByteArray encoded = PathEncoding::encode(path);
    if (::statx(AT_FDCWD, encoded.constData(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return std::nullopt;
    FileAttributes attributes;
    std::optional<QDateTime> modified;
    if (info.stx_mask & STATX_MTIME)
        modified = dateOf(info.stx_mtime);
    if (info.stx_mask & STATX_BTIME)
        attributes.creationDate = modified ? std::min(dateOf(info.stx_btime), *modified) : dateOf(info.stx_btime);
    else
        attributes.creationDate = modified;
    if (info.stx_mask & STATX_SIZE)
        attributes.size = qint64(info.stx_size);
    attributes.isRegularFile = S_ISREG(info.stx_mode);
    attributes.isDirectory = S_ISDIR(info.stx_mode);
    return attributes;
}
