/*
 * Runs the test driver with the given environment and collects its exit code and both outputs; a
 * crash, or a run longer than 30 seconds, leaves the DriverRun at its defaults.
 */
#include "DriverProcess.h"

#include <QProcess>

DriverRun runDriver(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ORRILO_TEST_DRIVER), arguments);
    DriverRun run;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.standardOutput = process.readAllStandardOutput();
    run.standardError = process.readAllStandardError();
    return run;
}
