#pragma once

#include <QString>

// The one way paths are brought into a single spelling before they are compared or reported.
namespace FilePaths {

// Absolute (a relative path against the current folder), with "." and ".." segments and repeated
// or trailing slashes removed. Symbolic links are kept as they are.
QString standardized(const QString& path);

// Whether the path names a hidden file: one whose name starts with a dot.
bool isHidden(const QString& path);

} // namespace FilePaths
