/*
 * Asks the X server where the pointer is and which child of the root holds it, and walks a
 * window's parents toward the root to match it against such a top-level.
 */
#include "OrriloPlatform/Desktop/X11PointerPlace.h"

#include "OrriloPlatform/Desktop/X11Connection.h"

#include <cstdlib>
#include <memory>

namespace X11PointerPlace {

std::optional<Place> query()
{
    xcb_connection_t* connection = X11Connection::connection();
    if (!connection)
        return std::nullopt;
    // xcb replies are malloc'd, so std::free releases them; a failed query gives null.
    std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> pointer(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, X11Connection::rootWindow()), nullptr),
        &std::free);
    // On another screen the root coordinates and child say nothing about this root.
    if (!pointer || !pointer->same_screen)
        return std::nullopt;
    return Place{QPoint(pointer->root_x, pointer->root_y), pointer->child};
}

bool liesIn(xcb_window_t window, xcb_window_t topLevel)
{
    xcb_connection_t* connection = X11Connection::connection();
    const xcb_window_t root = X11Connection::rootWindow();
    if (!connection || topLevel == XCB_NONE)
        return false;
    // A frame is a few windows deep at most.
    for (int depth = 0; depth < 8 && window != XCB_NONE && window != root; ++depth) {
        if (window == topLevel)
            return true;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        // A failed query, for a window already gone, yields none and ends the walk; a client
        // window under its frame matches on the second step.
        window = tree ? tree->parent : xcb_window_t(XCB_NONE);
        std::free(tree);
    }
    return false;
}

} // namespace X11PointerPlace
