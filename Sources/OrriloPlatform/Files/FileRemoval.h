#pragma once

#include <QString>

namespace FileRemoval {

// Removes the entry at the path when it is a file or a link (the link itself, never what it names);
// a folder is never removed. False with the system's reason otherwise.
bool removeFile(const QString& path, QString* errorDescription = nullptr);

} // namespace FileRemoval
