#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <functional>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

// The transfers in pieces (the X incremental transfer) of one connection, moved on from the thread
// that owns the connection: each is announced with INCR, then one piece goes each time the asker
// has taken the last (deleted the property), the last piece empty. It hears the askers' windows on
// its own connection alone, which leaves whatever else listens to them as it was, and lets go of a
// window once its last transfer has ended. A transfer whose window goes, or whose asker has taken
// nothing for a while, ends unfinished. The thread of the connection only.
class X11PieceSender
{
public:
    using Bytes = std::shared_ptr<const QByteArray>;
    // Hears a transfer end: taken whole, or not (its window gone, abandoned).
    using Ended = std::function<void(quint64 id, bool whole)>;

    // What one piece carries at most.
    static constexpr qsizetype pieceBytes = 1024 * 1024;
    // An asker that has taken nothing for this long has gone.
    static constexpr qint64 abandonedAfterMilliseconds = 30000;

    // `incr`: the atom INCR.
    X11PieceSender(xcb_connection_t* connection, xcb_atom_t incr, Ended ended);
    // Lets go of every window it hears.
    ~X11PieceSender();
    X11PieceSender(const X11PieceSender&) = delete;
    X11PieceSender& operator=(const X11PieceSender&) = delete;

    // Announces the transfer in the asker's property; the caller answers the asker after this.
    void begin(quint64 id, xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, Bytes bytes);
    // Ends a transfer before it is taken whole; its end is not reported.
    void end(quint64 id);
    // An event of the connection; those about the transfers move them on.
    void handle(const xcb_generic_event_t& event);
    // Ends the transfers whose askers have gone quiet.
    void dropAbandoned();
    bool isEmpty() const { return m_transfers.isEmpty(); }

private:
    struct Transfer
    {
        quint64 id = 0;
        xcb_window_t requestor = XCB_NONE;
        xcb_atom_t property = XCB_ATOM_NONE;
        xcb_atom_t type = XCB_ATOM_NONE;
        Bytes bytes;
        qsizetype sent = 0;
        // The value last written has reached the property: the asker's next delete takes it.
        bool written = false;
        QElapsedTimer sinceLastPiece;
    };

    void hear(xcb_window_t window);
    // Ends the transfer; reports it when `whole` says how, and lets go of its window after its last.
    void erase(qsizetype index, std::optional<bool> whole);
    void windowGone(xcb_window_t window);

    xcb_connection_t* m_connection;
    xcb_atom_t m_incr;
    Ended m_ended;
    QList<Transfer> m_transfers;
    // The windows heard, with their transfers.
    QHash<xcb_window_t, int> m_heard;
};
