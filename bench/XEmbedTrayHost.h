#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <thread>
#include <xcb/xcb.h>

// A system tray (the freedesktop XEmbed one) on a display of its own, for timing how soon a program
// shows its icon there: it owns the tray selection, takes the icons that ask to dock into a row of
// one colour at the top left of the screen, and tells when an icon's window first shows something
// drawn (any pixel not of that colour). It waits on the X connection; only the look at a docked
// icon's pixels is repeated, with a sleep between looks.
class XEmbedTrayHost
{
public:
    static constexpr uint32_t background = 0xff00ff;
    static constexpr int iconSide = 24;

    explicit XEmbedTrayHost(const QString& display)
        : m_connection(xcb_connect(display.toLatin1().constData(), &m_screenNumber))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < m_screenNumber; ++i)
            xcb_screen_next(&screens);
        m_screen = screens.data;
        m_opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
        m_xembed = atom("_XEMBED");
        const xcb_atom_t selection = atom(QByteArray("_NET_SYSTEM_TRAY_S") + QByteArray::number(m_screenNumber));
        const xcb_atom_t manager = atom("MANAGER");

        m_row = xcb_generate_id(m_connection);
        const uint32_t values[] = {background, 1, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_row, m_screen->root, 0, 0, 8 * iconSide, iconSide, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_map_window(m_connection, m_row);
        xcb_set_selection_owner(m_connection, m_row, selection, XCB_CURRENT_TIME);

        xcb_client_message_event_t announcement{};
        announcement.response_type = XCB_CLIENT_MESSAGE;
        announcement.format = 32;
        announcement.window = m_screen->root;
        announcement.type = manager;
        announcement.data.data32[0] = XCB_CURRENT_TIME;
        announcement.data.data32[1] = selection;
        announcement.data.data32[2] = m_row;
        xcb_send_event(m_connection, 0, m_screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&announcement));
        xcb_flush(m_connection);
        xcb_generic_error_t* error = nullptr;
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, selection), &error);
        m_ready = owner && owner->owner == m_row;
        std::free(owner);
        std::free(error);
    }
    ~XEmbedTrayHost() { xcb_disconnect(m_connection); }
    XEmbedTrayHost(const XEmbedTrayHost&) = delete;
    XEmbedTrayHost& operator=(const XEmbedTrayHost&) = delete;

    bool isReady() const { return m_ready; }

    // Waits for the next icon to ask to dock, docks it, and waits until it shows something drawn:
    // when that was, in nanoseconds on `clock`; none when it did not within the time.
    std::optional<qint64> waitForDrawnIcon(const QElapsedTimer& clock, int timeoutMilliseconds)
    {
        QElapsedTimer deadline;
        deadline.start();
        std::optional<xcb_window_t> icon;
        while (!icon && deadline.elapsed() < timeoutMilliseconds) {
            xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
            if (!event) {
                pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
                ::poll(&descriptor, 1, int(std::max<qint64>(1, timeoutMilliseconds - deadline.elapsed())));
                continue;
            }
            if ((event->response_type & ~0x80) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                // SYSTEM_TRAY_REQUEST_DOCK
                if (message->type == m_opcode && message->data.data32[1] == 0)
                    icon = message->data.data32[2];
            }
            std::free(event);
        }
        if (!icon)
            return std::nullopt;
        dock(*icon);
        while (deadline.elapsed() < timeoutMilliseconds) {
            if (showsDrawing())
                return clock.nsecsElapsed();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return std::nullopt;
    }

private:
    xcb_atom_t atom(const QByteArray& name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData()), nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return value;
    }

    void dock(xcb_window_t icon)
    {
        xcb_reparent_window(m_connection, icon, m_row, 0, 0);
        const uint32_t size[] = {iconSide, iconSide};
        xcb_configure_window(m_connection, icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_client_message_event_t notify{};
        notify.response_type = XCB_CLIENT_MESSAGE;
        notify.format = 32;
        notify.window = icon;
        notify.type = m_xembed;
        notify.data.data32[0] = XCB_CURRENT_TIME;
        // XEMBED_EMBEDDED_NOTIFY, the embedder, the protocol's version.
        notify.data.data32[1] = 0;
        notify.data.data32[3] = m_row;
        xcb_send_event(m_connection, 0, icon, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
        xcb_map_window(m_connection, icon);
        xcb_flush(m_connection);
    }

    // Whether the icon's place in the row shows any pixel not of the row's colour.
    bool showsDrawing()
    {
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            m_connection, xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_row, 0, 0, iconSide, iconSide, ~0u),
            nullptr);
        bool drawn = false;
        if (image && image->depth >= 24) {
            const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
            const int count = xcb_get_image_data_length(image) / 4;
            for (int i = 0; i < count && !drawn; ++i)
                drawn = (pixels[i] & 0xffffff) != background;
        }
        std::free(image);
        return drawn;
    }

    int m_screenNumber = 0;
    xcb_connection_t* m_connection;
    xcb_screen_t* m_screen = nullptr;
    xcb_window_t m_row = 0;
    xcb_atom_t m_opcode = XCB_ATOM_NONE;
    xcb_atom_t m_xembed = XCB_ATOM_NONE;
    bool m_ready = false;
};
