#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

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
        // KDE's manager (kwin_x11) with its default settings, compositing.
        kwin,
        // GNOME's manager run as an X11 window manager, compositing.
        mutter,
        // icewm with its task bar along the bottom.
        icewm,
        // The manager of small screens: one application window at a time, filling the screen.
        matchbox,
        // A tiling manager that publishes no work area, with its bar (i3bar) along the bottom; ready
        // once the bar shows.
        i3,
        // fluxbox with its toolbar, and no wallpaper (its helper shows a message window where it fails).
        fluxbox,
        awesome,
        // jwm with its own settings: focus follows the pointer, a tray along the bottom.
        jwm,
        // Tiling managers that keep no window on every workspace, as they come: spectrwm with its
        // built-in settings and bar, herbstluftwm with the desktop's own autostart (ready once it
        // has run), and bspwm with the example settings and four desktops.
        spectrwm,
        herbstluftwm,
        bspwm,
    };

    // The manager keeps its own files in the test's home. xfwm4, KWin and mutter need the address of
    // the test's session bus.
    WindowManager(const PrivateDisplay& display, const TestEnvironment& environment, Program program = Program::openbox,
                  const QString& busAddress = {});
    ~WindowManager();

    // Whether the manager runs and has announced itself on the display.
    bool isRunning() const { return m_running; }
    // For a failure's message: what the manager's process is doing (running, what it waits in and
    // what it started; or how it ended), and the end of what it wrote.
    QString describe() const;

    // Whether the manager, as the test runs it, gives the keyboard to a window the pointer moves onto
    // (its focus follows the pointer): awesome's, i3's, jwm's and spectrwm's settings as they come.
    bool keyboardFollowsPointer() const;

    // The manager's program, as it is started.
    static QString programName(Program program);
    // Whether the manager's program is installed.
    static bool isInstalled(Program program);

private:
    bool startSettingsService(const QProcessEnvironment& variables, const QString& busAddress);
    QString logOf(const QString& name) const;
    // The process's state, and the end of what it wrote.
    QString describe(const QProcess& process, const QString& name, qint64 endedAfter) const;
    // Ends a process with SIGTERM, or with SIGKILL and a note on standard error when it stays.
    void end(QProcess& process, const QString& name, qint64 endedAfter) const;

    Program m_kind;
    // Why the display has no X server, when it has none.
    QString m_displayFailure;
    QString m_settingsServiceProgram;
    // What the manager and its settings service write, kept for a failure's message.
    QTemporaryDir m_logs;
    QProcess m_settingsService;
    QProcess m_process;
    QElapsedTimer m_started;
    // When each process ended, in milliseconds after the manager's start; -1 while it runs.
    qint64 m_settingsServiceEndedAfter = -1;
    qint64 m_endedAfter = -1;
    bool m_running = false;
};
