/*
 * Draws the status item as a small rounded plate showing an image or a title, keeps it at the
 * top-right corner of the primary screen, and turns pointer events into signals. setLength sizes
 * the window and placeInCorner moves it. Hover and press change only the fill colour. A press
 * emits clicked at once, and a drag over the window is reported but never accepted. Without
 * compositing, the window is clipped to its rounded outline, because a transparent background
 * cannot show.
 */
#include "OrriloPlatform/Windows/StatusItemWindow.h"

#include "OrriloPlatform/Desktop/WindowCompositing.h"
#include "OrriloPlatform/Windows/PanelWindowHints.h"

#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>

#include <cmath>

namespace {

constexpr qreal cornerRadius = 6;
constexpr int cornerMargin = 6;

// Lightness below 128 (out of 255) counts as dark. It is read on every paint, so a palette change
// shows at the next repaint.
bool darkPalette() { return QGuiApplication::palette().color(QPalette::Window).lightness() < 128; }

QImage tinted(const QImage& mask, const QColor& color)
{
    // Composing with SourceIn keeps each pixel's alpha from the mask and replaces its colour, so a
    // template image becomes a silhouette in `color`.
    QImage image = mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

} // namespace

StatusItemWindow::StatusItemWindow(QWidget* parent)
    : QWidget(parent, PanelWindowHints::flags | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("StatusItemWindow"));
    setWindowTitle(QStringLiteral("Status item"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    m_translucent = WindowCompositing::isActive();
    if (m_translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    // The starting width of 17 matches StatusItem's default length, and the height stays fixed at
    // thickness().
    resize(17, thickness());
}

void StatusItemWindow::setImage(const QImage& image, bool isTemplate)
{
    m_image = image;
    m_isTemplate = isTemplate;
    m_title.clear();
    update();
}

void StatusItemWindow::setTitle(const QString& title, const QFont& font)
{
    m_image = QImage();
    m_title = title;
    m_titleFont = font;
    update();
}

void StatusItemWindow::setLength(qreal length)
{
    // The length is rounded up so a fractional length never clips: 17.2 gives a window 18 wide and
    // 22 high.
    const QSize size(int(std::ceil(length)), thickness());
    if (size != this->size())
        PanelWindowHints::setGeometry(this, QRect(pos(), size));
    // This runs even when the size is unchanged; when the width does change, the left edge has to
    // move to keep the right margin.
    placeInCorner();
}

void StatusItemWindow::placeInCorner()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, the window stays where it is.
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // area.right() is the last column, so adding 1 gives the right edge. For a 1920-wide area
    // starting at 0 and a window 18 wide, x = 1920 - 18 - 6 = 1896.
    const QPoint corner(area.right() + 1 - width() - cornerMargin, area.top() + cornerMargin);
    if (pos() != corner)
        move(corner);
}

void StatusItemWindow::updateShape()
{
    // With compositing, the transparent background outside the plate already shows through; only
    // without it is a mask needed to hide the square corners.
    if (m_translucent)
        return;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void StatusItemWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The mask depends on rect(), so it is rebuilt after every resize.
    updateShape();
}

void StatusItemWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = darkPalette();
    // The inset of half a pixel puts the 1-pixel outline on whole pixels rather than splitting it
    // across two.
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = dark ? QColor(38, 38, 40, 235) : QColor(250, 250, 250, 240);
    if (isHighlighted())
        fill = dark ? QColor(72, 72, 76, 245) : QColor(224, 224, 228, 245);
    painter.setPen(QPen(dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 38), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(plate, cornerRadius, cornerRadius);

    const QColor foreground = dark ? QColor(242, 242, 242) : QColor(28, 28, 30);
    if (!m_image.isNull()) {
        const QImage image = m_isTemplate ? tinted(m_image, foreground) : m_image;
        const QSizeF size = image.deviceIndependentSize();
        // The image is centred at its device-independent size, so an image with a device pixel
        // ratio of 2 covers half its pixel size.
        const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        painter.drawImage(target, image);
    } else if (!m_title.isEmpty()) {
        painter.setFont(m_titleFont);
        painter.setPen(foreground);
        painter.drawText(rect(), Qt::AlignCenter, m_title);
    }
}

void StatusItemWindow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
    emit pointerEntered();
}

void StatusItemWindow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    // Leaving also clears the pressed state, so the highlight does not stick when the button is
    // released outside the window.
    m_pressed = false;
    update();
    emit pointerExited();
}

void StatusItemWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    update();
    // Like a menu-bar item, the press itself acts.
    emit clicked();
}

void StatusItemWindow::mouseReleaseEvent(QMouseEvent*)
{
    // A release only clears the highlight; the action already happened at the press.
    m_pressed = false;
    update();
}

void StatusItemWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // The drag is only noticed, not taken: it is meant for the popover that opens now.
    event->ignore();
    emit dragEntered();
}

void StatusItemWindow::showEvent(QShowEvent* event)
{
    // Before the window is mapped: the window manager reads the hints when it first sees it.
    PanelWindowHints::apply(this);
    QWidget::showEvent(event);
}
