#pragma once

#include "Editor/Commands/EditorKeyEvent.h"

class EditorState;

// The keys every editor window answers: tool letters, Escape, Return, Delete, zoom, undo and redo,
// copy, paste and delete of annotations, download, share, bold and italic. Only the editor whose
// own window receives a key handles it. Each key either runs its command and is consumed, or
// continues to the focused view unchanged; a key that is not consumed has changed nothing.
class EditorKeyboardShortcuts
{
public:
    explicit EditorKeyboardShortcuts(EditorState& state) : m_state(state) {}

    // True when the editor consumed the key.
    bool handleKeyboardShortcut(const EditorKeyEvent& event);

private:
    bool handleEscape();
    bool handleCommand(Qt::KeyboardModifiers modifiers, const QString& characters);
    bool handlePlainKey(const EditorKeyEvent& event);

    EditorState& m_state;
};
