/*
 * Holds its own xcb connection to an X server, apart from the Qt application under test, and one
 * 1×1 input-only window. That window owns selections, requests conversions, holds focus and reads
 * the server's clock. Most queries send a request, wait for its reply at once and free the reply
 * with free(). Steps that must be in effect before the caller goes on end with a GetInputFocus
 * round trip. Selection notices, focus-outs and property notices share one event queue. Every
 * method that drains the queue passes property notices to notePropertyChange(), and the state
 * being watched lives in members set by the watch*() calls.
 */
#include "OtherXClient.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <poll.h>
#include <xcb/xfixes.h>

OtherXClient::OtherXClient(const QString& display)
    : m_connection(xcb_connect(display.isEmpty() ? nullptr : display.toUtf8().constData(), nullptr))
{
    // On a failed connection no window is made and m_window stays XCB_NONE; the connection is
    // still disconnected in the destructor.
    if (xcb_connection_has_error(m_connection))
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_window = xcb_generate_id(m_connection);
    // The window is input-only and starts unmapped, so it draws nothing and shows only once
    // takeKeyboard() maps it.
    xcb_create_window(m_connection, 0, m_window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(m_connection);
}

// Closing the connection lets the server destroy this client's window and drop its selections and
// grabs.
OtherXClient::~OtherXClient() { xcb_disconnect(m_connection); }

void OtherXClient::destroyWindow()
{
    xcb_destroy_window(m_connection, m_window);
    // The server can answer GetInputFocus only after it has handled the earlier destroy, so this
    // call waits for the destroy.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    m_window = XCB_NONE;
}

xcb_atom_t OtherXClient::atom(const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return result;
}

bool OtherXClient::isOwned(const char* selection)
{
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, atom(selection)), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

QByteArray OtherXClient::windowName(xcb_window_t window)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 256), nullptr);
    QByteArray name;
    if (reply && reply->format == 8)
        name =
            QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return name;
}

xcb_window_t OtherXClient::owner(const char* selection)
{
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, atom(selection)), nullptr);
    const xcb_window_t window = reply ? reply->owner : XCB_NONE;
    std::free(reply);
    return window;
}

void OtherXClient::watchOwner(const char* selection)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(m_connection, &xcb_xfixes_id);
    if (!extension || !extension->present)
        return;
    // A client must state its XFixes version before using the extension's other requests; the
    // reply is waited for and dropped.
    std::free(xcb_xfixes_query_version_reply(m_connection, xcb_xfixes_query_version(m_connection, 5, 0), nullptr));
    // XFixes events are numbered from the extension's first event code on this connection, so this
    // is the code its selection notices arrive with.
    m_selectionNotice = extension->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    xcb_xfixes_select_selection_input(m_connection, root, atom(selection),
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // In force before the caller acts; what came before is no change since.
    ownerChanges();
    m_ownerChanges.clear();
}

QList<xcb_window_t> OtherXClient::ownerChanges()
{
    // A round trip brings in every notice the server sent before it.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // m_selectionNotice stays 0 until watchOwner() has run, so no event matches before then.
        if (m_selectionNotice && event->response_type == m_selectionNotice) {
            const auto* notice = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
            // When the owner's window is destroyed or its client closes, XCB_NONE is recorded. The
            // list is never cleared here, so each call returns every change since watchOwner().
            m_ownerChanges.append(notice->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER ? notice->owner
                                                                                                    : XCB_NONE);
        }
        std::free(event);
    }
    return m_ownerChanges;
}

bool OtherXClient::take(const char* selection)
{
    // XCB_CURRENT_TIME lets the server date the request. Reading the owner back tells whether it
    // won, and waiting for that reply also waits for the set.
    xcb_set_selection_owner(m_connection, m_window, atom(selection), XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, atom(selection)), nullptr);
    const bool owns = reply && reply->owner == m_window;
    std::free(reply);
    return owns;
}

std::optional<QByteArray> OtherXClient::convert(const char* selection, const char* target, xcb_timestamp_t time)
{
    // The owner stores its answer in this property of the client's window, and the answer is read
    // from there.
    const xcb_atom_t property = atom("ORRILO_TEST_RECEIVED");
    xcb_convert_selection(m_connection, m_window, atom(selection), atom(target), property, time);
    xcb_flush(m_connection);
    std::optional<xcb_atom_t> answered;
    // qWaitFor runs Qt's event loop between checks, so an owner in this same process can answer.
    // Other events read here are freed and lost, and answered keeps the last notice seen.
    QTest::qWaitFor(
        [&] {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                // Owners deliver SelectionNotify with SendEvent, which sets the top bit of
                // response_type, so that bit is masked off before comparing.
                if ((event->response_type & ~0x80) == XCB_SELECTION_NOTIFY)
                    answered = reinterpret_cast<xcb_selection_notify_event_t*>(event)->property;
                std::free(event);
            }
            return answered.has_value();
        },
        10000);
    // A notice whose property is None is the owner's refusal.
    if (!answered || *answered == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 1, m_window, property, XCB_ATOM_ANY, 0, 1 << 20), nullptr);
    if (!reply)
        return std::nullopt;
    const QByteArray data(static_cast<const char*>(xcb_get_property_value(reply)),
                          xcb_get_property_value_length(reply));
    std::free(reply);
    return data;
}

