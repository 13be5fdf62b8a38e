#include "OrriloPlatform/Files/UserFolder.h"

#include "OrriloPlatform/Files/PathEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace UserFolder {
namespace {

bool isFolder(const QByteArray& path)
{
    struct stat info
    {};
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

bool make(const QString& path, unsigned int mode, QString* errorDescription)
{
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (isFolder(PathEncoding::encode(target)))
        return true;

    // Each missing component is made with an explicit mode, never the 0777 that the umask alone
    // would trim.
    const QStringList components = target.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString prefix;
    for (qsizetype index = 0; index < components.size(); ++index) {
        prefix += QLatin1Char('/') + components.at(index);
        const QByteArray encoded = PathEncoding::encode(prefix);
        if (isFolder(encoded))
            continue;
        const bool last = index + 1 == components.size();
        const mode_t folderMode = (last ? mode : 0755) & 07755;
        if (::mkdir(encoded.constData(), folderMode) == 0)
            continue;
        int failure = errno;
        if (failure == EEXIST && isFolder(encoded))
            continue;
        // Something other than a folder stands in the way: below it there is no folder to make.
        if (failure == EEXIST && !last)
            failure = ENOTDIR;
        if (errorDescription)
            *errorDescription = QString::fromLocal8Bit(std::strerror(failure));
        errno = failure;
        return false;
    }
    return true;
}

} // namespace UserFolder
