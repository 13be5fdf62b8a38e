#pragma once

#include <QString>

// Whether a folder that a setting names can hold screenshots and be watched. A setting may name
// anything: a file, the root folder, a link that loops, a path longer than the system takes.
// Those are refused, so that the caller falls back to another folder. A folder that does not
// exist yet is fine as long as its parent does: some tools make their folder at their first save.
namespace FolderCheck {

enum class State {
    existing, // a folder (a link to one counts)
    missing,  // nothing there yet (a link to nothing counts), and the parent is a folder
    unusable, // anything else
};

// Costs at most two stat calls; never blocks on what it finds.
State of(const QString& path);

inline bool isUsable(const QString& path) { return of(path) != State::unusable; }

} // namespace FolderCheck
