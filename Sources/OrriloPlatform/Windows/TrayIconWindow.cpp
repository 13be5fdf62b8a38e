#include "OrriloPlatform/Windows/TrayIconWindow.h"

#include "OrriloPlatform/Desktop/TraySelectionOwner.h"
#include "OrriloPlatform/Desktop/X11Connection.h"
#include "OrriloPlatform/Desktop/X11WindowPixels.h"
#include "OrriloPlatform/Windows/TrayIconImage.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t systemTrayRequestDock = 0;
constexpr uint32_t xembedEmbeddedNotify = 0;
constexpr uint32_t xembedMapped = 1;
constexpr uint32_t sizeHintMinimum = 1 << 4;
constexpr uint32_t sizeHintBase = 1 << 8;

QColor averageColor(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    qint64 red = 0;
    qint64 green = 0;
    qint64 blue = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            red += qRed(line[x]);
            green += qGreen(line[x]);
            blue += qBlue(line[x]);
        }
    }
    const qint64 count = std::max<qint64>(1, qint64(image.width()) * image.height());
    return QColor(int(red / count), int(green / count), int(blue / count));
}

// The property of the tray's window, as 32-bit values; empty when it has none.
std::vector<uint32_t> cardinals(xcb_window_t window, const QByteArray& name, xcb_atom_t type)
{
    xcb_connection_t* connection = X11Connection::connection();
    const xcb_atom_t property = X11Connection::atom(name);
    if (!connection || !window || !property)
        return {};
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 64), nullptr);
    std::vector<uint32_t> values;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// Whether the tray asks for icons with an alpha channel (a 32-bit visual).
bool trayTakesTranslucentIcons(xcb_window_t manager)
{
    const std::vector<uint32_t> visual =
        cardinals(manager, QByteArrayLiteral("_NET_SYSTEM_TRAY_VISUAL"), XCB_ATOM_VISUALID);
    xcb_connection_t* connection = X11Connection::connection();
    if (visual.empty() || !connection)
        return false;
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection)); screens.rem; xcb_screen_next(&screens))
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths))
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
                if (visuals.data->visual_id == visual.front())
                    return depths.data->depth == 32;
    return false;
}

} // namespace

xcb_window_t TrayIconWindow::trayManager()
{
    const TraySelectionOwner* selection = TraySelectionOwner::instance();
    return selection ? selection->owner() : 0;
}

std::optional<QColor> TrayIconWindow::trayForeground(xcb_window_t manager)
{
    // Foreground, error, warning and success colours, each as 16-bit red, green and blue.
    const std::vector<uint32_t> colors =
        cardinals(manager, QByteArrayLiteral("_NET_SYSTEM_TRAY_COLORS"), XCB_ATOM_CARDINAL);
    if (colors.size() < 3)
        return std::nullopt;
    return QColor::fromRgba64(quint16(colors[0]), quint16(colors[1]), quint16(colors[2]));
}

