#include "OrriloPlatform/Desktop/X11FocusEvents.h"

#include "OrriloPlatform/Desktop/X11Connection.h"

#include <QCoreApplication>
#include <xcb/xcb.h>

namespace {

const X11FocusEvents* following = nullptr;

// A focus event that says where the keyboard is: neither one sent only because the pointer lies
// in the window while the keyboard is elsewhere, nor a grab's (a window manager's key binding
// grabs the keyboard for the length of the press, and gives it back where it was).
bool movesTheKeyboard(const xcb_focus_in_event_t& event)
{
    return event.detail != XCB_NOTIFY_DETAIL_POINTER && event.detail != XCB_NOTIFY_DETAIL_POINTER_ROOT
           && event.detail != XCB_NOTIFY_DETAIL_NONE && event.mode != XCB_NOTIFY_MODE_GRAB
           && event.mode != XCB_NOTIFY_MODE_UNGRAB;
}

} // namespace

X11FocusEvents::X11FocusEvents()
{
    if (!X11Connection::connection())
        return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    following = this;
}

X11FocusEvents::~X11FocusEvents()
{
    if (following != this)
        return;
    following = nullptr;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

std::optional<bool> X11FocusEvents::keyboardLeftTheApplication()
{
    return following ? std::optional<bool>(following->m_left) : std::nullopt;
}

bool X11FocusEvents::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Only the server's own: another program may send any.
    switch (event->response_type) {
    case XCB_FOCUS_IN:
        if (movesTheKeyboard(*reinterpret_cast<const xcb_focus_in_event_t*>(event)))
            m_left = false;
        break;
    case XCB_FOCUS_OUT: {
        // Out to a window neither inside nor around this one: another top-level window, which
        // announces itself at once with its own focus-in when it is the application's.
        const auto& out = *reinterpret_cast<const xcb_focus_out_event_t*>(event);
        if (movesTheKeyboard(out)
            && (out.detail == XCB_NOTIFY_DETAIL_NONLINEAR || out.detail == XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL))
            m_left = true;
        break;
    }
    default:
        break;
    }
    return false;
}
