#pragma once

#include <QtGlobal>
#include <optional>

// The window an event belongs to, as the editor's event handlers see it: whether the event has a
// window at all, and that window's number when it is an editor window.
struct EditorEventWindow
{
    bool exists = false;
    std::optional<qint64> editorWindowNumber;

    // An event without a window: the handlers then look at the active window.
    static EditorEventWindow none() { return {}; }
    static EditorEventWindow editor(qint64 number) { return {true, number}; }
    // A window that is not an editor's.
    static EditorEventWindow other() { return {true, std::nullopt}; }
};
