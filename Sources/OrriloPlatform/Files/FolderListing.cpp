#include "OrriloPlatform/Files/FolderListing.h"

#include "OrriloPlatform/Files/PathEncoding.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>

namespace FolderListing {

bool isListable(const QString& path)
{
    DIR* directory = ::opendir(PathEncoding::encode(path).constData());
    if (!directory)
        return false;
    ::closedir(directory);
    return true;
}

std::optional<QStringList> entryNames(const QString& path, QString* errorDescription)
{
    DIR* directory = ::opendir(PathEncoding::encode(path).constData());
    if (!directory) {
        if (errorDescription)
            *errorDescription = qt_error_string(errno);
        return std::nullopt;
    }
    QStringList names;
    while (true) {
        errno = 0;
        const dirent* entry = ::readdir(directory);
        if (!entry)
            break;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.append(PathEncoding::decode(QByteArray(entry->d_name)));
    }
    const int error = errno;
    ::closedir(directory);
    if (error != 0) {
        if (errorDescription)
            *errorDescription = qt_error_string(error);
        return std::nullopt;
    }
    return names;
}

} // namespace FolderListing
