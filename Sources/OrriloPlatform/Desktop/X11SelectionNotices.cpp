/*
 * Wraps XFixes notices of a selection's owner changing: it finds their event type on a connection,
 * subscribes on the root window for one selection, reads the present owner, and picks matching
 * notices out of Qt's native events. The type eventType() returns is what noticeFor() compares
 * against, and 0 turns the matching off.
 */
#include "OrriloPlatform/Desktop/X11SelectionNotices.h"

#include "OrriloPlatform/Desktop/X11Connection.h"

#include <QByteArray>

#include <cstdlib>

namespace X11SelectionNotices {

uint8_t eventType(xcb_connection_t* connection)
{
    // Extension data is cached per connection; the first call waits for the server's answer.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (!extension || !extension->present)
        return 0;
    xcb_xfixes_query_version_reply_t* version = xcb_xfixes_query_version_reply(
        connection, xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr);
    // Selection notices need major version 1 or later of the extension.
    const bool usable = version && version->major_version >= 1;
    std::free(version);
    // The notice's type is the extension's first event plus the notify offset, which is zero: with
    // a first event of 87 the result is 87.
    return usable ? uint8_t(extension->first_event + XCB_XFIXES_SELECTION_NOTIFY) : 0;
}

void askForNotices(xcb_connection_t* connection, xcb_atom_t selection)
{
    xcb_xfixes_select_selection_input(connection, X11Connection::rootWindow(), selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
}

xcb_window_t currentOwner(xcb_connection_t* connection, xcb_atom_t selection)
{
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    // A failed request leaves no reply, read as no owner.
    const xcb_window_t owner = reply ? reply->owner : XCB_NONE;
    std::free(reply);
    return owner;
}

const xcb_xfixes_selection_notify_event_t* noticeFor(const QByteArray& nativeEventType, void* message,
                                                     uint8_t noticeType, xcb_atom_t selection)
{
    if (!noticeType || nativeEventType != "xcb_generic_event_t")
        return nullptr;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit only marks an event another client sent, so it is masked off before comparing.
    if ((event->response_type & ~0x80) != noticeType)
        return nullptr;
    const auto* notice = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    return notice->selection == selection ? notice : nullptr;
}

} // namespace X11SelectionNotices
