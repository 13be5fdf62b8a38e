/*
 * Removes one entry with unlink(), which takes files and links but not folders, and gives errno's
 * text when it fails.
 */
#include "OrriloPlatform/Files/FileRemoval.h"

#include "OrriloPlatform/Files/PathEncoding.h"

#include <cerrno>
#include <unistd.h>

namespace FileRemoval {

bool removeFile(const QString& path, QString* errorDescription)
{
    // unlink() refuses a folder (EISDIR).
    if (::unlink(PathEncoding::encode(path).constData()) == 0)
        return true;
    if (errorDescription)
        *errorDescription = qt_error_string(errno);
    return false;
}

} // namespace FileRemoval
