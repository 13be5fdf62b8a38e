#include "OrriloPlatform/Runtime/ThreadPriority.h"

#include "OrriloPlatform/Runtime/SystemLog.h"

#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace ThreadPriority {

// On Linux a nice value belongs to the thread whose id is given, not to the whole process.
bool makeCurrentThreadBackground()
{
    if (::setpriority(PRIO_PROCESS, id_t(::gettid()), backgroundNice) == 0)
        return true;
    SystemLog::log(QStringLiteral("Failed to lower the priority of a background thread: ")
                   + QString::fromLocal8Bit(strerror(errno)));
    return false;
}

int currentThreadNice()
{
    errno = 0;
    return ::getpriority(PRIO_PROCESS, id_t(::gettid()));
}

} // namespace ThreadPriority
