#pragma once

#include <QString>

// How a file name or path from the disk is shown in the island: on one line, as the characters it
// holds. Control characters (a line break, a tab, ...) show as their visible control pictures, and
// the invisible marks that reorder right-to-left text are left out, so a name cannot pass itself
// off as another (an "exe.png" that reads "gnp.exe").
namespace FileNameDisplay {

QString singleLine(const QString& text);
// The last component of a file's path, on one line.
QString fileName(const QString& path);

} // namespace FileNameDisplay
