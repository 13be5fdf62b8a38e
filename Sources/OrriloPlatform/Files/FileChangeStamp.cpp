/*
 * Builds comparable stamps from one stat call that follows links. A path that is empty or cannot
 * be statted yields the default stamp, so all such paths compare equal to each other.
 */
#include "OrriloPlatform/Files/FileChangeStamp.h"

#include "OrriloPlatform/Files/PathEncoding.h"

#include <QFile>

#include <sys/stat.h>

namespace {

bool statFollowingLinks(const QString& path, struct stat& info)
{
    return !path.isEmpty() && ::stat(PathEncoding::encode(path).constData(), &info) == 0;
}

// What names the file itself: whether it is there, its kind, and where it lives.
FileChangeStamp identityOf(const struct stat& info)
{
    FileChangeStamp stamp;
    stamp.exists = true;
    stamp.isDirectory = S_ISDIR(info.st_mode);
    stamp.isRegularFile = S_ISREG(info.st_mode);
    stamp.device = quint64(info.st_dev);
    stamp.inode = quint64(info.st_ino);
    return stamp;
}

} // namespace

FileChangeStamp FileChangeStamp::of(const QString& path)
{
    struct stat info = {};
    if (!statFollowingLinks(path, info))
        return {};
    FileChangeStamp stamp = identityOf(info);
    // The size and the nanosecond modification time are what tell a rewrite apart when the inode
    // stays the same.
    stamp.size = qint64(info.st_size);
    stamp.modificationSeconds = qint64(info.st_mtim.tv_sec);
    stamp.modificationNanoseconds = qint64(info.st_mtim.tv_nsec);
    return stamp;
}

FileChangeStamp FileChangeStamp::ofFolder(const QString& path)
{
    struct stat info = {};
    if (!statFollowingLinks(path, info))
        return {};
    // Only identity is kept, since a folder's size and modification time change whenever an entry
    // is added or removed.
    return identityOf(info);
}
