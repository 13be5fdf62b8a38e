// orrilo-clipboard-keeper: keeps the picture Orrilo copied once Orrilo has quit, where the
// desktop's clipboard keeper cannot hand it on whole (or none runs). Orrilo starts it as it quits,
// with the window that owns its clipboard as the one argument (0: none) and the clipboard's
// targets on standard input. It waits until that window has let go of the clipboard and a keeper
// has had a moment to take over, then asks the clipboard's owner for the picture: an owner that
// hands it on whole keeps it, and one that has none holds another program's copy; the keeper ends.
// Where the owner cannot hand it on whole, or none owns the clipboard, unless the user has copied
// something meanwhile, it takes the clipboard and serves the targets until another program takes
// it or the X server goes.

#include "ClipboardService.h"
#include "KeeperConnection.h"
#include "OrriloPlatform/Desktop/ClipboardKeeperFraming.h"
#include "OrriloPlatform/Runtime/SystemLog.h"
#include "OwnerExamination.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <unistd.h>

namespace {

using Clock = KeeperConnection::Clock;

// How long Orrilo's window may take to go, and a keeper to take an emptied clipboard.
constexpr std::chrono::seconds applicationLimit{60};
constexpr std::chrono::milliseconds settleLimit{2000};

void logFailure(const QString& what, const QString& reason)
{
    SystemLog::log(QStringLiteral("Failed to keep the clipboard: ") + what + QStringLiteral(": ") + reason);
}

std::optional<QByteArray> readInput()
{
    QByteArray input;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            logFailure(QStringLiteral("the copy could not be read"), QString::fromLocal8Bit(std::strerror(errno)));
            return std::nullopt;
        }
        if (count == 0)
            return input;
        input.append(buffer, count);
    }
}

// Waits until `done` holds or `limit` has passed, hearing the owner's changes meanwhile.
bool waitUntil(KeeperConnection& connection, const std::function<bool()>& done, Clock::duration limit)
{
    const Clock::time_point deadline = Clock::now() + limit;
    while (!done()) {
        if (connection.ended() || Clock::now() >= deadline)
            return false;
        connection.next(std::min(deadline, Clock::now() + std::chrono::milliseconds(50)));
    }
    return true;
}

// The clipboard's owner now, and how many changes of its owner came before: the owner's round
// trip brings every notice sent before it, which are heard then.
xcb_window_t ownerNow(KeeperConnection& connection, int& changes)
{
    const xcb_window_t owner = connection.owner();
    while (connection.next(Clock::now())) {
    }
    changes = connection.ownerChanges();
    return owner;
}

} // namespace

int main(int argc, char** argv)
{
    // A log line that finds Orrilo's standard error closed, or a connection the server has closed,
    // is a failed write, not the keeper's end.
    ::signal(SIGPIPE, SIG_IGN);
    const xcb_window_t application = argc > 1 ? xcb_window_t(std::strtoul(argv[1], nullptr, 10)) : XCB_NONE;
    std::optional<QByteArray> input = readInput();
    if (!input)
        return 1;
    const std::optional<QList<ClipboardKeeperFraming::Target>> targets = ClipboardKeeperFraming::read(*input);
    if (!targets || targets->isEmpty()) {
        logFailure(QStringLiteral("the copy was cut short"), QString::number(input->size()) + QStringLiteral(" bytes"));
        return 1;
    }
    // The targets hold their bytes: the stream they came in goes.
    input.reset();
    KeeperConnection connection;
    if (connection.ended()) {
        logFailure(QStringLiteral("no X display"), QString::fromLocal8Bit(qgetenv("DISPLAY")));
        return 1;
    }
    const auto picture = std::find_if(targets->cbegin(), targets->cend(), [](const ClipboardKeeperFraming::Target& t) {
        return t.name.startsWith("image/");
    });
    if (picture == targets->cend())
        return 0;

    // Until Orrilo's window has let go.
    if (application != XCB_NONE
        && !waitUntil(
            connection, [&] { return connection.owner() != application; }, applicationLimit))
        return 0;
    int changes = 0;
    xcb_window_t owner = ownerNow(connection, changes);
    if (owner == XCB_NONE) {
        // A keeper that puts its newest entry back once the clipboard empties does so in a moment.
        waitUntil(
            connection, [&] { return connection.takenSince(changes); }, settleLimit);
        owner = ownerNow(connection, changes);
    }
    // An owner that hands the picture on keeps it; one that has no picture holds another copy.
    if (owner != XCB_NONE
        && OwnerExamination::examine(connection, connection.atom(picture->name.constData()))
               != OwnerExamination::Finding::broken)
        return 0;
    if (connection.ended())
        return 0;

    // Not if the user has copied something meanwhile.
    int changesNow = 0;
    const xcb_window_t last = ownerNow(connection, changesNow);
    if (connection.takenSince(changes) || (last != owner && last != XCB_NONE))
        return 0;
    ClipboardService service(connection, *targets);
    const std::optional<xcb_timestamp_t> time = connection.serverTime();
    if (!time || connection.takenSince(changes))
        return 0;
    if (!service.take(*time)) {
        logFailure(QStringLiteral("the clipboard could not be taken"), QStringLiteral("another program holds it"));
        return 1;
    }
    service.serve();
    return 0;
}
