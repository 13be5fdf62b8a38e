#include "FileSizeLimit.h"

#include <csignal>
#include <sys/resource.h>

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    struct rlimit limit
    {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    m_savedSoft = qint64(limit.rlim_cur);
    m_savedHard = qint64(limit.rlim_max);
    // Going past the limit raises a signal that would end the process; the write fails instead.
    ::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = rlim_t(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    struct rlimit limit
    {};
    limit.rlim_cur = rlim_t(m_savedSoft);
    limit.rlim_max = rlim_t(m_savedHard);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}
