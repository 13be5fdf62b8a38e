#pragma once

#include <QString>

// Folders in places every user can write to (the shared temporary folder), kept to one user.
namespace PrivateFolder {

// The numeric id of the user running the process, which names such folders.
QString currentUserId();
// Creates the folder for this user alone, or takes an existing folder this user owns and closes it
// to others. False for anything someone else prepared: a link, a file, another user's folder.
bool prepare(const QString& path);

} // namespace PrivateFolder
