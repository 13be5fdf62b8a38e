#include "OrriloPlatform/Files/FileAttributes.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

std::optional<FileAttributes> FileAttributes::read(const QString& path)
{
    struct statx info
    {};
    const QByteArray encoded = QFile::encodeName(path);
    if (::statx(AT_FDCWD, encoded.constData(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return std::nullopt;
    FileAttributes attributes;
    if (info.stx_mask & STATX_BTIME)
        attributes.creationDate = QDateTime::fromMSecsSinceEpoch(
            qint64(info.stx_btime.tv_sec) * 1000 + info.stx_btime.tv_nsec / 1000000, Qt::UTC);
    if (info.stx_mask & STATX_SIZE)
        attributes.size = qint64(info.stx_size);
    attributes.isRegularFile = S_ISREG(info.stx_mode);
    attributes.isDirectory = S_ISDIR(info.stx_mode);
    return attributes;
}
