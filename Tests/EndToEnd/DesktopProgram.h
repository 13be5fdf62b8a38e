#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A program of the desktop (a file manager, a panel, a compositor, a settings service) started by
// a test on its display and bus, and ended with the object.
class DesktopProgram
{
public:
    DesktopProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);
    ~DesktopProgram();

    bool isRunning() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};
