#pragma once

#include <QString>

// Copying and replacing whole file trees. Symbolic links are copied as links, never followed;
// permissions are kept. Errors come back as the system's description.
namespace FileCopy {

// Copies a file, a link or a folder tree to `destination`, which must not exist.
bool copyItem(const QString& source, const QString& destination, QString* errorDescription);
// Removes a file, a link or a folder tree; true when nothing is left at the path.
bool removeItem(const QString& path, QString* errorDescription);
// Puts `replacement` in the place of `destination` (which may be missing) and removes what was
// there only once the replacement is in place; on failure `destination` is left as it was.
bool replaceItem(const QString& destination, const QString& replacement, QString* errorDescription);

} // namespace FileCopy
