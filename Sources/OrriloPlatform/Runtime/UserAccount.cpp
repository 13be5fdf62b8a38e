/*
 * Looks up the running user's home folder in the user database and decodes it as a file name.
 */
#include "OrriloPlatform/Runtime/UserAccount.h"

#include <QFile>

#include <pwd.h>
#include <unistd.h>

namespace UserAccount {

QString homeFolder()
{
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? QFile::decodeName(entry->pw_dir) : QString();
}

} // namespace UserAccount
