/*
 * Keeps a copy of the desktop's XSETTINGS values in step with the server. The constructor installs
 * the native filter, asks for selection-owner notices and then follows the current owner;
 * followOwner selects property and structure events on the owner's window and reads its settings
 * property; readSettings parses it and emits changed only when the values differ. The filter turns
 * an owner notice or a property change into queued work, so no request or signal happens inside
 * event dispatch.
 */
#include "OrriloPlatform/Desktop/XSettings.h"

#include "OrriloPlatform/Desktop/X11Connection.h"
#include "OrriloPlatform/Desktop/X11SelectionNotices.h"
#include "OrriloPlatform/Runtime/SystemLog.h"

#include <QCoreApplication>

#include <cstdlib>

namespace {

// The number of the screen whose root window the application uses.
int defaultScreenNumber(xcb_connection_t* connection)
{
    // The selection name carries the screen's index in the setup's list, found by matching roots;
    // a root matched by no screen falls back to screen 0.
    const xcb_window_t root = X11Connection::rootWindow();
    int number = 0;
    for (xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection)); screens.rem;
         xcb_screen_next(&screens), ++number)
        if (screens.data->root == root)
            return number;
    return 0;
}

} // namespace

XSettings::XSettings(QObject* parent) : QObject(parent)
{
    m_connection = X11Connection::connection();
    if (!m_connection)
        return;
    m_notifyEvent = X11SelectionNotices::eventType(m_connection);
    m_selection = X11Connection::atom("_XSETTINGS_S" + QByteArray::number(defaultScreenNumber(m_connection)));
    m_property = X11Connection::atom(QByteArrayLiteral("_XSETTINGS_SETTINGS"));
    // Any missing piece leaves the object with no filter and no owner: hasManager is false and
    // every lookup is empty.
    if (!m_notifyEvent || !m_selection || !m_property)
        return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    // Notices asked for before the first answer, so no change falls between the two.
    X11SelectionNotices::askForNotices(m_connection, m_selection);
    followOwner();
}

XSettings::~XSettings()
{
    // The filter is removed only when the constructor may have installed it, and only while the
    // application still exists.
    if (m_notifyEvent && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

std::optional<XSettingsFormat::Value> XSettings::value(const QByteArray& name) const
{
    const auto found = m_settings.values.constFind(name);
    return found == m_settings.values.constEnd() ? std::nullopt : std::optional(*found);
}

std::optional<QString> XSettings::string(const QByteArray& name) const
{
    const std::optional<XSettingsFormat::Value> found = value(name);
    // A value of another type, such as a colour asked for as a string, gives none just like a
    // missing name.
    return found && std::holds_alternative<QString>(*found) ? std::optional(std::get<QString>(*found)) : std::nullopt;
}

std::optional<qint32> XSettings::integer(const QByteArray& name) const
{
    const std::optional<XSettingsFormat::Value> found = value(name);
    return found && std::holds_alternative<qint32>(*found) ? std::optional(std::get<qint32>(*found)) : std::nullopt;
}

void XSettings::followOwner()
{
    m_owner = X11SelectionNotices::currentOwner(m_connection, m_selection);
    if (m_owner != XCB_NONE) {
        // The manager's property changes, asked for before the first read. The event mask is one
        // per client and window: whatever Qt already selects on that window is kept.
        uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        if (xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, m_owner), nullptr)) {
            mask |= attributes->your_event_mask;
            std::free(attributes);
        }
        if (xcb_generic_error_t* error = xcb_request_check(
                m_connection, xcb_change_window_attributes_checked(m_connection, m_owner, XCB_CW_EVENT_MASK, &mask))) {
            // The manager went between the two requests; its going is noticed as well.
            std::free(error);
            m_owner = XCB_NONE;
        }
    }
    // Called with no owner too, so the settings of a manager that left are cleared and changed is
    // emitted if there were any.
    readSettings();
}

void XSettings::readSettings()
{
    // Every failure leaves this empty, so a manager whose property cannot be read counts as having
    // no settings.
    XSettingsFormat::Settings settings;
    if (m_owner != XCB_NONE) {
        // The length is given in 4-byte units, so maximumSize / 4 covers the whole limit;
        // bytes_after above zero means the property is larger than that.
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, m_owner, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                                    uint32_t(XSettingsFormat::maximumSize / 4)),
                                   nullptr);
        if (!reply) {
            SystemLog::log(QStringLiteral("The desktop's settings could not be read: the manager's window is gone"));
        } else if (reply->format != 8 || reply->bytes_after > 0) {
            SystemLog::log(QStringLiteral("The desktop's settings could not be read: the property is not of the "
                                          "settings' form or larger than %1 bytes")
                               .arg(XSettingsFormat::maximumSize));
        } else if (xcb_get_property_value_length(reply) > 0) {
            const QByteArray data(static_cast<const char*>(xcb_get_property_value(reply)),
                                  xcb_get_property_value_length(reply));
            if (const std::optional<XSettingsFormat::Settings> parsed = XSettingsFormat::parse(data))
                settings = *parsed;
            else
                SystemLog::log(QStringLiteral("The desktop's settings could not be read: the data is malformed"));
        }
        std::free(reply);
    }
    // Only the values are compared, so a new serial with the same values emits nothing.
    const bool changed = settings.values != m_settings.values;
    m_settings = settings;
    if (changed)
        emit this->changed();
}

void XSettings::scheduleRead()
{
    // Several property notices that arrive before the queued read runs collapse into a single
    // read.
    if (m_readPending)
        return;
    m_readPending = true;
    // Not from inside the event filter: readers of the settings redraw windows.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_readPending = false;
            readSettings();
        },
        Qt::QueuedConnection);
}

bool XSettings::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if (X11SelectionNotices::noticeFor(eventType, message, m_notifyEvent, m_selection)) {
        // Queued like the reads, since followOwner reads the settings and emits changed.
        QMetaObject::invokeMethod(this, &XSettings::followOwner, Qt::QueuedConnection);
    } else if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (m_owner != XCB_NONE && property->window == m_owner && property->atom == m_property)
            scheduleRead();
    }
    // Returns false so Qt and any other filters still see every event.
    return false;
}
