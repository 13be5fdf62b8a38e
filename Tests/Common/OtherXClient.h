#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <array>
#include <optional>
#include <xcb/xcb.h>

// Another program on an X display, speaking X directly: it takes selections, asks for them with
// whatever time it likes and sends events to other programs' windows. Ends its connection with the
// object.
class OtherXClient
{
public:
    // The display named, or the one DISPLAY names.
    explicit OtherXClient(const QString& display = {});
    ~OtherXClient();
    OtherXClient(const OtherXClient&) = delete;
    OtherXClient& operator=(const OtherXClient&) = delete;

    xcb_atom_t atom(const char* name);
    // The client's own window, which it takes selections with and asks for them from.
    xcb_window_t window() const { return m_window; }
    // Destroys the client's window, and waits until the server has done it.
    void destroyWindow();
    bool isOwned(const char* selection);
    // The selection's owner now; XCB_NONE when none.
    xcb_window_t owner(const char* selection);
    // The window's WM_NAME; empty when it has none or is gone.
    QByteArray windowName(xcb_window_t window);
    // Follows the changes of the selection's owner from now on (XFixes).
    void watchOwner(const char* selection);
    // The owners the selection has had since watchOwner(), in order; XCB_NONE where it was emptied
    // or its owner went.
    QList<xcb_window_t> ownerChanges();
    // Takes the selection, dated with the server's current time, as xclip does; whether it took.
    // The client never answers for it: as a clipboard manager that hangs, when it is that selection.
    bool take(const char* selection);
    // Asks the selection's owner for a target, dated `time`; the data it answered with, none when
    // it refused or did not answer within 10 s. The caller's own events run meanwhile (the owner
    // may be the caller).
    std::optional<QByteArray> convert(const char* selection, const char* target, xcb_timestamp_t time);
    // Sends the window manager's "take the focus" message, dated `time`, to another's window.
    void sendTakeFocus(xcb_window_t window, xcb_timestamp_t time);
    // Tells another's window it has been taken in (XEmbed's embedded notice), as a tray does.
    void sendEmbeddedNotice(xcb_window_t window, xcb_window_t embedder);
    // Sends a property-change notice dated `time` to another's window.
    void sendPropertyNotice(xcb_window_t window, xcb_timestamp_t time);
    // Waits for a window of that title to show and moves the pointer onto its middle the moment it
    // does, as a user already on the way there arrives; the window's frame on the screen, none when
    // no such window showed in time.
    std::optional<QRect> pointAtOnceShown(const QString& title, int timeoutMilliseconds = 30000);
    // Takes the pointer for a moment and gives it back, as a window manager does while it hands the
    // keyboard on: the window under the pointer sees it leave and come back, the pointer still.
    bool grabAndReleasePointer();
    // Shows the client's own window and gives it the keyboard, as a window manager does as the user
    // clicks another program; done on the server when it returns. Whether it took.
    bool takeKeyboard();
    // Follows the keyboard focus of another's window from now on.
    void watchFocus(xcb_window_t window);
    // Whether, since watchFocus(), a grab (a menu's, say) has taken the keyboard from the window
    // that had the focus: the keys now go to the grab's owner.
    bool keyboardGrabbedAway();
    // Follows the changes of a property of another's window from now on.
    void watchProperty(xcb_window_t window, const char* property);
    // The server's time of the last change of the watched property since watchProperty(); none while
    // it has not changed.
    std::optional<xcb_timestamp_t> lastPropertyChange();
    // The server's time now, as it dates a change of a property of the client's own window.
    xcb_timestamp_t serverTime();
    // What the screen shows in that area, read at once (Format_RGB32); null when it cannot be read.
    QImage screenArea(const QRect& area);

private:
    // A client message of 32-bit data to another's window.
    void sendClientMessage(xcb_window_t window, const char* type, const std::array<uint32_t, 5>& data);

    struct WindowName
    {
        QByteArray title;
        xcb_atom_t property;
        xcb_atom_t type;
    };
    // The frame of a viewable window of that name at most `depth` levels below `parent`.
    std::optional<QRect> viewableFrame(xcb_window_t parent, const WindowName& name, int depth);
    // Notes a change of the watched property among the events that came.
    void notePropertyChange(const xcb_generic_event_t* event);

    xcb_connection_t* m_connection;
    xcb_window_t m_window = XCB_NONE;
    xcb_window_t m_watched = XCB_NONE;
    bool m_grabbedAway = false;
    xcb_window_t m_propertyWindow = XCB_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
    std::optional<xcb_timestamp_t> m_lastPropertyChange;
    uint8_t m_selectionNotice = 0;
    QList<xcb_window_t> m_ownerChanges;
};
