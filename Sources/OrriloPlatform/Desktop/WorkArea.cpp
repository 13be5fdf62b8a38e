/*
 * Finds the part of a screen that windows may cover. `available` keeps Qt's own answer when there
 * is no X connection or when the window manager publishes _NET_WORKAREA. Otherwise it collects the
 * viewable top-level windows and their direct children, and reads each one's strut properties,
 * preferring the partial form over the whole-edge one. It clamps the values to the X screen and
 * takes them off the screen's rectangle in server pixels, then scales back. `screenLessStruts`
 * does that last step alone and needs no server.
 */
#include "OrriloPlatform/Desktop/WorkArea.h"

#include "OrriloPlatform/Desktop/X11Connection.h"

#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace WorkArea {

// Each strip that touches the screen pushes the matching edge inward, with right and bottom
// inclusive. Example: screen and root both 1920x1080, top=30, topStartX=0, topEndX=1919.
// band(0,0,1920,30) ends at bottom 29, so top becomes 30 and the result is 1920x1050 from y=30.
QRect screenLessStruts(const QRect& screen, const QSize& rootSize, const QList<Strut>& struts)
{
    const int rootWidth = rootSize.width();
    const int rootHeight = rootSize.height();
    int left = screen.left();
    int top = screen.top();
    int right = screen.right();
    int bottom = screen.bottom();
    // A strip along an edge, held to the X screen whatever a window wrote; a span that ends before
    // it starts covers nothing.
    auto band = [&](int x, int y, int width, int height) {
        if (width <= 0 || height <= 0)
            return QRect();
        // Clamping to the root keeps a strip that a window wrote too large inside the X screen.
        return QRect(x, y, width, height).intersected(QRect(0, 0, rootWidth, rootHeight));
    };
    for (const Strut& strut : struts) {
        if (strut.left > 0) {
            // The span is inclusive, hence +1. When leftEndY < leftStartY the height is 0 or less,
            // band returns an empty rect, and an empty rect intersects nothing.
            const QRect strip = band(0, strut.leftStartY, strut.left, strut.leftEndY - strut.leftStartY + 1);
            if (strip.intersects(screen))
                left = std::max(left, strip.right() + 1);
        }
        if (strut.right > 0) {
            // A right strip is measured from the root's right edge. With a root 3840 wide and
            // right=40, the strip starts at x=3800, so it never touches a screen spanning x
            // 0..1919.
            const QRect strip =
                band(rootWidth - strut.right, strut.rightStartY, strut.right, strut.rightEndY - strut.rightStartY + 1);
            if (strip.intersects(screen))
                right = std::min(right, strip.left() - 1);
        }
        if (strut.top > 0) {
            const QRect strip = band(strut.topStartX, 0, strut.topEndX - strut.topStartX + 1, strut.top);
            if (strip.intersects(screen))
                top = std::max(top, strip.bottom() + 1);
        }
        if (strut.bottom > 0) {
            const QRect strip = band(strut.bottomStartX, rootHeight - strut.bottom,
                                     strut.bottomEndX - strut.bottomStartX + 1, strut.bottom);
            if (strip.intersects(screen))
                bottom = std::min(bottom, strip.top() - 1);
        }
    }
    // Strips from opposite sides can cross; then nothing is left and an empty rect is returned.
    if (right < left || bottom < top)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

namespace {

bool rootHasProperty(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t property)
{
    // A zero-length read fetches only the property's type. XCB_ATOM_NONE there means the root has
    // no such property.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
    const bool present = reply && reply->type != XCB_ATOM_NONE;
    std::free(reply);
    return present;
}

std::vector<xcb_window_t> children(xcb_connection_t* connection, xcb_window_t window)
{
    std::vector<xcb_window_t> result;
    xcb_query_tree_reply_t* reply = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (reply) {
        const xcb_window_t* list = xcb_query_tree_children(reply);
        result.assign(list, list + xcb_query_tree_children_length(reply));
    }
    std::free(reply);
    return result;
}

// The windows on screen: the top-level windows that are mapped, and the windows a window manager
// has put into them (a dock it frames is one level down).
std::vector<xcb_window_t> windowsOnScreen(xcb_connection_t* connection, xcb_window_t root)
{
    const std::vector<xcb_window_t> topLevels = children(connection, root);
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    // Every attribute request is sent before any reply is read, so all the top levels cost one
    // round trip. The children of each viewable window are then asked for one window at a time.
    cookies.reserve(topLevels.size());
    for (const xcb_window_t window : topLevels)
        cookies.push_back(xcb_get_window_attributes(connection, window));
    std::vector<xcb_window_t> result;
    for (size_t i = 0; i < topLevels.size(); ++i) {
        xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(connection, cookies[i], nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        // An unviewable top level is skipped together with everything inside it.
        if (!viewable)
            continue;
        result.push_back(topLevels[i]);
        const std::vector<xcb_window_t> inner = children(connection, topLevels[i]);
        result.insert(result.end(), inner.begin(), inner.end());
    }
    return result;
}

std::optional<Strut> strutOf(xcb_get_property_reply_t* partial, xcb_get_property_reply_t* whole, QSize rootSize)
{
    auto values = [](xcb_get_property_reply_t* reply, int count) -> const uint32_t* {
        // Null unless the reply holds at least `count` 32-bit CARDINAL values. The value length is
        // in bytes, hence count * 4.
        if (!reply || reply->format != 32 || reply->type != XCB_ATOM_CARDINAL
            || xcb_get_property_value_length(reply) < count * 4)
            return nullptr;
        return static_cast<const uint32_t*>(xcb_get_property_value(reply));
    };
    // Values beyond the X screen's size mean nothing: held to it.
    auto length = [](uint32_t value, int limit) { return int(std::min<uint32_t>(value, uint32_t(limit))); };
    const int width = rootSize.width();
    const int height = rootSize.height();
    if (const uint32_t* v = values(partial, 12)) {
        Strut strut;
        strut.left = length(v[0], width);
        strut.right = length(v[1], width);
        strut.top = length(v[2], height);
        strut.bottom = length(v[3], height);
        strut.leftStartY = length(v[4], height);
        strut.leftEndY = length(v[5], height);
        strut.rightStartY = length(v[6], height);
        strut.rightEndY = length(v[7], height);
        strut.topStartX = length(v[8], width);
        strut.topEndX = length(v[9], width);
        strut.bottomStartX = length(v[10], width);
        strut.bottomEndX = length(v[11], width);
        return strut;
    }
    // The older form reserves whole edges.
    if (const uint32_t* v = values(whole, 4)) {
        Strut strut;
        strut.left = length(v[0], width);
        strut.right = length(v[1], width);
        strut.top = length(v[2], height);
        strut.bottom = length(v[3], height);
        // The older form covers each edge from pixel 0, the default start, to the last one.
        strut.leftEndY = strut.rightEndY = height - 1;
        strut.topEndX = strut.bottomEndX = width - 1;
        return strut;
    }
    // A window with neither property reserves nothing and is left out.
    return std::nullopt;
}

QList<Strut> strutsOnScreen(xcb_connection_t* connection, xcb_window_t root, QSize rootSize)
{
    const std::vector<xcb_window_t> windows = windowsOnScreen(connection, root);
    const xcb_atom_t partialAtom = X11Connection::atom(QByteArrayLiteral("_NET_WM_STRUT_PARTIAL"));
    const xcb_atom_t wholeAtom = X11Connection::atom(QByteArrayLiteral("_NET_WM_STRUT"));
    // Both requests for every window go out before any reply is read. Replies are then taken in
    // the order they were sent.
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t window : windows)
        cookies.emplace_back(xcb_get_property(connection, 0, window, partialAtom, XCB_ATOM_CARDINAL, 0, 12),
                             xcb_get_property(connection, 0, window, wholeAtom, XCB_ATOM_CARDINAL, 0, 4));
    QList<Strut> struts;
    for (const auto& [partialCookie, wholeCookie] : cookies) {
        xcb_get_property_reply_t* partial = xcb_get_property_reply(connection, partialCookie, nullptr);
        xcb_get_property_reply_t* whole = xcb_get_property_reply(connection, wholeCookie, nullptr);
        if (const auto strut = strutOf(partial, whole, rootSize))
            struts.append(*strut);
        std::free(partial);
        std::free(whole);
    }
    return struts;
}

} // namespace

QRect available(const QScreen* screen)
{
    // No screen gives an empty rect.
    if (!screen)
        return {};
    xcb_connection_t* connection = X11Connection::connection();
    const xcb_window_t root = X11Connection::rootWindow();
    if (!connection || !root
        || rootHasProperty(connection, root, X11Connection::atom(QByteArrayLiteral("_NET_WORKAREA"))))
        return screen->availableGeometry();
    // Only the setup's first root screen is used for the root's size.
    const xcb_screen_t* rootScreen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!rootScreen)
        return screen->availableGeometry();
    const QSize rootSize(rootScreen->width_in_pixels, rootScreen->height_in_pixels);
    // The strips are in the server's pixels; Qt's coordinates may be scaled.
    const qreal ratio = screen->devicePixelRatio();
    const QRect geometry = screen->geometry();
    // Example at ratio 2: a geometry of 960x540 at (0,0) becomes 1920x1080. A result of 1920x1050
    // at (0,30) comes back as 960x525 at (0,15).
    const QRect nativeScreen(geometry.topLeft() * ratio, geometry.size() * ratio);
    const QRect area = screenLessStruts(nativeScreen, rootSize, strutsOnScreen(connection, root, rootSize));
    return QRect(area.topLeft() / ratio, area.size() / ratio);
}

} // namespace WorkArea
