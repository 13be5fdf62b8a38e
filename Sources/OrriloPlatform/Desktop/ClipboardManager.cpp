#include "OrriloPlatform/Desktop/ClipboardManager.h"

#include "OrriloPlatform/Desktop/ClipboardTargets.h"
#include "OrriloPlatform/Desktop/Pasteboard.h"
#include "OrriloPlatform/Desktop/X11Connection.h"
#include "OrriloPlatform/Desktop/X11PictureRequests.h"
#include "OrriloPlatform/Runtime/SystemLog.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QList>
#include <QMimeData>
#include <QTimer>
#include <functional>
#include <optional>

namespace ClipboardManager {
namespace {

QList<xcb_atom_t> targetsToKeep(const QMimeData& data)
{
    QList<xcb_atom_t> atoms;
    for (const ClipboardTargets::Kept& target : ClipboardTargets::toKeep(data)) {
        const xcb_atom_t atom = X11Connection::atom(target.name);
        if (atom != XCB_ATOM_NONE && !atoms.contains(atom))
            atoms.append(atom);
    }
    return atoms;
}

// Runs the GUI thread's events (but the user's input, which waits) until `done` holds, or until
// `limit` has passed, but while the keeper is still reading the picture, no longer than
// longestHold: while the file's own bytes are on their way to a program, or while the keeper's
// program (that of `keeper`, a window of it) has begun to read what is at hand of the picture (the
// files, the file's own bytes) and not asked for all of it yet. A keeper that reads every copy
// whole and answers no hand-over (xfce4-clipman) may have begun moments before the exit; the
// encodings it may ask for next are not waited for.
bool holdExitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit, xcb_window_t keeper = XCB_NONE)
{
    const QDeadlineTimer quiet(limit);
    const QDeadlineTimer longest(longestHold);
    const auto keeperIsReading = [keeper] {
        return X11PictureRequests::isPastingOwnBytes()
               || (X11PictureRequests::hasBegunReading(keeper) && !X11PictureRequests::hasReadAllAtHand(keeper));
    };
    // Wakes the wait to look again, if nothing else does.
    QTimer wake;
    wake.start(100);
    while (!done() && !longest.hasExpired() && (!quiet.hasExpired() || keeperIsReading()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    // The answers Qt gave last go out before the exit.
    xcb_flush(X11Connection::connection());
    return done();
}

// The manager's answer to the application's SAVE_TARGETS request, once it comes.
class SaveTargetsAnswer : public QAbstractNativeEventFilter
{
public:
    SaveTargetsAnswer(xcb_window_t window, xcb_atom_t manager) : m_window(window), m_manager(manager)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~SaveTargetsAnswer() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (eventType != "xcb_generic_event_t" || (event->response_type & ~0x80) != XCB_SELECTION_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        if (notify->requestor == m_window && notify->selection == m_manager)
            m_kept = notify->property != XCB_ATOM_NONE;
        return false;
    }

    std::optional<bool> kept() const { return m_kept; }

private:
    xcb_window_t m_window;
    xcb_atom_t m_manager;
    std::optional<bool> m_kept;
};

// Klipper, KDE's clipboard history, answers no SAVE_TARGETS: it puts its newest entry back once the
// clipboard empties. Of data with files it keeps their addresses alone, and of a picture it keeps
// only one marked for keeping (as Spectacle marks its copies): the picture goes to it alone and so
// marked, and the exit waits until it has taken the picture.
bool handToKlipper(std::chrono::milliseconds limit)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()
        || !bus.interface()->isServiceRegistered(QStringLiteral("org.kde.klipper")).value())
        return false;
    const quint64 delivered = X11PictureRequests::picturesDelivered();
    if (!Pasteboard::writePictureAlone(QStringLiteral("x-kde-force-image-copy")))
        return false;
    const bool taken =
        holdExitUntil([delivered] { return X11PictureRequests::picturesDelivered() != delivered; }, limit);
    if (!taken)
        SystemLog::log(QStringLiteral("Failed to hand the clipboard to Klipper: it took no picture within ")
                       + QString::number(limit.count()) + QStringLiteral(" ms"));
    return taken;
}

} // namespace

bool handOver(std::chrono::milliseconds limit)
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c)
        return false;
    const xcb_atom_t clipboard = X11Connection::atom(QByteArrayLiteral("CLIPBOARD"));
    const xcb_atom_t manager = X11Connection::atom(QByteArrayLiteral("CLIPBOARD_MANAGER"));
    if (!X11Connection::isOwnWindow(X11Connection::selectionOwner(clipboard)))
        return false;
    if (X11Connection::selectionOwner(manager) == XCB_NONE)
        return handToKlipper(limit);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    const QList<xcb_atom_t> targets = data ? targetsToKeep(*data) : QList<xcb_atom_t>();
    if (targets.isEmpty())
        return false;

    // The manager reads the targets to keep from a property of the asking window, then the
    // clipboard itself, and answers that window once it owns a copy.
    const xcb_window_t window = X11Connection::createHelperWindow(XCB_EVENT_MASK_NO_EVENT);
    const xcb_atom_t property = X11Connection::atom(QByteArrayLiteral("_ORRILO_SAVE_TARGETS"));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32, uint32_t(targets.size()),
                        targets.constData());
    // Dated now: no later than the server's clock, and no earlier than the clipboard's own time, which
    // the clipboard's reads must not precede.
    xcb_convert_selection(c, window, manager, X11Connection::atom(QByteArrayLiteral("SAVE_TARGETS")), property,
                          X11Connection::serverTime().value_or(XCB_CURRENT_TIME));
    xcb_flush(c);
    const SaveTargetsAnswer answer(window, manager);
    const bool answered =
        holdExitUntil([&answer] { return answer.kept().has_value(); }, limit, X11Connection::selectionOwner(manager));
    const bool kept = answer.kept().value_or(false);
    X11Connection::destroyWindow(window);
    if (!answered)
        SystemLog::log(QStringLiteral("Failed to hand the clipboard to the clipboard manager: no answer within ")
                       + QString::number(limit.count()) + QStringLiteral(" ms"));
    else if (!kept)
        SystemLog::log(QStringLiteral("Failed to hand the clipboard to the clipboard manager: it refused the request"));
    return kept;
}

} // namespace ClipboardManager
