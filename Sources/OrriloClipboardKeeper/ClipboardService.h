#pragma once

#include "OrriloPlatform/Desktop/ClipboardKeeperFraming.h"
#include "OrriloPlatform/Desktop/X11PieceSender.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <memory>
#include <xcb/xcb.h>

class KeeperConnection;

// The clipboard, held by the keeper: the targets it was handed, with TARGETS, TIMESTAMP and
// MULTIPLE, each answered as the X protocol's conventions ask. Data larger than one request
// carries goes in pieces larger than that too, one each time the asker has taken the last.
class ClipboardService
{
public:
    ClipboardService(KeeperConnection& connection, const QList<ClipboardKeeperFraming::Target>& targets);

    // Takes CLIPBOARD, dated `time`; whether the keeper holds it then.
    bool take(xcb_timestamp_t time);
    // Answers the pastes until another program takes the clipboard or the connection ends.
    void serve();

private:
    struct Held
    {
        xcb_atom_t target = XCB_ATOM_NONE;
        xcb_atom_t type = XCB_ATOM_NONE;
        X11PieceSender::Bytes bytes;
    };

    void answer(const xcb_selection_request_event_t& request);
    // Writes the target into the requestor's property; false when it has no such target.
    bool convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property);
    bool convertMultiple(xcb_window_t requestor, xcb_atom_t property);

    KeeperConnection& m_connection;
    QList<Held> m_held;
    xcb_atom_t m_targets;
    xcb_atom_t m_timestamp;
    xcb_atom_t m_multiple;
    xcb_atom_t m_atomPair;
    xcb_timestamp_t m_time = XCB_CURRENT_TIME;
    quint64 m_lastTransfer = 0;
    // The transfers in pieces under way, by the window and property they go to.
    QHash<QPair<xcb_window_t, xcb_atom_t>, quint64> m_transfers;
    X11PieceSender m_pieces;
};
