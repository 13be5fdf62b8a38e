/*
 * Runs one program synchronously with the given environment and gathers its exit code and output.
 * exitCode stays -1 on a crash, a timeout or a failed start.
 */
#include "ProgramRun.h"

#include <QProcess>

ProgramRun runProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                      int timeoutMilliseconds)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun run;
    // A process that outlasts the timeout is killed and waited for before returning, so the
    // QProcess is never destroyed while the process still runs.
    if (!process.waitForFinished(timeoutMilliseconds)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.standardOutput = process.readAllStandardOutput();
    run.standardError = process.readAllStandardError();
    return run;
}