void OtherXClient::sendClientMessage(xcb_window_t window, const char* type, const std::array<uint32_t, 5>& data)
{
    union
    {
        xcb_client_message_event_t message;
        char bytes[32];
    } event{};
    event.message.response_type = XCB_CLIENT_MESSAGE;
    event.message.format = 32;
    event.message.window = window;
    event.message.type = atom(type);
    std::copy(data.begin(), data.end(), event.message.data.data32);
    // With no propagation and an empty mask, X delivers the event to the client that created the
    // destination window.
    xcb_send_event(m_connection, false, window, XCB_EVENT_MASK_NO_EVENT, event.bytes);
    xcb_flush(m_connection);
}

void OtherXClient::sendTakeFocus(xcb_window_t window, xcb_timestamp_t time)
{
    // A WM_PROTOCOLS message carries the protocol's atom in data[0] and its timestamp in data[1].
    sendClientMessage(window, "WM_PROTOCOLS", {atom("WM_TAKE_FOCUS"), time, 0, 0, 0});
}

void OtherXClient::sendEmbeddedNotice(xcb_window_t window, xcb_window_t embedder)
{
    // XEMBED_EMBEDDED_NOTIFY (0), the embedder, the protocol's version (0).
    sendClientMessage(window, "_XEMBED", {XCB_CURRENT_TIME, 0, 0, embedder, 0});
}

void OtherXClient::sendPropertyNotice(xcb_window_t window, xcb_timestamp_t time)
{
    union
    {
        xcb_property_notify_event_t notify;
        char bytes[32];
    } event{};
    event.notify.response_type = XCB_PROPERTY_NOTIFY;
    event.notify.window = window;
    event.notify.atom = atom("ORRILO_TEST_NOTICE");
    // state is left at 0 by the zeroing, which X reads as a new value.
    event.notify.time = time;
    xcb_send_event(m_connection, false, window, XCB_EVENT_MASK_NO_EVENT, event.bytes);
    xcb_flush(m_connection);
}

void OtherXClient::watchFocus(xcb_window_t window)
{
    m_watched = window;
    // Resetting the flag makes keyboardGrabbedAway() report only focus-outs that come after this
    // call.
    m_grabbedAway = false;
    // Each client chooses its own events on any window.
    const uint32_t mask = XCB_EVENT_MASK_FOCUS_CHANGE;
    // This replaces any event mask this client set earlier on that window, watchProperty()'s among
    // them.
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    // Applied before the caller acts on it.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

bool OtherXClient::keyboardGrabbedAway()
{
    // This only flushes and reads events already received; with no round trip, a focus-out still
    // on its way is seen by a later call.
    xcb_flush(m_connection);
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // Property notices share this queue, so they are passed on before the event is freed.
        notePropertyChange(event);
        if ((event->response_type & ~0x80) == XCB_FOCUS_OUT) {
            const auto* out = reinterpret_cast<xcb_focus_out_event_t*>(event);
            // Only a grab-mode FocusOut on the watched window counts, not a plain focus move. Once
            // set, the flag stays true until the next watchFocus().
            if (out->event == m_watched && out->mode == XCB_NOTIFY_MODE_GRAB)
                m_grabbedAway = true;
        }
        std::free(event);
    }
    return m_grabbedAway;
}

std::optional<QRect> OtherXClient::pointAtOnceShown(const QString& title, int timeoutMilliseconds)
{
    if (xcb_connection_has_error(m_connection))
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // Told of every window mapped on the screen (a window manager's frame, when it maps one).
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);
    const WindowName name{title.toUtf8(), atom("_NET_WM_NAME"), atom("UTF8_STRING")};
    QElapsedTimer elapsed;
    elapsed.start();
    std::optional<QRect> frame;
    // Each pass walks the window tree anew, down to three levels below the root, for example a
    // manager's frame holding the client window.
    while (!(frame = viewableFrame(root, name, 3)) && elapsed.elapsed() < timeoutMilliseconds) {
        // Until a window maps or changes, looking again every 50 ms all the same.
        bool changed = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            changed = true;
            std::free(event);
        }
        if (!changed) {
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&descriptor, 1, 50);
        }
    }
    if (frame) {
        // QRect::center() rounds down: a frame at (100, 50) of size 200×100 has right 299 and
        // bottom 149, which gives (199, 99).
        const QPoint middle = frame->center();
        xcb_warp_pointer(m_connection, XCB_NONE, root, 0, 0, 0, 0, int16_t(middle.x()), int16_t(middle.y()));
    }
    // Turning the root's notices off keeps later queue reads free of them; the drain below drops
    // those already received.
    mask = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);
    // Done on the server before the caller goes on.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
        std::free(event);
    return frame;
}

