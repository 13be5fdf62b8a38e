#pragma once

#include <QString>
#include <QStringList>

class QMessageBox;

// A modal alert: a message in bold, an informative text below it and buttons in the given order,
// the first being the default. runModal() returns the index of the button chosen (Escape or
// closing the window chooses the last one). Every alert is at least `minimumWidth` pixels wide,
// so that a window manager's title bar has room for its title.
class Alert
{
public:
    enum class Style { informational, warning };
    static constexpr int minimumWidth = 320;

    // The window's title; the message when empty.
    QString windowTitle;
    QString messageText;
    QString informativeText;
    Style style = Style::informational;
    QStringList buttons;

    // Brings the application forward, then waits for the answer.
    int runModal() const;
    // The alert's window, not yet shown, for a caller that does not wait for the answer; the
    // caller owns it.
    QMessageBox* makeWindow() const;
};
