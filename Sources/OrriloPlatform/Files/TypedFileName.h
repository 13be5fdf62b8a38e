#pragma once

#include <QString>

// A file name as the user typed it (without its extension), made fit for the file system: trimmed,
// "/" and ":" made "-", each run of control characters made one space, the directional formatting
// characters dropped, trimmed again, and the leading dots dropped so that a rename never hides the
// file. Empty when no name is left.
namespace TypedFileName {

QString cleaned(const QString& typed);

} // namespace TypedFileName
