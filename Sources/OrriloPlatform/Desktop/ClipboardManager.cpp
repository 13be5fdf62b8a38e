#include "OrriloPlatform/Desktop/ClipboardManager.h"

#include "OrriloPlatform/Desktop/PasteboardPicture.h"
#include "OrriloPlatform/Desktop/X11Connection.h"
#include "OrriloPlatform/Desktop/X11EventWait.h"
#include "OrriloPlatform/Runtime/SystemLog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QList>
#include <QMimeData>

namespace ClipboardManager {
namespace {

// The clipboard's targets worth keeping: each format of the copied data under the target names
// programs paste it by. An image file is kept in its own format, an image Qt holds as PNG alone:
// any other would be encoded for the manager, which for a large screenshot takes longer than the
// exit may wait.
QList<xcb_atom_t> targetsToKeep(const QMimeData& data)
{
    QStringList formats = data.formats();
    if (const auto* picture = qobject_cast<const PasteboardPicture*>(&data))
        formats.removeIf(
            [picture](const QString& format) { return picture->isImageType(format) && format != picture->ownType(); });
    QList<QByteArray> names;
    for (const QString& format : std::as_const(formats)) {
        if (format == QLatin1String("application/x-qt-image") || format == QLatin1String("image/png"))
            names << QByteArrayLiteral("image/png");
        else if (format == QLatin1String("text/plain"))
            names << QByteArrayLiteral("UTF8_STRING") << QByteArrayLiteral("text/plain;charset=utf-8")
                  << QByteArrayLiteral("text/plain") << QByteArrayLiteral("STRING") << QByteArrayLiteral("TEXT");
        else
            names << format.toUtf8();
    }
    QList<xcb_atom_t> atoms;
    for (const QByteArray& name : names) {
        const xcb_atom_t atom = X11Connection::atom(name);
        if (atom != XCB_ATOM_NONE && !atoms.contains(atom))
            atoms.append(atom);
    }
    return atoms;
}

} // namespace

bool handOver(std::chrono::milliseconds limit)
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c)
        return false;
    const xcb_atom_t clipboard = X11Connection::atom(QByteArrayLiteral("CLIPBOARD"));
    const xcb_atom_t manager = X11Connection::atom(QByteArrayLiteral("CLIPBOARD_MANAGER"));
    if (!X11Connection::isOwnWindow(X11Connection::selectionOwner(clipboard))
        || X11Connection::selectionOwner(manager) == XCB_NONE)
        return false;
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
    bool kept = false;
    const bool answered = X11EventWait::until(
        [&](const xcb_generic_event_t& event) {
            if ((event.response_type & ~0x80) != XCB_SELECTION_NOTIFY)
                return false;
            const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
            if (notify.requestor != window || notify.selection != manager)
                return false;
            kept = notify.property != XCB_ATOM_NONE;
            return true;
        },
        limit);
    X11Connection::destroyWindow(window);
    if (!answered)
        SystemLog::log(QStringLiteral("Failed to hand the clipboard to the clipboard manager: no answer within ")
                       + QString::number(limit.count()) + QStringLiteral(" ms"));
    else if (!kept)
        SystemLog::log(QStringLiteral("Failed to hand the clipboard to the clipboard manager: it refused the request"));
    return kept;
}

} // namespace ClipboardManager
