#pragma once

#include "DesktopProgram.h"

#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <optional>

class PrivateDisplay;

// A window of another program (xev) that counts the keys pressed into it: where a key meant for
// Orrilo went astray, it shows up here. Ends with the object.
class KeyWitness
{
public:
    KeyWitness(const PrivateDisplay& display, const QProcessEnvironment& environment, const QRect& geometry,
               const QString& title = QStringLiteral("Key witness"));
    KeyWitness(const KeyWitness&) = delete;
    KeyWitness& operator=(const KeyWitness&) = delete;

    QString title() const { return m_title; }
    // Whether its window shows, within 10 s.
    bool waitUntilShown();
    std::optional<QRect> frame() const;
    bool holdsKeyboard() const;
    // Clicks into the window, as the user does to type there; whether it then holds the keyboard
    // (a window manager hands it over; without one it never does).
    bool click();
    // The keys pressed into the window so far.
    int keyPresses();

private:
    const PrivateDisplay& m_display;
    QString m_title;
    DesktopProgram m_program;
    QByteArray m_output;
};
