#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <ostream>

class PrivateDisplay;
class QProcess;
class TestEnvironment;

// A desktop session of Debian 12 on a test's private display and session bus, in the test's home:
// the desktop's own programs, given the variables that its session file and the login scripts give
// them, started in the order its session manager starts them (the user's folders made by
// xdg-user-dirs, the settings daemon, then the window manager, then the panel and what the session
// starts beside it). Ready once the window
// manager has announced itself, the panel has taken its edge of the screen, and the panel's tray,
// settings daemon and clipboard keeper are there.
//
// Ends with the object: every process of the session is ended by its process id, first with SIGTERM
// and then, if it stays, with SIGKILL. The session's processes are those it started, whatever they
// started (wherever it went), and what the bus started on their behalf: the session hands its
// variables to the bus as a login does, and each carries the session's own mark.
class DesktopSession
{
public:
    enum class Desktop {
        // marco, mate-panel and mate-settings-daemon, as mate-session starts them.
        mate,
        // gnome-flashback, metacity and gnome-panel (and gnome-settings-daemon's XSETTINGS where
        // installed), as gnome-session's Flashback session starts them.
        flashback,
        // Cinnamon (its own window manager and panel) in X11 mode, with the settings daemons
        // that publish its settings and keep its clipboard.
        cinnamon,
        // KDE Plasma 5.27 on X11, as startplasma-x11 starts it: ksmserver, KWin, plasmashell, and
        // klipper in the panel's tray.
        plasma,
        // xfsettingsd, xfwm4, xfce4-panel with its default layout, and xfce4-clipman, as
        // xfce4-session starts them.
        xfce,
    };
    enum class Tray { statusNotifierItems, xembed };

    static QList<Desktop> all();
    // "MATE", "Flashback", ...: for messages and test names.
    static QString name(Desktop desktop);
    // XDG_CURRENT_DESKTOP, as the session's file names the desktop.
    static QString currentDesktop(Desktop desktop);
    // The kind of tray the desktop's panel offers an application that can show either.
    static Tray tray(Desktop desktop);
    // Whether the pointer crossing the application's icon in the desktop's tray reaches the
    // application, so that a rest there can open its popover: only where the icon is a window of
    // its own that the pointer enters.
    static bool trayIconSeesThePointer(Desktop desktop);
    // The machine's services the session's programs start on demand: the test's bus must be able
    // to start them (DBusDaemon's list).
    static QStringList busServices(Desktop desktop);
    // The session's programs that are not installed, each with the package that brings it.
    static QStringList missingPrograms(Desktop desktop);

    // Starts the session and waits until it is ready (or a program of it ended, or a minute passed).
    DesktopSession(Desktop desktop, const PrivateDisplay& display, const TestEnvironment& environment,
                   const QString& busAddress);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    Desktop desktop() const { return m_desktop; }
    bool isRunning() const { return m_running; }
    // For a failure's message: what is missing of the session, each program's state, and the end
    // of what each wrote.
    QString describe() const;
    // What a program the user starts in this session runs with: the display, the bus, the home and
    // the session's variables.
    QProcessEnvironment environment() const { return m_environment; }
    // `base` with the session's variables in: for the application under test, whose own variables
    // (its diagnostics folder, ...) stay.
    QProcessEnvironment environmentFor(QProcessEnvironment base) const;
    // The screen's work area, as the window manager announces it; none when it announces none.
    std::optional<QRect> workArea() const;

    // Starts one more program in the session, as its autostart or the user would; it ends with the
    // session. Whether it started.
    bool start(const QString& program, const QStringList& arguments = {});
    // Ends the session's programs, as the object's end does; a new session may then start on the
    // same display and bus, in the same home.
    void stop();
    // Logs out as the user does: Plasma's session manager saves the session (the programs that take
    // part in it, to restore them at the next login) and ends it; then the rest ends as by stop().
    void logOut();
    // The session's running processes of that program.
    QList<qint64> processesOf(const QString& executable) const;

    // Where a StatusNotifierItem with that Id shows in the panel's tray: its icon, as the item
    // offers it, found among the panels' pixels. None when no such item is registered or it shows
    // nowhere.
    std::optional<QRect> notifierItemFrame(const QString& id) const;
    // Where an XEmbed tray icon, the window of that title, shows: docked in the tray (not a window
    // of its own on the desktop), viewable, and not empty.
    std::optional<QRect> dockedIconFrame(const QString& title) const;
    // The bus names of the items registered with the tray's StatusNotifierWatcher.
    QStringList registeredItems() const;
    // The screen as another program reads it.
    QImage screen() const;

private:
    struct Program;

    // Starts a program of the session; `name` names it in messages.
    bool startProgram(const QString& program, const QStringList& arguments, bool restartedAtOnce = false);
    // Starts a program that ended again, as its session manager does.
    void restart(Program& program);
    bool waitUntilReady();
    // What of the session is not there yet; empty once it is ready.
    QStringList missingParts() const;
    // The session's running processes, the test's own excepted.
    QList<qint64> processes() const;
    void prepareHome() const;
    void handEnvironmentToBus() const;
    // Takes the variables a program of the session runs with into those of the user's programs.
    void takeVariablesOf(const QString& program);
    bool selectionOwned(const char* selection) const;
    bool hasStatusNotifierHost() const;
    // The address of Plasma's session manager, once it listens.
    std::optional<QString> plasmaSessionManager() const;
    QSize screenSize() const;

    Desktop m_desktop;
    const PrivateDisplay& m_display;
    QString m_busAddress;
    QString m_home;
    QString m_configHome;
    QProcessEnvironment m_environment;
    // What the session's programs write, kept for a failure's message; the session's runtime folder.
    QTemporaryDir m_folder;
    QList<std::shared_ptr<Program>> m_programs;
    QElapsedTimer m_started;
    mutable QSize m_screenSize;
    bool m_running = false;
};

// The desktop's name in a test's name and messages.
inline void PrintTo(DesktopSession::Desktop desktop, std::ostream* stream)
{
    *stream << DesktopSession::name(desktop).toStdString();
}
