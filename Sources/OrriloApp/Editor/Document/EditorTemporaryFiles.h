#pragma once

#include <QString>
#include <chrono>

// The hidden files the editor writes beside a screenshot, or beside a download, and then renames
// over it. One that a killed process left behind is removed the next time the editor opens a file
// in that folder or, for the Downloads folder, any file; none of them is ever a screenshot of the
// library. Only what the editor itself names is ever taken for one: another program's file that
// merely starts alike, in another letter case or another shape, is no temporary of the editor.
namespace EditorTemporaryFiles {

// How old a left-behind file must be before it is removed: no write under way takes that long.
constexpr std::chrono::minutes staleAge{10};

// A new name beside `target`: ".orrilo-edit-" + a new upper-case UUID + "." + the target's
// extension ("tmp" without one).
QString pathBeside(const QString& target);
// Whether the path's name has exactly the shape pathBeside() gives.
bool isTemporary(const QString& path);
// Removes, from the folder, the regular files this user owns with such a name that were last
// modified more than staleAge ago; links, folders, other names and other users' files stay. Lists
// the whole folder: call it off the GUI thread.
void removeStale(const QString& folder);

} // namespace EditorTemporaryFiles
