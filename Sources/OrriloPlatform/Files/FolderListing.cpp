#include "OrriloPlatform/Files/FolderListing.h"

#include <QFile>

#include <dirent.h>

namespace FolderListing {

bool isListable(const QString& path)
{
    DIR* directory = ::opendir(QFile::encodeName(path).constData());
    if (!directory)
        return false;
    ::closedir(directory);
    return true;
}

} // namespace FolderListing
