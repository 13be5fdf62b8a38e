#pragma once

#include "AppProcess.h"
#include "DBusDaemon.h"
#include "DesktopSession.h"
#include "PrivateDisplay.h"
#include "TestEnvironment.h"

#include <QColor>
#include <QHash>
#include <QProcess>
#include <QRect>
#include <QRectF>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <list>
#include <optional>

// A fresh user logged in to a desktop session on an X server and a session bus of this test alone,
// and the real bundle started in that session as the user starts it: in its own configuration (no
// test folder: it watches where this desktop's screenshots go), observed through its diagnostics.
// The application ends before the session, the session before the bus and the display.
struct DesktopSessionRun
{
    // The window of the application's icon in an XEmbed tray, and its StatusNotifierItem's Id.
    static inline const QString iconTitle = QStringLiteral("Status item icon");
    static inline const QString itemId = QStringLiteral("Orrilo");

    TestEnvironment environment;
    PrivateDisplay display;
    DBusDaemon bus;
    // The user's settings from earlier sessions, in place before the login: GSettings as a dconf key
    // file ("[org/mate/interface]" groups) and files of the configuration folder by their names
    // there (KDE's kdeglobals, ...); whether they were written.
    const bool settingsWritten;
    DesktopSession session;
    AppProcess app{environment};
    QString home = environment.home();

    explicit DesktopSessionRun(DesktopSession::Desktop desktop, QSize screen = QSize(1280, 800),
                               const QByteArray& settings = {}, const QHash<QString, QByteArray>& configFiles = {});

    // A user past the onboarding, whose island stays up: on screen are only the island and the
    // desktop's programs.
    void asReturningUser() const;

    // The session is up; a failure's message says what of it is not.
    ::testing::AssertionResult sessionIsUp() const;
    // Starts the application in the session (with `arguments`) and waits until it is ready.
    ::testing::AssertionResult startApp(const QStringList& arguments = {});
    // Where the application's icon shows in the session's tray, once it does.
    std::optional<QRect> trayIcon() const;

    // Runs xdotool on the session's display (the pointer, keys); whether it succeeded.
    bool xdotool(const QStringList& arguments) const;
    // Starts one of the desktop's programs in the session as the user does; ended with the run.
    QProcess& startProgram(const QString& program, const QStringList& arguments = {});
    // Waits until a window whose title matches `title` (a regular expression) shows, brings it to
    // the front as a click on it would, and once it holds the keyboard selects what its focused
    // entry holds and types `text` (when given), then presses Return once.
    ::testing::AssertionResult answerDialog(const QString& title, const QString& text = {});
    // Writes a screenshot of one colour at `path`, as a tool saves one, and waits until the
    // application has reported it; whether it did.
    bool shoot(const QString& path, QColor color = QColor(128, 128, 128));
    // How light the window with that title looks on the screen, from 0 to 255, over the part of
    // it given in fractions of its frame; none while there is no such window.
    std::optional<double> lightness(const QString& title, const QRectF& part = QRectF(0, 0, 1, 1)) const;
    // Waits until the application has reported a screenshot in `folder` whose name (without its
    // extension) matches `name`, other than those in `seen`, and its island shows; its path.
    ::testing::AssertionResult waitForScreenshot(const QString& folder, const QRegularExpression& name,
                                                 const QStringList& seen, QString* path);

private:
    std::list<QProcess> m_programs;
};
