#include "HostileFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace HostileFiles {

QString fifo(const QString& path)
{
    ::mkfifo(QFile::encodeName(path).constData(), 0644);
    return path;
}

QString linkToDevZero(const QString& path)
{
    QFile::link(QStringLiteral("/dev/zero"), path);
    return path;
}

QString sparseFile(const QString& path, qint64 size)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.resize(size);
    return path;
}

namespace {

// Opens both ends without blocking: a reader waiting in open() gets its writer (and then end of
// file), a writer gets its reader, and whatever was written is drained.
void release(const QStringList& fifos)
{
    for (const QString& path : fifos) {
        const QByteArray name = QFile::encodeName(path);
        const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
        const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
        char buffer[4096];
        if (reader >= 0)
            while (::read(reader, buffer, sizeof buffer) > 0) {
            }
        if (writer >= 0)
            ::close(writer);
        if (reader >= 0)
            ::close(reader);
    }
}

} // namespace

bool returnsWithoutBlocking(const std::function<void()>& work, const QStringList& fifos, int milliseconds)
{
    std::future<void> done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::milliseconds(milliseconds)) == std::future_status::ready)
        return true;
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        release(fifos);
    return false;
}

} // namespace HostileFiles
