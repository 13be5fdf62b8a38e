#pragma once

#include <QString>

// How the driver ends: 0 done, 1 the action failed or was refused, 2 wrong usage.
enum ExitCode { success = 0, failure = 1, misuse = 2 };

inline const QString programName = QStringLiteral("orrilo-test-driver");

// Prints "orrilo-test-driver: <message>" (and a pointer to --help for wrong usage) on standard error.
int fail(ExitCode code, const QString& message);
