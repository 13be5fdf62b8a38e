#pragma once

#include <QByteArray>
#include <QTemporaryFile>

// Sends this process's standard error into a file until the object goes away, so a test can read
// the log lines written meanwhile (from any thread).
class StandardErrorCapture
{
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    QByteArray text() const;

private:
    QTemporaryFile m_file;
    int m_savedDescriptor = -1;
};
