/*
 * Small synchronous helpers over the application's own xcb connection, which Qt's native interface
 * provides. Each request waits for its reply, and each reply is released with std::free. `atom`
 * caches names per connection behind a mutex, asking for a fixed list in one batch at first use.
 * The SERVERTIME counter is likewise looked up once per connection before `serverTime` queries it.
 * Every helper answers null, 0 or none when `connection` has none.
 */
#include "OrriloPlatform/Desktop/X11Connection.h"

#include "OrriloPlatform/Desktop/X11SelectionWrites.h"

#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <array>
#include <cstdlib>
#include <cstring>
#include <xcb/sync.h>

namespace X11Connection {

xcb_connection_t* connection()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Null unless a QGuiApplication exists and runs on the xcb platform.
    if (!application || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    // Other platforms may still answer the X11 interface, with no connection behind it.
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow()
{
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    // The first root screen of the connection's setup.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : 0;
}

namespace {

// The names the application asks for, most of them as it starts (the desktop's settings, the tray,
// the window manager's messages). Asked for together at the first question, in one round trip to
// the server, instead of one round trip each as they are first needed.
constexpr std::array commonAtomNames{
    "CLIPBOARD",
    "CLIPBOARD_MANAGER",
    "INCR",
    "MANAGER",
    "MULTIPLE",
    "SAVE_TARGETS",
    "WM_PROTOCOLS",
    "WM_STATE",
    "WM_TAKE_FOCUS",
    "XdndDrop",
    "XdndSelection",
    "_NET_ACTIVE_WINDOW",
    "_NET_CURRENT_DESKTOP",
    "_NET_FRAME_EXTENTS",
    "_NET_SUPPORTED",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_SYSTEM_TRAY_COLORS",
    "_NET_SYSTEM_TRAY_OPCODE",
    "_NET_SYSTEM_TRAY_S0",
    "_NET_SYSTEM_TRAY_VISUAL",
    "_NET_WM_CM_S0",
    "_NET_WM_DESKTOP",
    "_NET_WM_STATE",
    "_NET_WM_STRUT",
    "_NET_WM_STRUT_PARTIAL",
    "_NET_WM_SYNC_REQUEST",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WORKAREA",
    "_ORRILO_SAVE_TARGETS",
    "_ORRILO_SERVER_TIME",
    "_XEMBED",
    "_XEMBED_INFO",
    "_XSETTINGS_S0",
    "_XSETTINGS_SETTINGS",
};

// Every question is sent before the first answer is read.
void internCommonAtoms(xcb_connection_t* c, QHash<QByteArray, xcb_atom_t>& known)
{
    // Example: the 35 names cost one round trip here instead of 35.
    std::array<xcb_intern_atom_cookie_t, commonAtomNames.size()> cookies;
    for (size_t i = 0; i < commonAtomNames.size(); ++i)
        cookies[i] = xcb_intern_atom(c, 0, uint16_t(std::strlen(commonAtomNames[i])), commonAtomNames[i]);
    for (size_t i = 0; i < commonAtomNames.size(); ++i) {
        // A name whose request failed is left out of the cache and is asked for singly at its
        // first use.
        if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookies[i], nullptr)) {
            known.insert(QByteArray(commonAtomNames[i]), reply->atom);
            std::free(reply);
        }
    }
}

} // namespace

// Looks in the cache first, filling it in one batch when the connection is new. An unknown name is
// interned without holding the lock, and the result is stored afterwards.
xcb_atom_t atom(const QByteArray& name)
{
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    // An atom stays the same for the server's lifetime: asked for once per connection.
    static QMutex lock;
    static xcb_connection_t* knownConnection = nullptr;
    static QHash<QByteArray, xcb_atom_t> known;
    {
        QMutexLocker locker(&lock);
        // A connection different from the cached one empties the cache and starts it again.
        if (knownConnection != c) {
            knownConnection = c;
            known.clear();
            internCommonAtoms(c, known);
        }
        if (const auto found = known.constFind(name); found != known.constEnd())
            return *found;
    }
    // The mutex is not held during this round trip. Two threads may ask for the same name at once;
    // the server gives both the same atom, and the second insert changes nothing.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    if (!reply)
        return 0;
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    QMutexLocker locker(&lock);
    // Cached only if the cache still belongs to this connection.
    if (knownConnection == c)
        known.insert(name, result);
    return result;
}

