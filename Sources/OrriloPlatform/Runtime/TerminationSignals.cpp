#include "OrriloPlatform/Runtime/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace TerminationSignals {
namespace {

int signalSockets[2] = {-1, -1};
int watchdogPipe[2] = {-1, -1};

void handleSignal(int signalNumber)
{
    // Only async-signal-safe calls here; the event loop and the watchdog do the rest.
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t toLoop = ::write(signalSockets[0], &byte, 1);
    [[maybe_unused]] const ssize_t toWatchdog = ::write(watchdogPipe[1], &byte, 1);
}

// Waits for the first signal, gives the normal quit its grace period, then ends the process: a
// GUI thread that is stuck cannot keep it alive.
void runWatchdog()
{
    char signalNumber = 0;
    while (::read(watchdogPipe[0], &signalNumber, 1) < 0 && errno == EINTR) {
    }
    timespec remaining{gracePeriodMilliseconds / 1000, (gracePeriodMilliseconds % 1000) * 1000000L};
    while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
    ::_exit(128 + signalNumber);
}

} // namespace

void install()
{
    if (signalSockets[0] != -1)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSockets) != 0)
        return;
    if (::pipe2(watchdogPipe, O_CLOEXEC) != 0)
        return;
    // Non-blocking on the writing end only: the handler never waits, the watchdog does.
    ::fcntl(watchdogPipe[1], F_SETFL, O_NONBLOCK);
    std::thread(runWatchdog).detach();

    auto* notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buffer[16];
        while (::read(signalSockets[1], buffer, sizeof buffer) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action
    {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

void exitImmediately(int status)
{
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace TerminationSignals
