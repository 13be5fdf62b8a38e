/*
 * Finds where the pointer is on the whole desktop. Off X11 it uses Qt's own cursor position and
 * button state. On X11 it asks the X server about the first root window and scales the answer from
 * device pixels into Qt's device-independent coordinates. A missing connection, screen or reply
 * gives none.
 */
#include "OrriloPlatform/Desktop/GlobalPointer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace GlobalPointer {

std::optional<State> query()
{
    // Off xcb, topLevel stays 0 and the buttons are the ones Qt itself reports.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return State{QCursor::pos(), QGuiApplication::mouseButtons() != Qt::NoButton};
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return std::nullopt;
    // xcb allocates the reply with malloc, and it is freed here on every return path; a failed
    // request gives null.
    std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr), &std::free);
    if (!reply)
        return std::nullopt;
    // Only buttons 1 to 3 count as held; higher button masks are ignored.
    constexpr uint16_t buttons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;
    // X reports device pixels; Qt's global coordinates are device-independent.
    const qreal ratio = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    // Example: at ratio 2, root_x 1001 gives qRound(500.5) = 501. child is the root's child the
    // pointer is in, and it is kept only when the pointer is on this screen.
    return State{QPoint(qRound(reply->root_x / ratio), qRound(reply->root_y / ratio)), (reply->mask & buttons) != 0,
                 reply->same_screen ? reply->child : xcb_window_t(XCB_NONE)};
}

} // namespace GlobalPointer
