#pragma once

#include <QString>

class EditorState;

// What a key changed in the editor that the window shows only as a picture: the tool that is on,
// whether the background controls show, and the zoom. Taken before and after a key, it gives what
// a screen reader says of the key ("Circle tool", "Background controls shown", "Zoom 125%").
struct EditorKeyOutcome
{
    // The title of the tool that is on; empty for none.
    QString tool;
    bool backgroundControlsShown = false;
    QString zoom;

    static EditorKeyOutcome of(const EditorState& state);
    // What changed from `before` to `after`, as said; empty when nothing a screen reader is not
    // told otherwise changed.
    static QString said(const EditorKeyOutcome& before, const EditorKeyOutcome& after);
};
