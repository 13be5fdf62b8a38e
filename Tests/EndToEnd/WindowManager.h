#pragma once

#include <QProcess>

class PrivateDisplay;

// A window manager (openbox) on a test's private display, for what only shows with one: focus
// handed on by the manager, decorations, stacking. Ends with the object.
class WindowManager
{
public:
    explicit WindowManager(const PrivateDisplay& display);
    ~WindowManager();

    // Whether the manager runs and has announced itself on the display.
    bool isRunning() const { return m_running; }

private:
    QProcess m_process;
    bool m_running = false;
};
