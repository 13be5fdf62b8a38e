#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <optional>
#include <xcb/xcb.h>

class QMimeData;

// Qt takes the time of every X event it handles as the application's own and dates its requests
// with it: clipboard ownership, keyboard focus, drags. The server ignores a request dated after its
// own current time, so one made-up time in an event (pcmanfm asks for dragged files with the
// wall-clock second) would silence the clipboard for the rest of the session. While a guard lives,
// every time the application takes from an event is no later than the server's current time: times
// that other programs wrote into events are checked against the server's clock and brought back to
// it. Create one, on the GUI thread, once the QGuiApplication exists; it does nothing without X11.
class X11TimestampGuard : public QAbstractNativeEventFilter
{
public:
    X11TimestampGuard();
    ~X11TimestampGuard() override;
    X11TimestampGuard(const X11TimestampGuard&) = delete;
    X11TimestampGuard& operator=(const X11TimestampGuard&) = delete;

    // The data of the drag the application has under way; null, or a deleted object, when none is.
    // A drop target that asks for the dragged data with a time after the server's is answered from
    // it directly: Qt answers such a request only once it has taken that time as its own.
    static void setOutgoingDrag(QMimeData* data);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // Whether a time some program wrote lies after the server's current time.
    bool isAfterServerTime(xcb_timestamp_t time);
    // Brings such a time back to the server's current time.
    void keepToServerTime(xcb_timestamp_t& time);
    void noteServerTime(xcb_timestamp_t time);
    // XInput's extension byte, read from the answer to the question asked at the start.
    std::optional<uint8_t> xinputOpcode();
    bool answerFromOutgoingDrag(const xcb_selection_request_event_t& request);

    void notePress(xcb_timestamp_t time, uint32_t detail);

    struct Press
    {
        xcb_timestamp_t time;
        uint32_t detail;
    };

    bool m_installed = false;
    std::optional<Press> m_lastPress;
    // The extension byte of XInput's events; none without XInput.
    std::optional<uint8_t> m_xinput;
    xcb_query_extension_cookie_t m_xinputQuery{};
    bool m_xinputAsked = false;
    // The latest time the server itself has put on an event seen here, or told when asked: a time
    // no later needs no question to the server.
    xcb_timestamp_t m_latestServerTime = XCB_CURRENT_TIME;
    bool m_serverTimeKnown = false;
};
