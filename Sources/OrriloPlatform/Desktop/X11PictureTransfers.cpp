#include "OrriloPlatform/Desktop/X11PictureTransfers.h"

#include "OrriloPlatform/Desktop/X11Connection.h"
#include "OrriloPlatform/Desktop/X11PropertyWriter.h"

#include <algorithm>

namespace {

constexpr qsizetype largestPiece = 1024 * 1024;
// An asker that has taken nothing for this long has gone: its transfer is dropped.
constexpr qint64 abandonedAfterMilliseconds = 30000;
constexpr int abandonCheckMilliseconds = 5000;

// What one request may carry, within the server's limit for a request.
qsizetype pieceSize()
{
    xcb_connection_t* c = X11Connection::connection();
    return c ? std::min<qsizetype>(largestPiece, qsizetype(xcb_get_maximum_request_length(c)) * 4 - 64) : 0;
}

} // namespace

X11PictureTransfers::X11PictureTransfers(X11PropertyWriter& writer, Ended ended)
    : m_writer(writer), m_ended(std::move(ended))
{
    m_abandonCheck.setInterval(abandonCheckMilliseconds);
    QObject::connect(&m_abandonCheck, &QTimer::timeout, [this] { dropAbandoned(); });
}

X11PictureTransfers::~X11PictureTransfers() = default;

X11PictureTransfers::Start X11PictureTransfers::start(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
                                                      Bytes bytes, bool encoded)
{
    if (!bytes || pieceSize() <= 0)
        return Start::refused;
    end(requestor, property);
    if (bytes->size() <= pieceSize()) {
        m_writer.write(requestor, property, type, 8, std::move(bytes));
        return Start::whole;
    }
    if (std::count_if(m_transfers.cbegin(), m_transfers.cend(),
                      [&](const Transfer& transfer) { return transfer.requestor == requestor; })
        >= transfersPerWindow)
        return Start::refused;
    // In pieces: the asker deletes the property as it takes each, which the application hears.
    const uint32_t size = uint32_t(std::min<qsizetype>(bytes->size(), UINT32_MAX));
    m_writer.write(requestor, property, X11Connection::atom(QByteArrayLiteral("INCR")), 32,
                   std::make_shared<const QByteArray>(reinterpret_cast<const char*>(&size), int(sizeof size)));
    Transfer transfer;
    transfer.requestor = requestor;
    transfer.property = property;
    transfer.type = type;
    transfer.bytes = std::move(bytes);
    transfer.encoded = encoded;
    transfer.sinceLastPiece.start();
    m_transfers.append(std::move(transfer));
    if (!m_abandonCheck.isActive())
        m_abandonCheck.start();
    return Start::inPieces;
}

void X11PictureTransfers::end(xcb_window_t requestor, xcb_atom_t property)
{
    const auto found = std::find_if(m_transfers.begin(), m_transfers.end(), [&](const Transfer& transfer) {
        return transfer.requestor == requestor && transfer.property == property;
    });
    if (found != m_transfers.end())
        erase(found);
}

void X11PictureTransfers::endAll(xcb_window_t requestor)
{
    for (auto it = m_transfers.begin(); it != m_transfers.end();) {
        if (it->requestor == requestor) {
            erase(it);
            it = m_transfers.begin();
        } else {
            ++it;
        }
    }
}

bool X11PictureTransfers::handle(const xcb_property_notify_event_t& notice)
{
    const auto transfer = std::find_if(m_transfers.begin(), m_transfers.end(), [&](const Transfer& candidate) {
        return candidate.requestor == notice.window && candidate.property == notice.atom;
    });
    if (transfer == m_transfers.end())
        return false;
    // The pieces' own arrival is heard too; only the asker's taking of one moves the transfer on.
    if (notice.state != XCB_PROPERTY_DELETE)
        return true;
    const qsizetype length = std::min(pieceSize(), transfer->bytes->size() - transfer->sent);
    // The last piece is empty: the asker knows it has everything.
    m_writer.write(transfer->requestor, transfer->property, transfer->type, 8, transfer->bytes, transfer->sent, length);
    transfer->sent += length;
    transfer->sinceLastPiece.restart();
    if (length == 0)
        erase(transfer);
    return true;
}

void X11PictureTransfers::dropAbandoned()
{
    for (auto it = m_transfers.begin(); it != m_transfers.end();) {
        if (it->sinceLastPiece.hasExpired(abandonedAfterMilliseconds)) {
            erase(it);
            it = m_transfers.begin();
        } else {
            ++it;
        }
    }
}

void X11PictureTransfers::erase(QList<Transfer>::iterator transfer)
{
    const xcb_window_t requestor = transfer->requestor;
    const bool encoded = transfer->encoded;
    m_transfers.erase(transfer);
    if (m_transfers.isEmpty())
        m_abandonCheck.stop();
    if (m_ended)
        m_ended(requestor, encoded);
}
