/*
 * Starts one program with the given environment; its errors are always discarded, and its output
 * is either discarded or kept for readOutput(). The destructor terminates it and escalates to kill
 * after 5 s.
 */
#include "DesktopProgram.h"

DesktopProgram::DesktopProgram(const QString& program, const QStringList& arguments,
                               const QProcessEnvironment& environment, Output output)
{
    m_process.setProcessEnvironment(environment);
    if (output == Output::discarded)
        m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(program, arguments);
    // A failed or slow start is not reported here; it shows only through isRunning().
    m_process.waitForStarted(10000);
}

DesktopProgram::~DesktopProgram()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QByteArray DesktopProgram::readOutput(int milliseconds)
{
    // What is buffered is returned even when the wait times out; that is empty if nothing arrived.
    m_process.waitForReadyRead(milliseconds);
    return m_process.readAllStandardOutput();
}
