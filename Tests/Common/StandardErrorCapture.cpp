/*
 * Points file descriptor 2 at a temporary file for the object's lifetime and restores the saved
 * descriptor on destruction. text() reopens the file by name, so it can be read while writing goes
 * on.
 */
#include "StandardErrorCapture.h"

#include <QFile>

#include <unistd.h>

StandardErrorCapture::StandardErrorCapture()
{
    if (!m_file.open())
        return;
    m_savedDescriptor = ::dup(STDERR_FILENO);
    ::dup2(m_file.handle(), STDERR_FILENO);
}

StandardErrorCapture::~StandardErrorCapture()
{
    if (m_savedDescriptor < 0)
        return;
    ::dup2(m_savedDescriptor, STDERR_FILENO);
    ::close(m_savedDescriptor);
}

QByteArray StandardErrorCapture::text() const
{
    QFile file(m_file.fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