TrayIconWindow::TrayIconWindow(xcb_window_t manager, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint), m_manager(manager)
{
    setWindowTitle(QStringLiteral("Status item icon"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAcceptDrops(true);
    m_translucent = trayTakesTranslucentIcons(manager);
    followTrayColours();
    setAttribute(Qt::WA_TranslucentBackground, m_translucent);
    // Trays give an icon that asks for no size a sliver: it asks for the usual square.
    setMinimumSize(22, 22);
    resize(22, 22);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TrayIconWindow::~TrayIconWindow()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void TrayIconWindow::followTrayColours()
{
    // Followed as the tray changes them, from before they are first read. The event mask is one
    // per client and window: the events Qt already selects on the tray (its going away) are kept,
    // or Qt would never learn that the tray has gone.
    if (xcb_connection_t* connection = X11Connection::connection(); connection && m_manager) {
        uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        if (xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, m_manager), nullptr)) {
            mask |= attributes->your_event_mask;
            free(attributes);
        }
        xcb_change_window_attributes(connection, m_manager, XCB_CW_EVENT_MASK, &mask);
    }
    setForeground(trayForeground(m_manager));
}

bool TrayIconWindow::dock()
{
    xcb_connection_t* connection = X11Connection::connection();
    if (!connection || !m_manager)
        return false;
    if (m_dockRequested)
        return true;
    m_dockRequested = true;
    const xcb_window_t window = xcb_window_t(winId());
    if (!m_translucent) {
        // The tray's own background shows through where the window is cleared.
        const uint32_t parentRelative = XCB_BACK_PIXMAP_PARENT_RELATIVE;
        xcb_change_window_attributes(connection, window, XCB_CW_BACK_PIXMAP, &parentRelative);
    }
    requestSize();
    const xcb_atom_t xembedInfo = X11Connection::atom(QByteArrayLiteral("_XEMBED_INFO"));
    const uint32_t info[2] = {0, xembedMapped};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, xembedInfo, xembedInfo, 32, 2, info);

    xcb_client_message_event_t request;
    std::memset(&request, 0, sizeof(request));
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = m_manager;
    request.type = X11Connection::atom(QByteArrayLiteral("_NET_SYSTEM_TRAY_OPCODE"));
    request.data.data32[0] = XCB_CURRENT_TIME;
    request.data.data32[1] = systemTrayRequestDock;
    request.data.data32[2] = window;
    xcb_send_event(connection, 0, m_manager, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
    return true;
}

void TrayIconWindow::requestSize()
{
    xcb_connection_t* connection = X11Connection::connection();
    if (!connection)
        return;
    // Trays size an icon from its size hints as they take it in, before Qt writes them at the first
    // show. Without them the icon may be left a sliver one pixel wide.
    uint32_t sizeHints[18] = {};
    sizeHints[0] = sizeHintMinimum | sizeHintBase;
    sizeHints[5] = sizeHints[15] = uint32_t(minimumWidth());
    sizeHints[6] = sizeHints[16] = uint32_t(minimumHeight());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(winId()), XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, sizeHints);
    xcb_flush(connection);
}

void TrayIconWindow::setImage(const QImage& image, bool isTemplate)
{
    m_image = image;
    m_isTemplate = isTemplate;
    update();
}

void TrayIconWindow::setForeground(const std::optional<QColor>& foreground)
{
    if (foreground == m_foreground)
        return;
    m_foreground = foreground;
    update();
}

void TrayIconWindow::setDesktopDark(bool dark)
{
    if (dark == m_desktopDark)
        return;
    m_desktopDark = dark;
    if (!m_panelIsDark)
        update();
}

std::optional<QColor> TrayIconWindow::markForeground() const
{
    if (m_foreground)
        return m_foreground;
    return TrayIconImage::foregroundOn(m_panelIsDark.value_or(m_desktopDark));
}

QRect TrayIconWindow::globalGeometry() const
{
    xcb_connection_t* connection = X11Connection::connection();
    if (!connection || !internalWinId())
        return {};
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, xcb_window_t(internalWinId()), X11Connection::rootWindow(), 0, 0),
        nullptr);
    if (!reply)
        return {};
    const QPoint origin(reply->dst_x, reply->dst_y);
    std::free(reply);
    const qreal scale = devicePixelRatioF();
    return QRect(origin / scale, size());
}

