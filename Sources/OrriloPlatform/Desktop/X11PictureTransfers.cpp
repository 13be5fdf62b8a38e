#include "OrriloPlatform/Desktop/X11PictureTransfers.h"

#include "OrriloPlatform/Desktop/X11Connection.h"

#include <algorithm>

namespace {

constexpr qsizetype largestPiece = 1024 * 1024;
// What the GUI thread writes between two turns of its event loop: a few milliseconds of the X
// server's reading, however many askers there are.
constexpr qsizetype bytesPerTurn = 4 * largestPiece;
// An asker that has taken nothing for this long has gone: its transfer is dropped.
constexpr qint64 abandonedAfterMilliseconds = 30000;
constexpr int abandonCheckMilliseconds = 5000;

// What one request may carry, within the server's limit for a request.
qsizetype pieceSize(xcb_connection_t* c)
{
    return std::min<qsizetype>(largestPiece, qsizetype(xcb_get_maximum_request_length(c)) * 4 - 64);
}

} // namespace

X11PictureTransfers::X11PictureTransfers(Ended ended) : m_ended(std::move(ended)), m_budget(bytesPerTurn)
{
    m_nextTurn.setSingleShot(true);
    m_nextTurn.setInterval(0);
    QObject::connect(&m_nextTurn, &QTimer::timeout, [this] {
        m_budget = bytesPerTurn;
        writeDuePieces();
    });
    m_abandonCheck.setInterval(abandonCheckMilliseconds);
    QObject::connect(&m_abandonCheck, &QTimer::timeout, [this] { dropAbandoned(); });
}

X11PictureTransfers::~X11PictureTransfers() = default;

X11PictureTransfers::Start X11PictureTransfers::start(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
                                                      Bytes bytes, bool encoded)
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c || !bytes)
        return Start::refused;
    end(requestor, property);
    if (bytes->size() <= pieceSize(c) && spend(bytes->size())) {
        X11Connection::writeProperty(requestor, property, type, 8, uint32_t(bytes->size()), bytes->constData());
        xcb_flush(c);
        return Start::whole;
    }
    if (std::count_if(m_transfers.cbegin(), m_transfers.cend(),
                      [&](const Transfer& transfer) { return transfer.requestor == requestor; })
        >= transfersPerWindow)
        return Start::refused;
    // In pieces: the asker deletes the property as it takes each, which the application hears.
    const uint32_t size = uint32_t(std::min<qsizetype>(bytes->size(), UINT32_MAX));
    X11Connection::writeProperty(requestor, property, X11Connection::atom(QByteArrayLiteral("INCR")), 32, 1, &size);
    xcb_flush(c);
    Transfer transfer;
    transfer.id = ++m_lastId;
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
    const auto found = std::find_if(m_transfers.cbegin(), m_transfers.cend(), [&](const Transfer& transfer) {
        return transfer.requestor == notice.window && transfer.property == notice.atom;
    });
    if (found == m_transfers.cend())
        return false;
    // The pieces' own arrival is heard too; only the asker's taking of one moves the transfer on.
    if (notice.state == XCB_PROPERTY_DELETE && !m_due.contains(found->id)) {
        m_due.append(found->id);
        writeDuePieces();
    }
    return true;
}

void X11PictureTransfers::writeDuePieces()
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c)
        return;
    while (!m_due.isEmpty()) {
        const quint64 id = m_due.first();
        const auto transfer = std::find_if(m_transfers.begin(), m_transfers.end(),
                                           [id](const Transfer& candidate) { return candidate.id == id; });
        if (transfer == m_transfers.end()) {
            m_due.removeFirst();
            continue;
        }
        const qsizetype length = std::min(pieceSize(c), transfer->bytes->size() - transfer->sent);
        if (!spend(std::max<qsizetype>(length, 1)))
            break;
        m_due.removeFirst();
        // The last piece is empty: the asker knows it has everything.
        X11Connection::writeProperty(transfer->requestor, transfer->property, transfer->type, 8, uint32_t(length),
                                     transfer->bytes->constData() + transfer->sent);
        transfer->sent += length;
        transfer->sinceLastPiece.restart();
        if (length == 0)
            erase(transfer);
    }
    xcb_flush(c);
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
    m_due.removeAll(transfer->id);
    m_transfers.erase(transfer);
    if (m_transfers.isEmpty())
        m_abandonCheck.stop();
    if (m_ended)
        m_ended(requestor, encoded);
}

bool X11PictureTransfers::spend(qsizetype bytes)
{
    // The budget comes back at the next turn of the event loop.
    if (!m_nextTurn.isActive())
        m_nextTurn.start();
    if (bytes > m_budget)
        return false;
    m_budget -= bytes;
    return true;
}
