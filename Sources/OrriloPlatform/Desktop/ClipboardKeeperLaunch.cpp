/*
 * Collects the picture that the application's own window offers on the X11 CLIPBOARD and passes it
 * to a separate keeper program through a pipe as the application quits. heldPicture() gathers the
 * targets whose bytes are at hand, and program() names the executable beside the application's
 * own. start() forks a short-lived child, which forks the keeper and exits. The parent then reaps
 * that child, writes the framed targets into the pipe and closes it, so start() returns once the
 * keeper holds everything or the write has failed.
 */
#include "OrriloPlatform/Desktop/ClipboardKeeperLaunch.h"

#include "OrriloPlatform/Desktop/ClipboardTargets.h"
#include "OrriloPlatform/Desktop/PasteboardPicture.h"
#include "OrriloPlatform/Desktop/X11Connection.h"
#include "OrriloPlatform/Files/DescriptorWrite.h"
#include "OrriloPlatform/Runtime/SystemLog.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ClipboardKeeperLaunch {
namespace {

void logFailure(const char* what, int error)
{
    SystemLog::log(QStringLiteral("Failed to start the clipboard keeper: ") + QLatin1String(what) + QStringLiteral(": ")
                   + QString::fromLocal8Bit(std::strerror(error)));
}

// In the child, between fork and exec: async-signal-safe calls alone.
[[noreturn]] void becomeKeeper(int input, const char* path, char* const* argv)
{
    // A grandchild, so that the keeper is nobody's child once the application has gone.
    const pid_t keeper = ::fork();
    // The middle child exits at once, with status 1 if the second fork failed. The keeper carries
    // on in the grandchild.
    if (keeper != 0)
        ::_exit(keeper < 0 ? 1 : 0);
    ::setsid();
    ::dup2(input, STDIN_FILENO);
    // If /dev/null cannot be opened, standard output stays as inherited.
    const int nothing = ::open("/dev/null", O_WRONLY);
    if (nothing >= 0)
        ::dup2(nothing, STDOUT_FILENO);
    // Standard error stays the application's: the keeper's failures go where its own lines go.
    ::close_range(3, ~0U, 0);
    ::signal(SIGPIPE, SIG_DFL);
    ::execv(path, argv);
    ::_exit(127);
}

} // namespace

xcb_window_t applicationOwner()
{
    const xcb_atom_t clipboard = X11Connection::atom(QByteArrayLiteral("CLIPBOARD"));
    const xcb_window_t owner = clipboard != XCB_ATOM_NONE ? X11Connection::selectionOwner(clipboard) : XCB_NONE;
    // A window of another program, or no owner at all, gives XCB_NONE.
    return X11Connection::isOwnWindow(owner) ? owner : XCB_NONE;
}

std::optional<Held> heldPicture()
{
    if (applicationOwner() == XCB_NONE)
        return std::nullopt;
    const auto* picture =
        qobject_cast<const PasteboardPicture*>(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
    // Only clipboard data that is a PasteboardPicture with its own type counts. Anything else the
    // application put there is not kept.
    if (!picture || picture->ownType().isEmpty())
        return std::nullopt;
    Held held;
    for (const ClipboardTargets::Kept& target : ClipboardTargets::toKeep(*picture)) {
        QByteArray bytes = ClipboardTargets::bytesAtHand(*picture, target);
        // Targets with no bytes at hand are left out rather than sent empty.
        if (!bytes.isEmpty())
            held.targets.append({target.name, std::move(bytes)});
    }
    // Without the picture's own bytes there is no picture to keep.
    if (held.targets.isEmpty() || !held.targets.first().name.startsWith("image/"))
        return std::nullopt;
    return held;
}

QString program() { return QCoreApplication::applicationDirPath() + QStringLiteral("/orrilo-clipboard-keeper"); }

bool start(const QString& program, const Held& held, xcb_window_t owner)
{
    const QByteArray path = program.toLocal8Bit();
    // The program is checked before forking so that a missing keeper is logged here. A failing
    // execv later ends only in exit status 127 in the grandchild, which this process never sees.
    if (::access(path.constData(), X_OK) != 0) {
        logFailure(path.constData(), errno);
        return false;
    }
    const QByteArray ownerArgument = QByteArray::number(owner);
    // The owner window goes to the keeper as a decimal number. argv points into path and
    // ownerArgument, which stay alive past the fork until start returns.
    char* argv[] = {const_cast<char*>(path.constData()), const_cast<char*>(ownerArgument.constData()), nullptr};
    int pipe[2];
    // O_CLOEXEC keeps both ends out of any program the process runs. The keeper still gets the
    // read end, because dup2 onto standard input gives a descriptor without that flag.
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        logFailure("no pipe", errno);
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[1]);
        becomeKeeper(pipe[0], path.constData(), argv);
    }
    // errno is saved at once, before close() can change it.
    const int forkError = errno;
    ::close(pipe[0]);
    if (child < 0) {
        ::close(pipe[1]);
        logFailure("no process", forkError);
        return false;
    }
    int status = 0;
    // Reaps the middle child and retries when a signal interrupts the wait. That child exits right
    // after its own fork, so the wait is short.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A keeper that never started closes its end: the write fails rather than ending the process.
    const auto previous = ::signal(SIGPIPE, SIG_IGN);
    // The pieces are written in order, and writing stops at the first error. The pipe is closed
    // either way, so the keeper always sees the end of the stream.
    int writeError = 0;
    for (const QByteArray& piece : ClipboardKeeperFraming::frames(held.targets))
        if ((writeError = DescriptorWrite::writeAll(pipe[1], piece.constData(), size_t(piece.size()))) != 0)
            break;
    ::close(pipe[1]);
    ::signal(SIGPIPE, previous);
    if (writeError != 0)
        logFailure(path.constData(), writeError);
    // True only when every piece was written whole.
    return writeError == 0;
}

} // namespace ClipboardKeeperLaunch
