#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <xcb/xcb.h>

// Whether a compositing manager runs on the default screen, followed from the server's notices of
// the owner of the compositing manager selection changing (a compositor that starts, quits or
// crashes), so that windows can change between their translucent and opaque forms at once.
class CompositingManagerMonitor : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // The application's one monitor; none without an X11 connection or where the server sends no
    // selection notices.
    static CompositingManagerMonitor* instance();
    ~CompositingManagerMonitor() override;

    bool isActive() const { return m_owner != XCB_NONE; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // Delivered from the event loop, after isActive() answers the new state.
    void activeChanged(bool active);

private:
    CompositingManagerMonitor(xcb_connection_t* connection, xcb_atom_t selection, uint8_t notifyEvent, QObject* parent);

    xcb_connection_t* m_connection;
    xcb_atom_t m_selection;
    uint8_t m_notifyEvent;
    xcb_window_t m_owner = XCB_NONE;
};
