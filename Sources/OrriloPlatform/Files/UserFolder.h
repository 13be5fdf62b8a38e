#pragma once

#include <QString>

// Folders made for the user's settings, data and files. A folder made here, and each missing
// parent, is never writable by group or others, whatever the umask (which may close it further).
namespace UserFolder {

// Makes the folder and its missing parents; the folder itself gets `mode` (group and other write
// taken out), the parents 0755. True when the path is a folder afterwards; on failure errno says
// why, and `errorDescription`, when given, gets the system's description.
bool make(const QString& path, unsigned int mode = 0755, QString* errorDescription = nullptr);

} // namespace UserFolder
