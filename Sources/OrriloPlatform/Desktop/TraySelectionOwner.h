#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <xcb/xcb.h>

// Which window holds the system tray selection of the default screen, followed from the server's
// notices of the selection's owner changing (a tray that starts, quits or crashes), so that asking
// costs no request. Where the server cannot send such notices, every question asks it.
class TraySelectionOwner : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // The application's one follower; none without an X11 connection.
    static TraySelectionOwner* instance();
    ~TraySelectionOwner() override;

    // 0 when no tray holds the selection.
    xcb_window_t owner() const;
    bool isFollowing() const { return m_notifyEvent != 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // Delivered from the event loop, after owner() holds the new window.
    void ownerChanged();

private:
    TraySelectionOwner(xcb_connection_t* connection, xcb_atom_t selection, QObject* parent);

    xcb_connection_t* m_connection;
    xcb_atom_t m_selection;
    // The response type of the server's selection notices; 0 when it sends none.
    uint8_t m_notifyEvent = 0;
    xcb_window_t m_owner = XCB_NONE;
};