QByteArray atomName(xcb_atom_t atom)
{
    xcb_connection_t* c = connection();
    if (!c || atom == XCB_ATOM_NONE)
        return {};
    xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
    if (!reply)
        return {};
    const QByteArray name(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    std::free(reply);
    return name;
}

namespace {

// The SERVERTIME counter of the connection's server, looked up once per connection.
xcb_sync_counter_t serverTimeCounter(xcb_connection_t* c)
{
    static QMutex lock;
    static xcb_connection_t* knownConnection = nullptr;
    static xcb_sync_counter_t known = XCB_NONE;
    QMutexLocker locker(&lock);
    // XCB_NONE is cached too, so a server without the counter is not asked again on this
    // connection.
    if (knownConnection == c)
        return known;
    knownConnection = c;
    known = XCB_NONE;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_sync_id);
    if (!extension || !extension->present)
        return known;
    // SYNC requires Initialize before its other requests. The reply itself is not needed, so it is
    // freed at once.
    std::free(
        xcb_sync_initialize_reply(c, xcb_sync_initialize(c, XCB_SYNC_MAJOR_VERSION, XCB_SYNC_MINOR_VERSION), nullptr));
    xcb_sync_list_system_counters_reply_t* reply =
        xcb_sync_list_system_counters_reply(c, xcb_sync_list_system_counters(c), nullptr);
    if (!reply)
        return known;
    // Each entry: counter (4 bytes), resolution (8), name length (2), the name, padded to 4 bytes.
    // Read by hand: libxcb's iterator over these entries misses the padding.
    const auto* entry = reinterpret_cast<const uint8_t*>(reply + 1);
    // A reply's length counts 4-byte units of data after its 32-byte fixed part.
    const auto* end = reinterpret_cast<const uint8_t*>(reply + 1) + reply->length * 4;
    static constexpr char name[] = "SERVERTIME";
    // Needs 14 bytes for an entry's fixed fields; the name's bytes are checked next.
    for (uint32_t i = 0; i < reply->counters_len && entry + 14 <= end; ++i) {
        uint32_t counter = 0;
        uint16_t nameLength = 0;
        std::memcpy(&counter, entry, 4);
        std::memcpy(&nameLength, entry + 12, 2);
        if (entry + 14 + nameLength > end)
            break;
        if (nameLength == sizeof name - 1 && std::memcmp(entry + 14, name, nameLength) == 0) {
            known = counter;
            break;
        }
        // Example: a name of 7 bytes gives 21, rounded up to 24. "SERVERTIME" gives 24, which is
        // already aligned.
        entry += (14 + nameLength + 3) & ~3;
    }
    std::free(reply);
    return known;
}

} // namespace

std::optional<xcb_timestamp_t> serverTime()
{
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    const xcb_sync_counter_t counter = serverTimeCounter(c);
    if (counter == XCB_NONE)
        return std::nullopt;
    xcb_sync_query_counter_reply_t* reply =
        xcb_sync_query_counter_reply(c, xcb_sync_query_counter(c, counter), nullptr);
    if (!reply)
        return std::nullopt;
    // Event times are the counter's low 32 bits: milliseconds, wrapping every 49.7 days.
    const xcb_timestamp_t now = reply->counter_value.lo;
    std::free(reply);
    return now;
}

// Signed difference. Example: a=5, b=0xFFFFFFF0 gives a-b=21, which is positive, so a is later
// even though it is the smaller number.
bool isLater(xcb_timestamp_t a, xcb_timestamp_t b) { return int32_t(a - b) > 0; }

std::vector<xcb_atom_t> atomList(xcb_window_t window, xcb_atom_t property)
{
    std::vector<xcb_atom_t> atoms;
    xcb_connection_t* c = connection();
    if (!c || window == XCB_NONE)
        return atoms;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        atoms.assign(values, values + xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t)));
    }
    std::free(reply);
    return atoms;
}

std::optional<uint32_t> cardinal(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    xcb_connection_t* c = connection();
    if (!c || window == XCB_NONE)
        return std::nullopt;
    std::optional<uint32_t> value;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1), nullptr);
    // The property's actual type must equal the one asked for; any other type gives none.
    if (reply && reply->format == 32 && reply->type == type && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

xcb_window_t selectionOwner(xcb_atom_t selection)
{
    xcb_connection_t* c = connection();
    if (!c || selection == XCB_ATOM_NONE)
        return XCB_NONE;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    if (!reply)
        return XCB_NONE;
    const xcb_window_t owner = reply->owner;
    std::free(reply);
    return owner;
}

std::optional<uint8_t> extensionOpcode(const QByteArray& name)
{
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    xcb_query_extension_reply_t* reply =
        xcb_query_extension_reply(c, xcb_query_extension(c, uint16_t(name.size()), name.constData()), nullptr);
    std::optional<uint8_t> opcode;
    if (reply && reply->present)
        opcode = reply->major_opcode;
    std::free(reply);
    return opcode;
}

bool isOwnWindow(xcb_window_t window)
{
    xcb_connection_t* c = connection();
    if (!c || window == XCB_NONE)
        return false;
    const xcb_setup_t* setup = xcb_get_setup(c);
    // Example: base 0x04000000, mask 0x001FFFFF. Window 0x04000123 with the mask bits cleared is
    // the base, so it is our own.
    return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

xcb_window_t createHelperWindow(uint32_t eventMask)
{
    xcb_connection_t* c = connection();
    const xcb_window_t root = rootWindow();
    if (!c || root == XCB_NONE)
        return XCB_NONE;
    const xcb_window_t window = xcb_generate_id(c);
    // An input-only 1x1 window at (-1,-1), never mapped. The request is buffered until the
    // connection is next flushed.
    xcb_create_window(c, 0, window, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_EVENT_MASK, &eventMask);
    return window;
}

void destroyWindow(xcb_window_t window)
{
    xcb_connection_t* c = connection();
    if (!c || window == XCB_NONE)
        return;
    xcb_destroy_window(c, window);
    // Flushed so the server drops the window now, not at some later flush.
    xcb_flush(c);
}

void answerSelectionRequest(const xcb_selection_request_event_t& request, xcb_atom_t property)
{
    if (xcb_connection_t* c = connection())
        answerSelectionRequestOn(c, request, property);
}

void answerSelectionRequestOn(xcb_connection_t* c, const xcb_selection_request_event_t& request, xcb_atom_t property)
{
    X11SelectionWrites::answer(c, request, property);
}

} // namespace X11Connection
