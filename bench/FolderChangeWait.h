#pragma once

#include <QFile>
#include <QString>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

// Sleeps until something in a folder is created, written or moved in, or the time is up: how a
// benchmark follows a log that another process appends to without polling the file.
class FolderChangeWait
{
public:
    explicit FolderChangeWait(const QString& folder) : m_descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_descriptor >= 0)
            inotify_add_watch(m_descriptor, QFile::encodeName(folder).constData(),
                              IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~FolderChangeWait()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    FolderChangeWait(const FolderChangeWait&) = delete;
    FolderChangeWait& operator=(const FolderChangeWait&) = delete;

    // True when something changed; the changes seen so far are consumed.
    bool wait(int timeoutMilliseconds)
    {
        pollfd descriptor{m_descriptor, POLLIN, 0};
        if (::poll(&descriptor, 1, timeoutMilliseconds) <= 0)
            return false;
        alignas(inotify_event) char buffer[16 * 1024];
        while (::read(m_descriptor, buffer, sizeof buffer) > 0) {
        }
        return true;
    }

private:
    int m_descriptor;
};
