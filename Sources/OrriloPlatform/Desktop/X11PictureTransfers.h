#pragma once

#include <QByteArray>
#include <QList>
#include <functional>
#include <memory>
#include <xcb/xcb.h>

class X11PropertyWriter;

// The bytes of the clipboard's picture on their way into other programs' windows, written by an
// X11PropertyWriter. Bytes that one request of the core protocol carries go at once; larger ones
// go in pieces (the X incremental transfer), which an X11PieceSender moves on from the writer's
// thread, one each time the asker has taken the last, without the GUI thread. A transfer is known
// by its asker's window and property, and by no other: a new one into the same property ends the
// one before, so a piece is never written for a transfer that is over. Without a writer's thread
// of its own, bytes that need pieces are refused. GUI thread only.
class X11PictureTransfers
{
public:
    using Bytes = std::shared_ptr<const QByteArray>;
    // Hears each transfer in pieces end, with the window it went to, whether it carried bytes
    // encoded for it, and whether the asker took it whole (else its window went, or it gave up).
    using Ended = std::function<void(xcb_window_t requestor, bool encoded, bool whole)>;

    // Transfers in pieces to one window at a time, beyond which a paste is refused.
    static constexpr int transfersPerWindow = 32;
    // What one write carries: what one request of the core protocol can, past which the X
    // protocol's conventions ask for pieces (and some desktops' clipboard keepers need them).
    static qsizetype wholeLimit();

    X11PictureTransfers(X11PropertyWriter& writer, Ended ended);
    ~X11PictureTransfers();
    X11PictureTransfers(const X11PictureTransfers&) = delete;
    X11PictureTransfers& operator=(const X11PictureTransfers&) = delete;

    enum class Start {
        // The bytes go into the property.
        whole,
        // The property announces a transfer in pieces, which has begun.
        inPieces,
        // Too many transfers run to that window already, or pieces cannot be sent; nothing is
        // written.
        refused,
    };
    // Writes the bytes into the asker's property as `type`, or begins a transfer in pieces, ending
    // the transfer into that property that ran before. The caller answers the asker.
    Start start(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, Bytes bytes, bool encoded);
    // Ends the transfer into that property of that window, if one runs.
    void end(xcb_window_t requestor, xcb_atom_t property);
    // Ends every transfer to the window, which is gone.
    void endAll(xcb_window_t requestor);
    // Whether a transfer in pieces of bytes not encoded for it (the file's own) is under way.
    bool carriesOwnBytes() const;

private:
    struct Transfer
    {
        quint64 id = 0;
        xcb_window_t requestor = XCB_NONE;
        xcb_atom_t property = XCB_ATOM_NONE;
        bool encoded = false;
    };
    // What the writer's thread keeps: the sender, made there.
    struct ThreadSide;
    // What the writer's thread reaches the GUI thread by, while the transfers live.
    struct Link
    {
        X11PictureTransfers* transfers = nullptr;
    };

    void endOnThread(quint64 id);
    void senderEnded(quint64 id, bool whole);

    X11PropertyWriter& m_writer;
    Ended m_ended;
    QList<Transfer> m_transfers;
    quint64 m_lastId = 0;
    std::shared_ptr<ThreadSide> m_threadSide;
    std::shared_ptr<Link> m_link;
};
