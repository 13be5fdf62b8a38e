#pragma once

class EditorState;

// The application-wide event monitors of one editor window: keys, scrolling, and the left-button
// movements and releases that finish drags leaving the canvas. Each is an application event filter
// that sees every window's events and acts only on its own editor window's; its token is stored
// in the editor's state, and removing the monitor deletes it.
//
// There are no global monitors here: X11 shows no other application's events, and a press in the
// canvas grabs the pointer, so movements and the release outside the window still reach the local
// monitors. Their fields stay empty.
class EditorEventMonitors
{
public:
    explicit EditorEventMonitors(EditorState& state) : m_state(state) {}

    void installKeyboardMonitorIfNeeded();
    void installTrackpadPanMonitorIfNeeded();
    void installMouseUpMonitorsIfNeeded();

private:
    EditorState& m_state;
};
