#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

// One run of the built orrilo-test-driver.
struct DriverRun
{
    // -1 when the driver crashed or did not finish.
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

DriverRun runDriver(const QStringList& arguments, const QProcessEnvironment& environment);
