/*
 * Reads a window's pixels with one GetImage request and wraps them as RGB32 only when the server's
 * bytes already have that layout: a little-endian client, LSB-first image order, 32 bits per pixel
 * at the reply's depth and an xRGB TrueColor visual; any other case returns a null image.
 */
#include "OrriloPlatform/Desktop/X11WindowPixels.h"

#include "OrriloPlatform/Desktop/X11Connection.h"

#include <QSysInfo>

#include <cstdlib>

namespace X11WindowPixels {

namespace {

// The pixmap format the server lists for that depth; 0 when it lists none, which then fails the
// 32-bit check.
uint8_t bitsPerPixel(const xcb_setup_t* setup, uint8_t depth)
{
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel;
    return 0;
}

// Searches every screen's visuals for the id; an id found nowhere counts as not xRGB.
bool isXrgbVisual(const xcb_setup_t* setup, xcb_visualid_t id)
{
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens))
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths))
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
                if (visuals.data->visual_id == id)
                    return visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visuals.data->red_mask == 0xff0000
                           && visuals.data->green_mask == 0xff00 && visuals.data->blue_mask == 0xff;
    return false;
}

} // namespace

QImage read(xcb_window_t window, QSize size)
{
    xcb_connection_t* connection = X11Connection::connection();
    // Zero or negative sizes make no request, and the upper limits keep the sizes within
    // GetImage's 16-bit width and height fields.
    if (!connection || window == XCB_NONE || size.isEmpty() || size.width() > 0xffff || size.height() > 0xffff)
        return {};
    // A size beyond the window's is an error of the request, answered here rather than logged by Qt.
    xcb_generic_error_t* error = nullptr;
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(size.width()),
                                          uint16_t(size.height()), ~0u),
                            &error);
    std::free(error);
    if (!reply)
        return {};
    QImage image;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST
        && bitsPerPixel(setup, reply->depth) == 32 && isXrgbVisual(setup, reply->visual)
        && xcb_get_image_data_length(reply) >= bytesPerLine * size.height())
        image =
            QImage(xcb_get_image_data(reply), size.width(), size.height(), bytesPerLine, QImage::Format_RGB32).copy();
    std::free(reply);
    return image;
}

} // namespace X11WindowPixels
