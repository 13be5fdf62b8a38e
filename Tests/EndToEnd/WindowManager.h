#pragma once

#include <QProcess>
#include <QString>

class PrivateDisplay;
class TestEnvironment;

// A window manager on a test's private display, for what only shows with one: focus handed on by
// the manager, decorations, stacking, the work area left by panels. Ends with the object.
class WindowManager
{
public:
    enum class Program {
        openbox,
        // Xfce's manager, without its own compositor. It reads its settings from a settings service
        // that it is given on the test's session bus; the test's config home holds them.
        xfwm4,
    };

    // The manager keeps its own files in the test's home. xfwm4 needs the address of the test's
    // session bus.
    WindowManager(const PrivateDisplay& display, const TestEnvironment& environment, Program program = Program::openbox,
                  const QString& busAddress = {});
    ~WindowManager();

    // Whether the manager runs and has announced itself on the display.
    bool isRunning() const { return m_running; }

private:
    bool startSettingsService(const QProcessEnvironment& variables, const QString& busAddress);

    QProcess m_settingsService;
    QProcess m_process;
    bool m_running = false;
};
