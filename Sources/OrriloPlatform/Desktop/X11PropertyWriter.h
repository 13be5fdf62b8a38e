#pragma once

#include <QByteArray>
#include <memory>
#include <xcb/xcb.h>

class DispatchQueue;

// Writes the clipboard's data into other programs' windows, and answers their requests, on an X
// connection and a thread of its own, in the order asked: the GUI thread hands the bytes over and
// goes on while this thread waits for the X server to read them (on a busy machine the server took
// up to 120 ms to read 1 MB). An answer goes out after the writes asked for before it, so an asker
// never finds a property without its data. A window gone meanwhile is no error. Without a
// connection of its own (the display DISPLAY names refused one), it writes on the application's
// connection, on the GUI thread. Create and call on the GUI thread.
class X11PropertyWriter
{
public:
    using Bytes = std::shared_ptr<const QByteArray>;

    X11PropertyWriter();
    ~X11PropertyWriter();
    X11PropertyWriter(const X11PropertyWriter&) = delete;
    X11PropertyWriter& operator=(const X11PropertyWriter&) = delete;

    // Replaces the property with `length` bytes of `bytes` from `offset`, as items of `format` bits.
    void write(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format, Bytes bytes,
               qsizetype offset = 0, qsizetype length = -1);
    // Tells the asker that `property` of its window holds the answer, or (XCB_ATOM_NONE) that it
    // gets none.
    void answer(const xcb_selection_request_event_t& request, xcb_atom_t property);

private:
    xcb_connection_t* m_connection = nullptr;
    std::unique_ptr<DispatchQueue> m_queue;
};
