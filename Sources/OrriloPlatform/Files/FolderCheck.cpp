#include "OrriloPlatform/Files/FolderCheck.h"

#include "OrriloPlatform/Files/PathEncoding.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <sys/stat.h>

namespace FolderCheck {
namespace {

bool statFollowingLinks(const QByteArray& path, struct stat& info) { return ::stat(path.constData(), &info) == 0; }

bool isRoot(const struct stat& info)
{
    struct stat root
    {};
    return ::stat("/", &root) == 0 && root.st_dev == info.st_dev && root.st_ino == info.st_ino;
}

} // namespace

State of(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(u'\0')))
        return State::unusable;
    const QString cleaned = QDir::cleanPath(path);
    const QByteArray encoded = PathEncoding::encode(cleaned);
    // PATH_MAX counts the closing zero byte.
    if (cleaned == QLatin1String("/") || encoded.size() >= PATH_MAX)
        return State::unusable;

    struct stat info
    {};
    if (statFollowingLinks(encoded, info)) {
        // A link to the root folder is the root folder.
        return S_ISDIR(info.st_mode) && !isRoot(info) ? State::existing : State::unusable;
    }
    // A loop, a file on the way, a name too long, a folder that cannot be searched: never usable.
    if (errno != ENOENT)
        return State::unusable;
    const QByteArray parent = PathEncoding::encode(QDir::cleanPath(cleaned + QStringLiteral("/..")));
    return statFollowingLinks(parent, info) && S_ISDIR(info.st_mode) ? State::missing : State::unusable;
}

} // namespace FolderCheck
