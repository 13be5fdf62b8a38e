#pragma once

#include <QString>
#include <optional>

// The desktop's Trash (freedesktop layout).
namespace Trash {

// Moves the file to the Trash; its path inside the Trash, or none with the reason.
std::optional<QString> moveToTrash(const QString& path, QString* errorDescription);
// Moves a trashed file back to `destination` (never over an existing file) and drops its record
// in the Trash.
bool restore(const QString& trashedPath, const QString& destination, QString* errorDescription);

} // namespace Trash
