/*
 * Maps a key press to an island command by switching over the key, then checking which modifiers
 * are held.
 */
#include "UI/Island/IslandShortcut.h"

namespace IslandShortcuts {

std::optional<IslandShortcut> match(int key, Qt::KeyboardModifiers modifiers)
{
    // Modifiers that choose a row: the keypad flag (and Caps Lock, which Qt never reports) play no part.
    const Qt::KeyboardModifiers relevant =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Ctrl stands for Command throughout the table.
    const Qt::KeyboardModifiers command = Qt::ControlModifier;
    const bool none = relevant == Qt::NoModifier;

    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return and keypad Enter both rename, and only with no relevant modifier; the keypad flag
        // was masked out above, so keypad Enter qualifies.
        return none ? std::optional(IslandShortcut::rename) : std::nullopt;
    case Qt::Key_Space:
        return none ? std::optional(IslandShortcut::quickLook) : std::nullopt;
    case Qt::Key_Z:
        // Only the Ctrl flag is tested here, so Ctrl+Shift+Z or Ctrl+Alt+Z also undo.
        return modifiers.testFlag(Qt::ControlModifier) ? std::optional(IslandShortcut::undo) : std::nullopt;
    case Qt::Key_C:
        return relevant == command ? std::optional(IslandShortcut::copy) : std::nullopt;
    case Qt::Key_E:
        return relevant == command ? std::optional(IslandShortcut::edit) : std::nullopt;
    case Qt::Key_O:
        return relevant == command ? std::optional(IslandShortcut::reveal) : std::nullopt;
    case Qt::Key_S:
        // Share needs exactly Ctrl and Shift; Ctrl+S alone matches nothing.
        return relevant == (command | Qt::ShiftModifier) ? std::optional(IslandShortcut::share) : std::nullopt;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Arrows select with no modifier or with Shift alone, so Shift+Left still gives
        // selectPrevious.
        if (!none && relevant != Qt::ShiftModifier)
            return std::nullopt;
        return key == Qt::Key_Left ? IslandShortcut::selectPrevious : IslandShortcut::selectNext;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return none ? std::optional(IslandShortcut::trash) : std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace IslandShortcuts
