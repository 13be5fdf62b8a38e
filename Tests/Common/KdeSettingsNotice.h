#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QDBusConnection>
#include <QHash>
#include <QString>

// What KDE's settings do when the user picks another colour scheme: rewrite kdeglobals and announce
// the changed entries on the session bus, as KDE's configuration library does for entries written
// with its notify flag.
namespace KdeSettingsNotice {

// A kdeglobals as KDE's colour settings write it for Breeze (light) or Breeze Dark.
QByteArray breezeGlobals(bool dark);

// The signal ConfigChanged of org.kde.kconfig.notify on /<file>, its argument the changed keys by group.
bool announce(QDBusConnection bus, const QString& file, const QHash<QString, QByteArrayList>& changes);
// The change of colour scheme: the window, view and button colours and the scheme's name.
bool announceColorSchemeChange(QDBusConnection bus);

} // namespace KdeSettingsNotice
