#pragma once

#include <QtGlobal>
#include <optional>
#include <qnamespace.h>

// The keys the island answers while it has the keyboard. Command is Ctrl here, Delete is
// Backspace and Forward Delete is Delete.
enum class IslandShortcut { rename, quickLook, undo, copy, edit, reveal, share, selectPrevious, selectNext, trash };

namespace IslandShortcuts {

// The first row of the island's key table that matches the key and its modifiers, if any.
std::optional<IslandShortcut> match(int key, Qt::KeyboardModifiers modifiers);

} // namespace IslandShortcuts
