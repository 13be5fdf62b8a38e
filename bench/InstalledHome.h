#pragma once

#include "OrriloPlatform/Storage/PropertyListSerialization.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// A home where Orrilo was installed and its onboarding done, whose screenshot folder
// (Pictures/Screenshots) holds `files` images; the bundle copied from `bundleSource` into its
// Applications folder, whence it starts as a user's does.
inline bool prepareInstalledHome(const QString& home, const QString& bundleSource, int files)
{
    const QString applications = home + QStringLiteral("/Applications");
    QDir().mkpath(applications);
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), bundleSource, applications}) != 0)
        return false;
    const QString preferences = home + QStringLiteral("/.config/Orrilo/Preferences");
    QDir().mkpath(preferences);
    QFile defaults(preferences + QStringLiteral("/" ORRILO_BUNDLE_IDENTIFIER ".plist"));
    if (!defaults.open(QIODevice::WriteOnly))
        return false;
    defaults.write(PropertyListSerialization::write(
        QVariantMap{{QStringLiteral("onboarding.quick.v3.completed"), true},
                    {QStringLiteral("onboarding.progressState"), QStringLiteral("completed")}}));
    defaults.close();
    QDir().mkpath(home + QStringLiteral("/Desktop"));
    const QString folder = home + QStringLiteral("/Pictures/Screenshots");
    QDir().mkpath(folder);
    // A 1×1 PNG: the watcher looks at names and attributes, never at the pixels of old files.
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
    for (int index = 0; index < files; ++index) {
        QFile file(folder + QStringLiteral("/Screenshot 2025-01-01 at 10.00.00 (%1).png").arg(index));
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
            return false;
    }
    return true;
}

// The installed bundle's executable in such a home.
inline QString installedExecutable(const QString& home)
{
    return home + QStringLiteral("/Applications/Orrilo.app/Contents/MacOS/orrilo");
}

// The environment of a user of that home on this session's display: the real configuration, no test
// variables, the launch post going over TLS to a closed port on this machine.
inline QProcessEnvironment installedHomeEnvironment(const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The folder is the one above, whatever desktop the session claims.
    environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    environment.remove(QStringLiteral("DESKTOP_SESSION"));
    environment.insert(QStringLiteral("ORRILO_API_BASE_URL"), QStringLiteral("https://127.0.0.1:9"));
    return environment;
}
