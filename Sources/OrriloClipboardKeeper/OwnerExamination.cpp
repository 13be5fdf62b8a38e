/*
 * Asks CLIPBOARD's owner to convert one target into a property on the keeper's window, and reads
 * the answer to its end, incremental transfer included, only to judge whether it arrives complete.
 * examine() dates the request with serverTime() and waits for the SelectionNotify. It then reads
 * with takeProperty(), which deletes as it reads so that an owner sending pieces writes the next,
 * and uses awaitNewValue() to wait for each piece. Every wait goes through the connection's
 * next(), so owner changes are counted meanwhile.
 */
#include "OwnerExamination.h"

#include "KeeperConnection.h"

#include <cstdlib>
#include <optional>

namespace OwnerExamination {
namespace {

using Clock = KeeperConnection::Clock;

struct Read
{
    xcb_atom_t type = XCB_ATOM_NONE;
    // The value's length in bytes; firstNumber holds its first 32-bit item, which for INCR is the
    // size the owner announced.
    uint64_t bytes = 0;
    uint32_t firstNumber = 0;
    bool whole = false;
};

// Reads the property of the keeper's window whole and deletes it, which asks an owner sending
// pieces for the next.
std::optional<Read> takeProperty(KeeperConnection& connection, xcb_atom_t property)
{
    xcb_connection_t* c = connection.connection();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, true, connection.window(), property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
        nullptr);
    if (!reply)
        return std::nullopt;
    Read read;
    read.type = reply->type;
    read.bytes = uint64_t(xcb_get_property_value_length(reply));
    // Where bytes remain after the read, the property stays and the owner writes no next piece.
    read.whole = reply->bytes_after == 0;
    if (reply->format == 32 && read.bytes >= 4)
        read.firstNumber = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    free(reply);
    return read;
}

// Waits until the owner has written the property anew; false once `limit` passed without.
bool awaitNewValue(KeeperConnection& connection, xcb_atom_t property, std::chrono::milliseconds limit)
{
    const Clock::time_point deadline = Clock::now() + limit;
    while (KeeperConnection::Event event = connection.next(deadline)) {
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
            continue;
        const auto* notice = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        // The deletion notices that the keeper's own reads cause are skipped; only a new value
        // counts.
        if (notice->window == connection.window() && notice->atom == property
            && notice->state == XCB_PROPERTY_NEW_VALUE)
            return true;
    }
    return false;
}

} // namespace

Finding examine(KeeperConnection& connection, xcb_atom_t target)
{
    xcb_connection_t* c = connection.connection();
    const xcb_atom_t property = connection.atom("_ORRILO_KEEPER_LOOK");
    const xcb_atom_t incr = connection.atom("INCR");
    // Cleared first, so that a value left by an earlier look is not taken for this answer.
    xcb_delete_property(c, connection.window(), property);
    // A real timestamp lets the owner refuse a request dated before its ownership, instead of
    // CurrentTime.
    const std::optional<xcb_timestamp_t> now = connection.serverTime();
    if (!now)
        return Finding::broken;
    xcb_convert_selection(c, connection.window(), connection.clipboard(), target, property, *now);
    xcb_flush(c);

    // answerLimit bounds the whole wait for the notice, not each event.
    const Clock::time_point deadline = Clock::now() + answerLimit;
    std::optional<bool> answered;
    while (!answered) {
        KeeperConnection::Event event = connection.next(deadline);
        if (!event)
            return Finding::broken;
        if ((event->response_type & ~0x80) != XCB_SELECTION_NOTIFY)
            continue;
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
        // Notices for other requests are skipped; a matching notice with any other property, None
        // included, is a refusal.
        if (notify->requestor == connection.window() && notify->selection == connection.clipboard())
            answered = notify->property == property;
    }
    if (!*answered)
        return Finding::refused;
    const std::optional<Read> first = takeProperty(connection, property);
    // A property that is missing after a positive notice means the answer cannot be read.
    if (!first || first->type == XCB_ATOM_NONE)
        return Finding::broken;
    if (first->type != incr)
        return first->whole && first->bytes > 0 ? Finding::whole : Finding::broken;

    // In pieces: each comes once the last is taken, the last empty.
    const uint64_t announced = first->firstNumber;
    // Counts in 64 bits, so many pieces of large data cannot overflow the total.
    uint64_t received = 0;
    for (;;) {
        // Each piece must arrive within pieceLimit of the previous one being taken.
        if (!awaitNewValue(connection, property, pieceLimit))
            return Finding::broken;
        const std::optional<Read> piece = takeProperty(connection, property);
        // A piece that could not be read whole stays in place, and the owner would wait on it
        // forever.
        if (!piece || !piece->whole)
            return Finding::broken;
        // A notice of a value already taken.
        if (piece->type == XCB_ATOM_NONE)
            continue;
        if (piece->bytes == 0)
            return received > 0 && received >= announced ? Finding::whole : Finding::broken;
        received += piece->bytes;
    }
}

} // namespace OwnerExamination
