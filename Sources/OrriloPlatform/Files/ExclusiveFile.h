#pragma once

#include "OrriloPlatform/Files/FileDurability.h"

#include <QByteArray>
#include <QString>

// Files written under a name that must be free: nothing that is already there (a file, a folder,
// a link, even a dangling one) is ever opened or replaced.
namespace ExclusiveFile {

// Creates the file with the bytes and exactly `mode` as its permissions (the umask does not
// reduce them). Fails with "File exists" when the name is taken; a failure leaves nothing behind.
bool create(const QString& path, const QByteArray& contents, unsigned mode, FileDurability durability,
            QString* errorDescription = nullptr);
// Moves a file to a name that must be free: fails with "File exists" rather than replace one.
bool moveWithoutReplacing(const QString& from, const QString& to, QString* errorDescription = nullptr);
// The permissions a new file gets when nobody chooses them: 0666 less the process's umask.
unsigned defaultMode();

} // namespace ExclusiveFile
