/*
 * Makes or vets a folder kept to the running user, judging it by lstat so that a link at the path
 * is refused rather than followed.
 */
#include "OrriloPlatform/Files/PrivateFolder.h"

#include "OrriloPlatform/Files/PathEncoding.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFolder {

QString currentUserId() { return QString::number(::getuid()); }

bool prepare(const QString& path)
{
    const QByteArray encoded = PathEncoding::encode(path);
    ::mkdir(encoded.constData(), 0700);
    struct stat info
    {};
    if (::lstat(encoded.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    // Any group or other bit, as in mode 0755, is cleared back to 0700.
    if ((info.st_mode & 0077) != 0)
        ::chmod(encoded.constData(), 0700);
    return true;
}

} // namespace PrivateFolder
