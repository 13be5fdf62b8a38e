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
    // What it writes on its standard output: dropped, or kept for readOutput().
    enum class Output { discarded, kept };

    DesktopProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                   Output output = Output::discarded);
    ~DesktopProgram();

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // What it wrote since the last call, after waiting up to `milliseconds` for more.
    QByteArray readOutput(int milliseconds);

private:
    QProcess m_process;
};
