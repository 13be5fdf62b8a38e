/*
 * Reports a driver error on standard error and hands back its exit code.
 */
#include "DriverExit.h"

#include <QTextStream>

int fail(ExitCode code, const QString& message)
{
    QTextStream error(stderr);
    error << programName << ": " << message << '\n';
    if (code == misuse)
        error << "Try '" << programName << " --help'.\n";
    return code;
}
