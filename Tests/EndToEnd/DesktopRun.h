#pragma once

#include "AppProcess.h"
#include "DBusDaemon.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "PrivateDisplay.h"

#include <QColor>
#include <QImage>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

// The real bundle on an X server and a session bus of this test alone, its island kept up, for a
// user past the onboarding: on screen are only the island and the desktop's programs.
struct DesktopRun
{
    static inline const QString island = QStringLiteral("Island");

    TestEnvironment environment;
    PrivateDisplay display;
    DBusDaemon bus;
    QString folder = environment.path(QStringLiteral("Screenshots"));
    AppProcess app{environment};
    UserDefaults suite = *UserDefaults::suite(QStringLiteral("orrilo.e2e"));

    explicit DesktopRun(QSize screen = QSize(1280, 800));
    // On Xorg's dummy driver, with these monitors side by side.
    explicit DesktopRun(const QList<QSize>& monitors);

    // Starts the app; start() also waits until it is ready.
    bool launch();
    bool start();
    // The desktop's programs run in the test's home, on this display, and reach no session bus:
    // they start no services of this machine on the test's behalf.
    QProcessEnvironment desktopEnvironment() const;
    // The same on the test's own session bus, for the desktop's services that live on it (settings
    // daemons, clipboard keepers): the bus starts nothing of its own accord.
    QProcessEnvironment sessionEnvironment() const;
    // A new screenshot, once the app has reported it; empty when it did not. Written where the app
    // sees its folder (in its namespace, when it has one).
    QString shoot(const QString& name, QColor color = Qt::darkCyan);
    QString shoot(const QString& name, const QByteArray& bytes);

    QString islandWindow() const;
    std::optional<QRect> islandFrame() const;

    bool xdotool(const QStringList& arguments) const;
    bool pointAt(QPoint point) const;
    // The pointer comes to rest on the island from `away` up and left of its corner, and the island
    // holds the keyboard. Where the manager's keyboard follows the pointer, the window the pointer
    // crossed on its way takes the keyboard first, however late the manager gets to it: a key
    // pressed once the island has it cannot meet it moving to that window after. False when the
    // island never took the keyboard.
    bool hoverIsland(bool keyboardFollowsPointer, QPoint away = QPoint(200, 200));
    // Presses the key on the island, once it holds the keyboard: the pointer comes to rest on the
    // island first, which gives it the keyboard. False when it never took the keyboard.
    bool pressOnIsland(const QString& key);
    // Closes the window with that title, which holds the keyboard, with the window manager's close
    // key (Alt+F4). The key is the manager's and acts on the window it knows as active: it is pressed
    // once the manager names this one, which a busy manager does a while after the window took the
    // keyboard. False when it never did, or xdotool failed.
    bool closeWithManagersKey(const QString& title);
    // Whether the island's preview comes to show `color` in its middle (within 20 s), as another
    // program reads the screen: the island then shows the screenshot of that colour.
    bool islandPreviewShows(QColor color);
    // The colour in the middle of the island's preview now; invalid while no island shows.
    QColor islandPreviewColour() const;
    // The screen's pixels in that rectangle, as another program reads them.
    QImage grab(const QRect& area) const;
    // The colour the screen shows at that point, as another program reads it.
    QColor pixel(QPoint point) const;
    // The screen's work area, as the window manager announces it.
    std::optional<QRect> workArea() const;

    // Where the island rests in a work area: 12 points in from its bottom-right corner.
    static QRect cornerOf(const QRect& area, int side);

private:
    void setUp();
};
