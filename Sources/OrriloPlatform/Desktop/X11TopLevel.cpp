/*
 * Walks up from a window through its parents, one tree query per step, until it meets the
 * top-level window, the root, or eight steps.
 */
#include "OrriloPlatform/Desktop/X11TopLevel.h"

#include "OrriloPlatform/Desktop/X11Connection.h"

#include <cstdlib>

namespace X11TopLevel {

bool contains(xcb_window_t topLevel, xcb_window_t window)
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
        // A failed query, such as for a destroyed window, ends the walk with false.
        window = tree ? tree->parent : xcb_window_t(XCB_NONE);
        std::free(tree);
    }
    return false;
}

} // namespace X11TopLevel
