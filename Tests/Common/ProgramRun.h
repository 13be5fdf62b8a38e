#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One run of a program to its end, with what it wrote.
struct ProgramRun
{
    // -1 when the program crashed or did not end in time (it is then killed).
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

ProgramRun runProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                      int timeoutMilliseconds = 30000);