bool TrayIconWindow::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !internalWinId())
        return false;
    const xcb_window_t window = xcb_window_t(internalWinId());
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {
    case XCB_REPARENT_NOTIFY: {
        const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        // Handed back to the desktop: the tray has gone.
        if (reparent->window == window && reparent->parent == X11Connection::rootWindow())
            markLost();
        else if (reparent->window == window)
            QTimer::singleShot(0, this, [this] {
                // Shown only once the tray holds it: a window already mapped when the tray takes it
                // in is given no width.
                if (m_lost)
                    return;
                show();
                scheduleBackgroundRefresh();
                emit docked();
            });
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (property->window == m_manager
            && property->atom == X11Connection::atom(QByteArrayLiteral("_NET_SYSTEM_TRAY_COLORS")))
            QTimer::singleShot(0, this, [this] { setForeground(trayForeground(m_manager)); });
        break;
    }
    case XCB_DESTROY_NOTIFY:
        if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == window)
            markLost();
        break;
    case XCB_CLIENT_MESSAGE: {
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        // The tray announces itself: Qt, hearing it, may select its own events on the tray in place
        // of ours. Ours are selected again once Qt is done with the announcement.
        if (client->type == X11Connection::atom(QByteArrayLiteral("MANAGER")) && client->format == 32
            && client->data.data32[2] == m_manager) {
            QTimer::singleShot(0, this, [this] { followTrayColours(); });
            break;
        }
        if (client->window == window && client->format == 32
            && client->type == X11Connection::atom(QByteArrayLiteral("_XEMBED"))
            && client->data.data32[1] == xembedEmbeddedNotify)
            scheduleBackgroundRefresh();
        break;
    }
    default:
        break;
    }
    return false;
}

void TrayIconWindow::markLost()
{
    if (m_lost)
        return;
    m_lost = true;
    // Not on the desktop's root window, where it would stand alone in a corner.
    QTimer::singleShot(0, this, [this] {
        hide();
        emit trayLost();
    });
}

void TrayIconWindow::scheduleBackgroundRefresh()
{
    if (m_translucent || m_backgroundRefreshPending)
        return;
    m_backgroundRefreshPending = true;
    QTimer::singleShot(0, this, [this] {
        m_backgroundRefreshPending = false;
        refreshBackground();
    });
}

void TrayIconWindow::refreshBackground()
{
    xcb_connection_t* connection = X11Connection::connection();
    if (!connection || !isVisible() || m_lost)
        return;
    const xcb_window_t window = xcb_window_t(winId());
    // Cleared, the window shows the tray's background; read it back before drawing over it.
    xcb_clear_area(connection, 0, window, 0, 0, 0, 0);
    QScreen* screen = this->screen();
    if (!screen)
        return;
    // Read straight from the server where it can be: Qt's own grab asks it several more questions
    // while the icon waits to be drawn.
    const qreal scale = devicePixelRatioF();
    const QImage pixels = X11WindowPixels::read(window, QSize(qRound(width() * scale), qRound(height() * scale)));
    m_background = pixels.isNull() ? screen->grabWindow(winId(), 0, 0, width(), height()) : QPixmap::fromImage(pixels);
    m_panelIsDark =
        m_background.isNull() ? std::nullopt : std::optional(TrayIconImage::isDarkPanel(averageColor(m_background)));
    // Drawn again at once: the clearing has wiped what the window showed.
    repaint();
}

void TrayIconWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scheduleBackgroundRefresh();
}

void TrayIconWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_translucent) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else if (!m_background.isNull()) {
        painter.drawPixmap(rect(), m_background);
    }
    const qreal scale = devicePixelRatioF();
    const int side = int(std::min(width(), height()) * scale);
    QImage icon = TrayIconImage::render(m_image, m_isTemplate, side, markForeground());
    if (icon.isNull())
        return;
    icon.setDevicePixelRatio(scale);
    const QSizeF iconSize = icon.deviceIndependentSize();
    painter.drawImage(QPointF((width() - iconSize.width()) / 2, (height() - iconSize.height()) / 2), icon);
    if (!m_drawn && m_dockRequested) {
        m_drawn = true;
        // Told once the paint is over and on its way to the screen.
        QMetaObject::invokeMethod(this, &TrayIconWindow::drawn, Qt::QueuedConnection);
    }
}

void TrayIconWindow::mousePressEvent(QMouseEvent* event)
{
    // Like a menu-bar item, the press itself acts.
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

void TrayIconWindow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    emit pointerEntered();
}

void TrayIconWindow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    emit pointerExited();
}

void TrayIconWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Noticed, not taken: the drag is meant for the popover that opens now.
    event->ignore();
    emit dragEntered();
}
