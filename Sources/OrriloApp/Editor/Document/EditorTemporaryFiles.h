#pragma once

#include <QString>
#include <chrono>

// The hidden files the editor writes beside a screenshot, or beside a download, and then renames
// over it. One that a killed process left behind is removed the next time the editor opens a file
// in that folder or, for the Downloads folder, any file; none of them is ever a screenshot of the
// library.
namespace EditorTemporaryFiles {

// How old a left-behind file must be before it is removed: no write under way takes that long.
constexpr std::chrono::minutes staleAge{10};

// A new name beside `target`: ".orrilo-edit-" + a new upper-case UUID + "." + the target's
// extension ("tmp" without one).
QString pathBeside(const QString& target);
bool isTemporary(const QString& path);
// Removes the regular files with such a name in the folder last modified more than staleAge ago.
void removeStale(const QString& folder);

} // namespace EditorTemporaryFiles
