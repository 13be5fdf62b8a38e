#pragma once

#include <QString>

namespace UserAccount {

// The home folder the user database records for the user running the process (not $HOME, which
// the environment may change); empty when it names none.
QString homeFolder();

} // namespace UserAccount
