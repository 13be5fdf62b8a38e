#include "OrriloPlatform/Desktop/X11PictureRequests.h"

#include "OrriloPlatform/Desktop/PasteboardPicture.h"
#include "OrriloPlatform/Desktop/X11Connection.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

constexpr qsizetype largestPiece = 1024 * 1024;
// An asker that has taken nothing for this long has gone: its transfer is dropped.
constexpr qint64 abandonedAfterMilliseconds = 30000;

X11PictureRequests* installed()
{
    static X11PictureRequests* filter = [] {
        auto* requests = new X11PictureRequests;
        QCoreApplication::instance()->installNativeEventFilter(requests);
        return requests;
    }();
    return filter;
}

// What one request may carry, within the server's limit for a request.
qsizetype pieceSize(xcb_connection_t* c)
{
    return std::min<qsizetype>(largestPiece, qsizetype(xcb_get_maximum_request_length(c)) * 4 - 64);
}

} // namespace

void X11PictureRequests::follow(PasteboardPicture* picture)
{
    if (!X11Connection::connection() || !QCoreApplication::instance())
        return;
    installed()->m_picture = picture;
}

bool X11PictureRequests::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & ~0x80;
    if (type == XCB_PROPERTY_NOTIFY && !m_transfers.isEmpty())
        return continueTransfer(*reinterpret_cast<const xcb_property_notify_event_t*>(event));
    if (type != XCB_SELECTION_REQUEST || !m_picture)
        return false;
    const auto& request = *reinterpret_cast<const xcb_selection_request_event_t*>(event);
    if (request.selection != X11Connection::atom(QByteArrayLiteral("CLIPBOARD"))
        || !X11Connection::isOwnWindow(request.owner))
        return false;
    // Only the offered image types are looked up: their atoms are known without asking the server.
    QString format;
    for (const QString& offered : ImageFileEncodings::offeredTypes())
        if (X11Connection::atom(offered.toLatin1()) == request.target)
            format = offered;
    if (format.isEmpty())
        return false;
    if (m_picture->isReady(format)) {
        serve(request, m_picture->data(format));
        return true;
    }
    QPointer<PasteboardPicture> picture = m_picture;
    m_picture->prepare(format, [this, request, picture, format](bool ready) {
        if (QCoreApplication::closingDown())
            return;
        if (ready && picture)
            serve(request, picture->data(format));
        else
            X11Connection::answerSelectionRequest(request, XCB_ATOM_NONE);
    });
    return true;
}

void X11PictureRequests::serve(const xcb_selection_request_event_t& request, const QByteArray& bytes)
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c)
        return;
    m_transfers.removeIf(
        [](const Transfer& transfer) { return transfer.sinceLastPiece.hasExpired(abandonedAfterMilliseconds); });
    // An asker of old that names no property gets the data under the target's name.
    const xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
    if (bytes.size() <= pieceSize(c)) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                            uint32_t(bytes.size()), bytes.constData());
        X11Connection::answerSelectionRequest(request, property);
        return;
    }
    // In pieces: the asker deletes the property as it takes each piece, which the application hears.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, request.requestor, XCB_CW_EVENT_MASK, &mask);
    const uint32_t size = uint32_t(std::min<qsizetype>(bytes.size(), UINT32_MAX));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property,
                        X11Connection::atom(QByteArrayLiteral("INCR")), 32, 1, &size);
    Transfer transfer;
    transfer.requestor = request.requestor;
    transfer.property = property;
    transfer.type = request.target;
    transfer.bytes = bytes;
    transfer.sinceLastPiece.start();
    m_transfers.append(transfer);
    X11Connection::answerSelectionRequest(request, property);
}

bool X11PictureRequests::continueTransfer(const xcb_property_notify_event_t& notice)
{
    const auto it = std::find_if(m_transfers.begin(), m_transfers.end(), [&](const Transfer& transfer) {
        return transfer.requestor == notice.window && transfer.property == notice.atom;
    });
    // The pieces' own arrival is heard too; only the asker's taking of one moves the transfer on.
    if (it == m_transfers.end() || notice.state != XCB_PROPERTY_DELETE)
        return std::any_of(m_transfers.cbegin(), m_transfers.cend(),
                           [&](const Transfer& transfer) { return transfer.requestor == notice.window; });
    xcb_connection_t* c = X11Connection::connection();
    const qsizetype length = std::min(pieceSize(c), it->bytes.size() - it->sent);
    // The last piece is empty: the asker knows it has everything.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, it->requestor, it->property, it->type, 8, uint32_t(length),
                        it->bytes.constData() + it->sent);
    it->sent += length;
    it->sinceLastPiece.restart();
    if (length == 0) {
        const xcb_window_t requestor = it->requestor;
        m_transfers.erase(it);
        if (std::none_of(m_transfers.cbegin(), m_transfers.cend(),
                         [&](const Transfer& transfer) { return transfer.requestor == requestor; })) {
            const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(c, requestor, XCB_CW_EVENT_MASK, &none);
        }
    }
    xcb_flush(c);
    return true;
}
