/*
 * Forks a child process that runs the work under an alarm and an address-space limit. The child
 * writes the work's result into a pipe and exits with a status that tells how the run ended. The
 * parent reads the pipe to its end, reaps the child, and turns the exit code or signal into a
 * BoundedRun.
 */
#include "BoundedRun.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <new>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// These are exit codes the child uses when the work throws. Exit code 0 means the output was
// written.
constexpr int outOfMemoryStatus = 3;
constexpr int exceptionStatus = 4;

qint64 addressSpaceInUse()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The first field of statm is the total program size in pages. For example, 50000 pages × 4096
    // bytes gives 204800000 bytes. An unreadable file gives 0, and the limit is then just
    // extraMemory.
    return statm.readLine().split(' ').value(0).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

void writeAll(int descriptor, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        // write may take only part of the bytes, so the loop continues from where it stopped. A
        // call interrupted by a signal is retried.
        const ssize_t count = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        written += count;
    }
}

} // namespace

BoundedRun runBounded(const std::function<QByteArray()>& work, int seconds, qint64 extraMemory)
{
    const qint64 limit = addressSpaceInUse() + extraMemory;
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {std::nullopt, QStringLiteral("no pipe")};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return {std::nullopt, QStringLiteral("no child process")};
    }
    if (child == 0) {
        ::close(pipe[0]);
        ::signal(SIGALRM, SIG_DFL);
        ::alarm(unsigned(seconds));
        struct rlimit memory
        {
            // The soft and hard limits are equal, so the work cannot raise its own soft limit
            // above the computed limit.
            rlim_t(limit), rlim_t(limit)
        };
        ::setrlimit(RLIMIT_AS, &memory);
        int status = 0;
        try {
            writeAll(pipe[1], work());
        } catch (const std::bad_alloc&) {
            status = outOfMemoryStatus;
        } catch (...) {
            status = exceptionStatus;
        }
        ::_exit(status);
    }

    ::close(pipe[1]);
    QByteArray output;
    char buffer[65536];
    // End of file comes when the child's write end closes at exit. Reading before waiting keeps a
    // child whose output exceeds the pipe's buffer from blocking forever.
    for (;;) {
        const ssize_t count = ::read(pipe[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        output.append(buffer, count);
    }
    ::close(pipe[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Output counts only with exit status 0. Every other ending yields no output and a reason.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {output, QString()};
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        return {std::nullopt, signal == SIGALRM ? QStringLiteral("did not finish within %1 s").arg(seconds)
                                                : QStringLiteral("killed by signal %1").arg(signal)};
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The memory is given in whole MB of extraMemory alone, so the default reads "512 MB".
    return {std::nullopt, code == outOfMemoryStatus
                              ? QStringLiteral("ran out of its %1 MB of memory").arg(extraMemory / (1024 * 1024))
                              : QStringLiteral("exited with %1").arg(code)};
}
