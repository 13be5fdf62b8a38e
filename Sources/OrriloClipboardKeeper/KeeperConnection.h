#pragma once

#include <QByteArray>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

// The keeper's X connection: a window of its own (whose property changes it hears) and the
// changes of CLIPBOARD's owner, which it follows from the start (XFixes) so that it knows whether
// the clipboard changed while it looked.
class KeeperConnection
{
public:
    using Clock = std::chrono::steady_clock;
    struct FreeEvent
    {
        void operator()(xcb_generic_event_t* event) const { std::free(event); }
    };
    using Event = std::unique_ptr<xcb_generic_event_t, FreeEvent>;

    // The display DISPLAY names; check ended().
    KeeperConnection();
    ~KeeperConnection();
    KeeperConnection(const KeeperConnection&) = delete;
    KeeperConnection& operator=(const KeeperConnection&) = delete;

    // The connection failed or ended (the X server went, at logout).
    bool ended() const;
    xcb_connection_t* connection() const { return m_connection; }
    xcb_window_t window() const { return m_window; }
    xcb_atom_t atom(const char* name);
    xcb_atom_t clipboard() const { return m_clipboard; }

    // The next event, waiting no later than `deadline`; null then, or once the connection ended.
    // The owner changes among them are counted before they are handed on.
    Event next(Clock::time_point deadline);
    // CLIPBOARD's owner now; XCB_NONE when none.
    xcb_window_t owner();
    // How many times the owner has changed so far; and whether, since that count, anything but
    // the owner's going (a program that copied) has taken the clipboard.
    int ownerChanges() const { return m_ownerChanges; }
    bool takenSince(int changes) const { return m_lastTakenAt > changes; }
    // The server's time now, as it dates a change of the window's property; none when the
    // connection ended.
    std::optional<xcb_timestamp_t> serverTime();

private:
    void note(const xcb_generic_event_t& event);

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    uint8_t m_selectionNotice = 0;
    int m_ownerChanges = 0;
    int m_lastTakenAt = 0;
};
