/*
 * Keeps a full-screen, override-redirect window of one colour on its own XCB connection, and reads
 * single pixels back from the root window. Each call that changes the server ends with sync(), a
 * round trip, so the change has been handled before the caller takes a screenshot.
 */
#include "Backdrop.h"

#include <cstdlib>

Backdrop::Backdrop(const QString& display) : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
{
    if (xcb_connection_has_error(m_connection))
        return;
    m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_window = xcb_generate_id(m_connection);
    // Values go in mask-bit order: a black background, then override-redirect on, so no window
    // manager frames or moves the window.
    const uint32_t values[] = {m_screen->black_pixel, 1};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_screen->root, 0, 0, m_screen->width_in_pixels,
                      m_screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(m_connection, m_window);
    sync();
}

Backdrop::~Backdrop() { xcb_disconnect(m_connection); }

void Backdrop::fill(QColor color)
{
    // Packs the colour as 0xRRGGBB, which is the pixel value on a 24-bit true-colour visual.
    const uint32_t pixel = uint32_t(color.red()) << 16 | uint32_t(color.green()) << 8 | uint32_t(color.blue());
    xcb_change_window_attributes(m_connection, m_window, XCB_CW_BACK_PIXEL, &pixel);
    // A width and height of 0 clear to the window's edges, repainting the whole background.
    xcb_clear_area(m_connection, 0, m_window, 0, 0, 0, 0);
    sync();
}

QColor Backdrop::pixel(QPoint point)
{
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(m_connection,
                            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root, int16_t(point.x()),
                                          int16_t(point.y()), 1, 1, ~0u),
                            nullptr);
    if (!reply)
        return {};
    QColor color;
    if (xcb_get_image_data_length(reply) >= 4) {
        const uint8_t* data = xcb_get_image_data(reply);
        // On such a screen, Z-pixmap bytes run blue, green, red, then padding.
        color = QColor(data[2], data[1], data[0]);
    }
    std::free(reply);
    return color;
}

bool Backdrop::near(const QColor& seen, const QColor& expected)
{
    // Checked per channel: a seen (130, 120, 100) against grey 128 fails on blue, which is off by
    // 28.
    constexpr int tolerance = 24;
    return std::abs(seen.red() - expected.red()) <= tolerance && std::abs(seen.green() - expected.green()) <= tolerance
           && std::abs(seen.blue() - expected.blue()) <= tolerance;
}

QString Backdrop::describe(const QColor& color) { return color.isValid() ? color.name() : QStringLiteral("nothing"); }

void Backdrop::sync()
{
    // Asking for the input focus waits for a reply, so every earlier request has been handled.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}
