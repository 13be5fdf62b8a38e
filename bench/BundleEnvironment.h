#pragma once

#include <QProcessEnvironment>
#include <QString>

// What a benchmark gives the real bundle: a private home, the release-test harness writing its
// diagnostics (and keeping its settings in a suite of its own), analytics posting nowhere.
inline QProcessEnvironment bundleEnvironment(QProcessEnvironment environment, const QString& home,
                                             const QString& diagnostics, const QString& platform)
{
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), diagnostics);
    environment.insert(QStringLiteral("ORRILO_TEST_DEFAULTS_SUITE"), QStringLiteral("orrilo.bench"));
    environment.insert(QStringLiteral("ORRILO_API_BASE_URL"), QStringLiteral("http://127.0.0.1:9"));
    return environment;
}
