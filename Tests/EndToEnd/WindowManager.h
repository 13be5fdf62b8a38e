#pragma once

#include <QProcess>

class PrivateDisplay;
class TestEnvironment;

// A window manager (openbox) on a test's private display, for what only shows with one: focus
// handed on by the manager, decorations, stacking. Ends with the object.
class WindowManager
{
public:
    // The manager keeps its own files in the test's home.
    WindowManager(const PrivateDisplay& display, const TestEnvironment& environment);
    ~WindowManager();

    // Whether the manager runs and has announced itself on the display.
    bool isRunning() const { return m_running; }

private:
    QProcess m_process;
    bool m_running = false;
};
