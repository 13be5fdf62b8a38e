#pragma once

#include <QString>
#include <QStringList>

// A modal alert: a message in bold, an informative text below it and buttons in the given order,
// the first being the default. runModal() returns the index of the button chosen (Escape or
// closing the window chooses the last one).
class Alert
{
public:
    enum class Style { informational, warning };

    QString messageText;
    QString informativeText;
    Style style = Style::informational;
    QStringList buttons;

    // Brings the application forward, then waits for the answer.
    int runModal() const;
};