std::optional<QRect> OtherXClient::viewableFrame(xcb_window_t parent, const WindowName& name, int depth)
{
    // A window destroyed since its parent listed it gives no reply and so no match.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr);
    if (!tree)
        return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    const xcb_window_t root = tree->root;
    std::optional<QRect> found;
    // Front to back.
    for (int index = count - 1; index >= 0 && !found; --index) {
        const xcb_window_t window = children[index];
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!viewable)
            continue;
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, name.property, name.type, 0, 1024), nullptr);
        // The title must equal the property's bytes exactly, read up to 1024 four-byte units.
        const bool named = property
                           && QByteArray(static_cast<const char*>(xcb_get_property_value(property)),
                                         xcb_get_property_value_length(property))
                                  == name.title;
        std::free(property);
        if (named) {
            xcb_get_geometry_reply_t* geometry =
                xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
            // The geometry gives the window's size; translating (0, 0) to root coordinates gives
            // its place on the screen.
            xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
                m_connection, xcb_translate_coordinates(m_connection, window, root, 0, 0), nullptr);
            if (geometry && origin)
                found = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
            std::free(geometry);
            std::free(origin);
        } else if (depth > 1) {
            // The search goes below a window only when that window is not the named one; at depth
            // 1 it looks at the children only.
            found = viewableFrame(window, name, depth - 1);
        }
    }
    std::free(tree);
    return found;
}

bool OtherXClient::grabAndReleasePointer()
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    xcb_grab_pointer_reply_t* grab =
        xcb_grab_pointer_reply(m_connection,
                               xcb_grab_pointer(m_connection, 0, root, XCB_EVENT_MASK_NO_EVENT, XCB_GRAB_MODE_ASYNC,
                                                XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                               nullptr);
    const bool grabbed = grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(grab);
    // The pointer is released whether or not the grab succeeded.
    xcb_ungrab_pointer(m_connection, XCB_CURRENT_TIME);
    // Done on the server before the caller goes on.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    return grabbed;
}

bool OtherXClient::takeKeyboard()
{
    // SetInputFocus takes only a viewable window, so the window is mapped first.
    xcb_map_window(m_connection, m_window);
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, m_window, XCB_CURRENT_TIME);
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
    const bool took = reply && reply->focus == m_window;
    std::free(reply);
    return took;
}

void OtherXClient::watchProperty(xcb_window_t window, const char* property)
{
    m_propertyWindow = window;
    m_property = atom(property);
    // Clearing it makes only changes after this call count.
    m_lastPropertyChange.reset();
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    // In force before the caller acts.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void OtherXClient::notePropertyChange(const xcb_generic_event_t* event)
{
    // Masking the SendEvent bit lets a notice sent by a client, such as sendPropertyNotice()'s,
    // count as well.
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
        return;
    const auto* notice = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (notice->window == m_propertyWindow && notice->atom == m_property)
        m_lastPropertyChange = notice->time;
}

std::optional<xcb_timestamp_t> OtherXClient::lastPropertyChange()
{
    // A round trip brings in every notice the server sent before it.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        notePropertyChange(event);
        std::free(event);
    }
    return m_lastPropertyChange;
}

xcb_timestamp_t OtherXClient::serverTime()
{
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The client must select PropertyChange on its own window to be told of its own change.
    xcb_change_window_attributes(m_connection, m_window, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t clock = atom("ORRILO_TEST_CLOCK");
    // An append of nothing changes nothing but is announced, with the server's time.
    xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, clock, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(m_connection);
    // Blocks until the notice comes. Notices of the watched property met on the way are still
    // noted, and other events are dropped. A broken connection ends the wait with
    // XCB_CURRENT_TIME.
    while (xcb_generic_event_t* event = xcb_wait_for_event(m_connection)) {
        notePropertyChange(event);
        const auto* notice = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        const bool ours = (event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY && notice->window == m_window
                          && notice->atom == clock;
        const xcb_timestamp_t time = ours ? notice->time : XCB_CURRENT_TIME;
        std::free(event);
        if (ours)
            return time;
    }
    return XCB_CURRENT_TIME;
}

QImage OtherXClient::screenArea(const QRect& area)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    // Only a 24-bit root is handled, because the conversion below assumes 32 bits per pixel.
    if (area.isEmpty() || screen->root_depth != 24)
        return {};
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(m_connection,
                            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(area.x()),
                                          int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()), ~0U),
                            nullptr);
    if (!reply)
        return {};
    QImage image;
    // 24 bits of depth come 32 bits a pixel, in the machine's order: Qt's RGB32.
    if (xcb_get_image_data_length(reply) == area.width() * area.height() * 4)
        image = QImage(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32)
                    .copy();
    std::free(reply);
    return image;
}
