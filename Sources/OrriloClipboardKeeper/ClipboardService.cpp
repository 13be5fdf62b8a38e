/*
 * Serves CLIPBOARD from the keeper's own window. The constructor interns the handed targets,
 * take() claims the selection, and serve() loops over X events, sending each SelectionRequest
 * through answer() to convert() or convertMultiple(). Data too large for one request goes through
 * the X11PieceSender. m_transfers maps each requestor and property to its transfer id: a new paste
 * into the same property ends the old transfer, and the sender's callback drops an entry by its
 * id. Serving stops at a SelectionClear for CLIPBOARD or when the connection ends.
 */
#include "ClipboardService.h"

#include "KeeperConnection.h"
#include "OrriloPlatform/Desktop/X11SelectionWrites.h"

#include <cstdlib>

namespace {

// What a ChangeProperty request takes besides its data.
constexpr uint32_t propertyRequestHeader = 24;

} // namespace

// Each handed target becomes a Held whose bytes sit behind a shared pointer of the sender's Bytes
// type, which convert() passes to the sender as it is.
ClipboardService::ClipboardService(KeeperConnection& connection, const QList<ClipboardKeeperFraming::Target>& targets)
    : m_connection(connection), m_targets(connection.atom("TARGETS")), m_timestamp(connection.atom("TIMESTAMP")),
      m_multiple(connection.atom("MULTIPLE")), m_atomPair(connection.atom("ATOM_PAIR")),
      m_pieces(connection.connection(), connection.atom("INCR"), [this](quint64 id, bool) {
          // The sender reports an id it is done with; the entry holding that id is dropped, so a
          // later paste into that property is not taken as still running.
          m_transfers.removeIf([id](const auto& entry) { return entry.value() == id; });
      })
{
    const xcb_atom_t utf8 = connection.atom("UTF8_STRING");
    for (const ClipboardKeeperFraming::Target& kept : targets) {
        Held held;
        held.target = connection.atom(kept.name.constData());
        // Text asked for as TEXT may come in any encoding of text: it is UTF-8 here.
        held.type = kept.name == "TEXT" ? utf8 : held.target;
        held.bytes = std::make_shared<const QByteArray>(kept.bytes);
        // A target whose name could not be interned (atom() gave None) is not offered.
        if (held.target != XCB_ATOM_NONE)
            m_held.append(held);
    }
}

bool ClipboardService::take(xcb_timestamp_t time)
{
    m_time = time;
    xcb_set_selection_owner(m_connection.connection(), m_connection.window(), m_connection.clipboard(), time);
    // A round trip reads the owner back: the server ignores a SetSelectionOwner dated before the
    // selection's last change, and then take() returns false.
    return m_connection.owner() == m_connection.window();
}

void ClipboardService::serve()
{
    using Clock = KeeperConnection::Clock;
    while (!m_connection.ended()) {
        // Awake once a second only while a transfer in pieces may be abandoned.
        const Clock::duration wait =
            m_pieces.isEmpty() ? Clock::duration(std::chrono::hours(1)) : std::chrono::seconds(1);
        KeeperConnection::Event event = m_connection.next(Clock::now() + wait);
        m_pieces.dropAbandoned();
        if (!event)
            continue;
        // Masking 0x80 clears the bit the server sets on events sent by another client, so those
        // are handled like any other.
        switch (event->response_type & ~0x80) {
        case XCB_SELECTION_REQUEST:
            answer(*reinterpret_cast<const xcb_selection_request_event_t*>(event.get()));
            break;
        case XCB_SELECTION_CLEAR:
            if (reinterpret_cast<const xcb_selection_clear_event_t*>(event.get())->selection
                == m_connection.clipboard())
                return;
            break;
        default:
            // Every other event, such as a requestor deleting a property to take a piece, goes to
            // the sender.
            m_pieces.handle(*event);
        }
    }
}

