#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

// An X server of one test alone (Xvfb), so that its windows, keyboard focus, pointer, key grabs
// and clipboard meet nothing of other tests. Ends with the object.
class PrivateDisplay
{
public:
    explicit PrivateDisplay(QSize size = QSize(1280, 800));
    // Xorg on its dummy video driver, with one monitor of each size side by side from the left
    // (outputs DUMMY0, DUMMY1, ...), which xrandr switches off, on and resizes as on a real
    // server; sizes of the driver's mode list only (1280x800, 1024x768, ...). Needs Xorg.
    explicit PrivateDisplay(const QList<QSize>& monitors);
    ~PrivateDisplay();

    static bool canRunXorg();
    // The RandR output of the monitor at that index.
    static QString outputName(int index) { return QStringLiteral("DUMMY%1").arg(index); }
    // Where the monitor of that output shows on the screen, as xrandr lists it; none while it is off.
    std::optional<QRect> monitor(const QString& output) const;

    // ":N"; empty when the server did not start.
    QString name() const { return m_name; }
    // For a failure's message when there is no name: whether the server runs, and what it wrote.
    QString failure() const;
    // The given environment pointed at this display.
    QProcessEnvironment environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

    // Runs an X client (xdotool, xwininfo, xclip, ...) on this display; its standard output.
    QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr) const;
    QByteArray runRaw(const QString& program, const QStringList& arguments) const;

    // The visible top-level windows with that exact title, as xdotool finds them.
    QStringList visibleWindows(const QString& title) const;
    // The one visible window with that title; empty unless there is exactly one. Taken once, so a
    // window that goes between two looks cannot be asked for after the first.
    QString visibleWindow(const QString& title) const;
    // The frame of a window on the screen.
    std::optional<QRect> frame(const QString& window) const;
    // The frame with the decorations that the window manager announces around it
    // (_NET_FRAME_EXTENTS); the frame alone where it announces none.
    std::optional<QRect> decoratedFrame(const QString& window) const;
    // The frame of the one visible window with that title, when there is exactly one.
    std::optional<QRect> visibleFrame(const QString& title) const;
    // The work area the window manager or panel publishes (_NET_WORKAREA), when one does.
    std::optional<QRect> workArea() const;
    // The window that holds the keyboard, as xdotool names it.
    QString keyboardFocus() const;
    // The window the window manager names its active one (_NET_ACTIVE_WINDOW), as xdotool names
    // it; empty where no manager names one.
    QString activeWindow() const;
    // The top-level window under the pointer, as xdotool names it (the root where there is none).
    QString windowUnderPointer() const;
    // The root window, named as xdotool names windows.
    QString rootWindow() const;
    // That window and its title, for a failure's message.
    QString describeKeyboardFocus() const;
    // Whether the window with that exact title holds the keyboard focus.
    bool holdsKeyboard(const QString& title) const;
    // Whether the window manager names the window with that exact title its active one
    // (_NET_ACTIVE_WINDOW): the one its own keys, such as its close key, act on.
    bool isActiveForManager(const QString& title) const;

private:
    void readDisplayName();

    QString serverOutput() const { return m_folder.filePath(QStringLiteral("server.err")); }

    // Xorg's configuration and log; what the server writes to standard error.
    QTemporaryDir m_folder;
    QProcess m_server;
    QString m_name;
};
