#pragma once

#include <QByteArray>
#include <functional>
#include <memory>
#include <xcb/xcb.h>

class DispatchQueue;
class QObject;
class QSocketNotifier;

// Writes the clipboard's data into other programs' windows, and answers their requests, on an X
// connection and a thread of its own, in the order asked: the GUI thread hands the bytes over and
// goes on while this thread waits for the X server to read them (on a busy machine the server took
// up to 120 ms to read 1 MB). An answer goes out after the writes asked for before it, so an asker
// never finds a property without its data. A window gone meanwhile is no error. Work of its own
// (perform()) runs on that thread in the same order, and the events of the windows that work
// selects on its connection go to one handler there, so a transfer can move on without the GUI
// thread. Without a connection of its own (the display DISPLAY names refused one), it writes on the
// application's connection, on the GUI thread, and has no thread to perform work on. Create and
// call on the GUI thread.
class X11PropertyWriter
{
public:
    using Bytes = std::shared_ptr<const QByteArray>;
    using EventHandler = std::function<void(const xcb_generic_event_t& event)>;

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

    // Runs `done` on the GUI thread once the writes and answers asked for before have gone to the
    // server.
    void afterWrites(std::function<void()> done);

    // Whether it has a thread and a connection of its own.
    bool hasOwnThread() const { return m_queue != nullptr; }
    // Runs `work` on its thread with its connection, after the writes and answers asked for before.
    // Nothing runs without a thread of its own.
    void perform(std::function<void(xcb_connection_t* connection)> work);
    // Where the events of its connection go, on its thread: the handler `make` returns there, given
    // the connection and an object living on that thread (for timers). Set once, before the first
    // perform().
    void setEventHandler(std::function<EventHandler(xcb_connection_t* connection, QObject* context)> make);

    // Writes on the connection, whichever thread calls.
    static void writeOn(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format,
                        const char* data, qsizetype length);

private:
    // Hands every event that has come to the handler.
    void dispatchEvents();

    xcb_connection_t* m_connection = nullptr;
    std::unique_ptr<DispatchQueue> m_queue;
    // On the writer's thread.
    EventHandler m_handler;
    QSocketNotifier* m_notifier = nullptr;
};
