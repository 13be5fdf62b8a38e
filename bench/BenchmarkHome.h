#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

// Readies the environment of a benchmark that runs the editor in its own process: offscreen unless
// a platform is asked for, `home` as its home, and no usage event leaving the machine. Call before
// the application is made.
inline void useBenchmarkHome(const QTemporaryDir& home)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
    qputenv("ORRILO_API_BASE_URL", "http://127.0.0.1:9");
}
