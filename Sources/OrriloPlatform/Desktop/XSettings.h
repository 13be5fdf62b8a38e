#pragma once

#include "OrriloPlatform/Desktop/XSettingsFormat.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <optional>
#include <xcb/xcb.h>

// The desktop's settings as its XSETTINGS manager (xfsettingsd, xsettingsd, gnome-settings-daemon)
// publishes them on the default screen: the property on the window that owns the screen's
// settings selection. Followed as they change, from the server's notices of the selection's owner
// changing (a manager that starts, quits or is replaced) and of the property changing, so that
// asking costs no request. Without X11, without the server's selection notices or without a
// manager there are no settings. GUI thread only.
class XSettings : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit XSettings(QObject* parent = nullptr);
    ~XSettings() override;

    bool hasManager() const { return m_owner != XCB_NONE; }
    std::optional<XSettingsFormat::Value> value(const QByteArray& name) const;
    // The value when it is there and of that type.
    std::optional<QString> string(const QByteArray& name) const;
    std::optional<qint32> integer(const QByteArray& name) const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // Delivered from the event loop once the values above are the new ones.
    void changed();

private:
    // Follows the selection's current owner and reads its settings.
    void followOwner();
    void readSettings();
    void scheduleRead();

    xcb_connection_t* m_connection = nullptr;
    xcb_atom_t m_selection = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    // The response type of the server's selection notices; 0 when it sends none.
    uint8_t m_notifyEvent = 0;
    xcb_window_t m_owner = XCB_NONE;
    bool m_readPending = false;
    XSettingsFormat::Settings m_settings;
};
