#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <functional>
#include <memory>
#include <xcb/xcb.h>

class X11PropertyWriter;

// The bytes of the clipboard's picture on their way into other programs' windows, written by an
// X11PropertyWriter. Bytes that fit in one piece go at once; larger ones go in pieces (the X
// incremental transfer), one each time the asker has taken the last. A transfer is known by its
// asker's window and property, and by no other: a new one into the same property ends the one
// before, so a piece is never written for a transfer that is over. GUI thread only.
class X11PictureTransfers
{
public:
    using Bytes = std::shared_ptr<const QByteArray>;
    // Hears each transfer in pieces end (taken whole, given up, or its window gone), with the
    // window it went to and whether it carried bytes encoded for it.
    using Ended = std::function<void(xcb_window_t requestor, bool encoded)>;

    // Transfers in pieces to one window at a time, beyond which a paste is refused.
    static constexpr int transfersPerWindow = 32;

    X11PictureTransfers(X11PropertyWriter& writer, Ended ended);
    ~X11PictureTransfers();
    X11PictureTransfers(const X11PictureTransfers&) = delete;
    X11PictureTransfers& operator=(const X11PictureTransfers&) = delete;

    enum class Start {
        // The bytes go into the property.
        whole,
        // The property announces a transfer in pieces, which has begun.
        inPieces,
        // Too many transfers run to that window already; nothing is written.
        refused,
    };
    // Writes the bytes into the asker's property as `type`, or begins a transfer in pieces, ending
    // the transfer into that property that ran before. The caller answers the asker.
    Start start(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, Bytes bytes, bool encoded);
    // Ends the transfer into that property of that window, if one runs.
    void end(xcb_window_t requestor, xcb_atom_t property);
    // Ends every transfer to the window, which is gone.
    void endAll(xcb_window_t requestor);
    // Whether the notice is about a transfer's property; the asker's taking of a piece moves that
    // transfer on.
    bool handle(const xcb_property_notify_event_t& notice);

private:
    struct Transfer
    {
        xcb_window_t requestor = XCB_NONE;
        xcb_atom_t property = XCB_ATOM_NONE;
        xcb_atom_t type = XCB_ATOM_NONE;
        Bytes bytes;
        bool encoded = false;
        qsizetype sent = 0;
        QElapsedTimer sinceLastPiece;
    };

    void dropAbandoned();
    void erase(QList<Transfer>::iterator transfer);

    X11PropertyWriter& m_writer;
    Ended m_ended;
    QList<Transfer> m_transfers;
    QTimer m_abandonCheck;
};
