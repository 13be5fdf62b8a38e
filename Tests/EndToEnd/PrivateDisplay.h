#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

// An X server of one test alone (Xvfb), so that its windows, keyboard focus, pointer, key grabs
// and clipboard meet nothing of other tests. Ends with the object.
class PrivateDisplay
{
public:
    explicit PrivateDisplay(QSize size = QSize(1280, 800));
    ~PrivateDisplay();

    // ":N"; empty when the server did not start.
    QString name() const { return m_name; }
    // The given environment pointed at this display.
    QProcessEnvironment environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

    // Runs an X client (xdotool, xwininfo, xclip, ...) on this display; its standard output.
    QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr) const;
    QByteArray runRaw(const QString& program, const QStringList& arguments) const;

    // The visible top-level windows with that exact title, as xdotool finds them.
    QStringList visibleWindows(const QString& title) const;
    // The frame of a window on the screen.
    std::optional<QRect> frame(const QString& window) const;
    // The frame of the one visible window with that title, when there is exactly one.
    std::optional<QRect> visibleFrame(const QString& title) const;
    // The window that holds the keyboard, as xdotool names it.
    QString keyboardFocus() const;
    // That window and its title, for a failure's message.
    QString describeKeyboardFocus() const;
    // Whether the window with that exact title holds the keyboard focus.
    bool holdsKeyboard(const QString& title) const;

private:
    QProcess m_server;
    QString m_name;
};