void ClipboardService::answer(const xcb_selection_request_event_t& request)
{
    // A requestor of old names no property: the target stands for it.
    const xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
    // Following the ICCCM, a request dated before the time given to take() predates the keeper's
    // ownership and is refused.
    const bool ours = request.owner == m_connection.window() && request.selection == m_connection.clipboard()
                      && (request.time == XCB_CURRENT_TIME || request.time >= m_time);
    bool converted = false;
    if (ours && request.target == m_multiple)
        converted = request.property != XCB_ATOM_NONE && convertMultiple(request.requestor, request.property);
    else if (ours)
        converted = convert(request.requestor, request.target, property);
    // Every request gets an answer; None as the property tells the requestor that the conversion
    // failed.
    X11SelectionWrites::answer(m_connection.connection(), request, converted ? property : xcb_atom_t(XCB_ATOM_NONE));
}

bool ClipboardService::convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property)
{
    xcb_connection_t* c = m_connection.connection();
    if (target == m_targets) {
        // TARGETS lists the three built-in targets first, then each handed target in its order:
        // two handed targets give five atoms.
        QList<xcb_atom_t> atoms{m_targets, m_timestamp, m_multiple};
        for (const Held& held : std::as_const(m_held))
            atoms.append(held.target);
        X11SelectionWrites::writeProperty(c, requestor, property, XCB_ATOM_ATOM, 32,
                                          reinterpret_cast<const char*>(atoms.constData()),
                                          size_t(atoms.size()) * sizeof(xcb_atom_t));
        return true;
    }
    if (target == m_timestamp) {
        const uint32_t time = m_time;
        X11SelectionWrites::writeProperty(c, requestor, property, XCB_ATOM_INTEGER, 32,
                                          reinterpret_cast<const char*>(&time), sizeof time);
        return true;
    }
    for (const Held& held : std::as_const(m_held)) {
        if (held.target != target)
            continue;
        // maximum_request_length counts 4-byte units: 65535 gives 262140 bytes, and less the
        // 24-byte header that leaves 262116 bytes for one write.
        const qsizetype wholeLimit = qsizetype(xcb_get_setup(c)->maximum_request_length) * 4 - propertyRequestHeader;
        // A new paste into the property ends the one before: no piece of that goes there after.
        if (const auto running = m_transfers.constFind({requestor, property}); running != m_transfers.cend()) {
            m_pieces.end(running.value());
            m_transfers.erase(running);
        }
        // Data up to that size goes in one property write of format 8; anything larger starts a
        // transfer in pieces under a new id, counting up from 1.
        if (held.bytes->size() <= wholeLimit) {
            X11SelectionWrites::writeProperty(c, requestor, property, held.type, 8, held.bytes->constData(),
                                              size_t(held.bytes->size()));
        } else {
            m_transfers.insert({requestor, property}, ++m_lastTransfer);
            m_pieces.begin(m_lastTransfer, requestor, property, held.type, held.bytes);
        }
        return true;
    }
    // No held target matches, so answer() replies None.
    return false;
}

bool ClipboardService::convertMultiple(xcb_window_t requestor, xcb_atom_t property)
{
    xcb_connection_t* c = m_connection.connection();
    // Reads up to 1024 units of 4 bytes, that is 512 pairs, without deleting the property, which
    // is written back below.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, false, requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    if (!reply)
        return false;
    QList<xcb_atom_t> pairs;
    if (reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The value length is in bytes, so dividing by 4 gives the count of atoms.
        pairs = QList<xcb_atom_t>(atoms, atoms + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    // An empty or odd-length list cannot be read as pairs, so the whole MULTIPLE fails.
    if (pairs.isEmpty() || pairs.size() % 2 != 0)
        return false;
    // Each pair names a target and the property for it; one that fails has its property put None.
    for (qsizetype i = 0; i < pairs.size(); i += 2)
        if (pairs[i] == m_multiple || pairs[i + 1] == XCB_ATOM_NONE || !convert(requestor, pairs[i], pairs[i + 1]))
            pairs[i + 1] = XCB_ATOM_NONE;
    // The pairs go back with each failed property set to None, which tells the requestor which
    // conversions were made; a nested MULTIPLE always fails.
    X11SelectionWrites::writeProperty(c, requestor, property, m_atomPair, 32,
                                      reinterpret_cast<const char*>(pairs.constData()),
                                      size_t(pairs.size()) * sizeof(xcb_atom_t));
    // Once the list could be read, MULTIPLE succeeds as a whole, even if every pair failed.
    return true;
}
