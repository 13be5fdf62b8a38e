/*
 * Shows the application's status item either as a system tray icon or as a StatusItemWindow, and
 * usePresentation() swaps one for the other. The image, title, length and tooltip are kept here,
 * so applyAppearance() and setToolTip() can pass them to whichever presentation is current. The
 * constructor and each show() call pick the tray only when it is allowed and available. Clicks,
 * hover and drags from either presentation are re-emitted as this object's signals.
 */
#include "StatusItem.h"

#include "StatusItemWindow.h"

#include <QCursor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <algorithm>
#include <cmath>

StatusItem::StatusItem(bool allowSystemTray, QObject* parent) : QObject(parent), m_allowSystemTray(allowSystemTray)
{
    // m_presentation starts as none, so this call always creates a tray icon or a window.
    usePresentation(m_allowSystemTray && QSystemTrayIcon::isSystemTrayAvailable() ? Presentation::systemTray
                                                                                  : Presentation::itemWindow);
}

StatusItem::~StatusItem()
{
    // The window has no parent, so it is deleted here; the tray icon is a child but is deleted
    // explicitly as well.
    delete m_window;
    delete m_trayIcon;
}

bool StatusItem::hasButton() const { return m_trayIcon || m_window; }

QWidget* StatusItem::itemWindow() const { return m_window; }

void StatusItem::setImage(const QImage& image, bool isTemplate)
{
    m_image = image;
    m_isTemplate = isTemplate;
    // An image and a title exclude each other: setting one clears the other, and applyAppearance()
    // shows the image when it is not null.
    m_title.clear();
    applyAppearance();
}

void StatusItem::setTitle(const QString& title, const QFont& font)
{
    m_image = QImage();
    m_title = title;
    m_titleFont = font;
    applyAppearance();
}

void StatusItem::setLength(qreal length)
{
    m_length = length;
    // The tray icon has no length, so only the window receives it.
    if (m_window)
        m_window->setLength(length);
}

void StatusItem::setToolTip(const QString& toolTip)
{
    m_toolTip = toolTip;
    if (m_trayIcon)
        m_trayIcon->setToolTip(toolTip);
    if (m_window)
        m_window->setToolTip(toolTip);
}

void StatusItem::show()
{
    const bool trayAvailable = m_allowSystemTray && QSystemTrayIcon::isSystemTrayAvailable();
    // This re-checks the tray on every call, so the item moves between tray and window as the tray
    // appears or goes away.
    usePresentation(trayAvailable ? Presentation::systemTray : Presentation::itemWindow);
    if (m_trayIcon && !m_trayIcon->isVisible())
        m_trayIcon->show();
    if (m_window) {
        // The window is placed again on each show, before it is raised.
        m_window->placeInCorner();
        if (!m_window->isVisible())
            m_window->show();
        m_window->raise();
    }
}

bool StatusItem::isVisible() const
{
    switch (m_presentation) {
    case Presentation::systemTray:
        // A tray icon counts as visible only while a tray exists to hold it.
        return m_trayIcon && m_trayIcon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
    case Presentation::itemWindow:
        return m_window && m_window->isVisible() && !m_window->isMinimized();
    case Presentation::none:
        break;
    }
    return false;
}

QRect StatusItem::buttonScreenRect() const
{
    if (m_presentation == Presentation::itemWindow && m_window)
        return m_window->frameGeometry();
    if (m_presentation == Presentation::systemTray && m_trayIcon) {
        const QRect geometry = m_trayIcon->geometry();
        if (geometry.isValid() && !geometry.isEmpty())
            return geometry;
        // When the tray reports no geometry, a 16 by 16 square centred on the pointer stands in
        // for the button.
        return QRect(QCursor::pos() - QPoint(8, 8), QSize(16, 16));
    }
    return {};
}

void StatusItem::usePresentation(Presentation presentation)
{
    // Asking for the current presentation does nothing, so repeated show() calls keep the existing
    // icon or window.
    if (presentation == m_presentation)
        return;
    m_presentation = presentation;
    if (presentation == Presentation::systemTray) {
        // m_window is a QPointer, so deleting the window also clears it.
        delete m_window;
        m_trayIcon = new QSystemTrayIcon(this);
        connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                emit clicked();
        });
    } else {
        delete m_trayIcon;
        m_trayIcon = nullptr;
        m_window = new StatusItemWindow;
        m_window->setLength(m_length);
        connect(m_window, &StatusItemWindow::clicked, this, &StatusItem::clicked);
        connect(m_window, &StatusItemWindow::pointerEntered, this, &StatusItem::pointerEntered);
        connect(m_window, &StatusItemWindow::pointerExited, this, &StatusItem::pointerExited);
        connect(m_window, &StatusItemWindow::dragEntered, this, &StatusItem::dragEntered);
    }
    // The new presentation starts blank, so the stored tooltip and look are applied again.
    setToolTip(m_toolTip);
    applyAppearance();
}

QImage StatusItem::trayImage(const QImage& image, bool isTemplate)
{
    if (image.isNull())
        return image;
    const qreal scale = image.devicePixelRatio();
    const QSizeF size = image.deviceIndependentSize();
    // Trays scale icons to their own square: leave room around the mark so it is not blown up.
    const qreal side = std::max(size.width(), size.height()) + 5;
    QImage canvas(QSize(int(std::ceil(side * scale)), int(std::ceil(side * scale))),
                  QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(scale);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    const QPointF origin((side - size.width()) / 2, (side - size.height()) / 2);
    if (isTemplate) {
        // Panels are dark or light: a light mark with a soft dark rim reads on both.
        auto tint = [&image](const QColor& color) {
            QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter tinter(&copy);
            // SourceIn keeps the image's alpha and replaces every colour with the fill, so the
            // mark's shape survives in one flat colour.
            tinter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tinter.fillRect(copy.rect(), color);
            return copy;
        };
        const QImage rim = tint(QColor(0, 0, 0, 110));
        // The rim is drawn four times, offset 0.6 left, right, up and down, and the light mark is
        // then painted over it.
        for (const QPointF shift : {QPointF(-0.6, 0), QPointF(0.6, 0), QPointF(0, -0.6), QPointF(0, 0.6)})
            painter.drawImage(QRectF(origin + shift, size), rim);
        painter.drawImage(QRectF(origin, size), tint(QColor(244, 244, 244)));
    } else {
        painter.drawImage(QRectF(origin, size), image);
    }
    return canvas;
}

void StatusItem::applyAppearance()
{
    if (m_trayIcon) {
        if (!m_image.isNull()) {
            m_trayIcon->setIcon(QIcon(QPixmap::fromImage(trayImage(m_image, m_isTemplate))));
        } else {
            // A tray shows icons only: draw the title into one.
            QImage title(QSize(44, 44), QImage::Format_ARGB32_Premultiplied);
            title.fill(Qt::transparent);
            QPainter painter(&title);
            QFont font = m_titleFont;
            // The title is drawn at 28 pixels into a 44 by 44 transparent icon, centred.
            font.setPixelSize(28);
            painter.setFont(font);
            painter.setPen(QColor(244, 244, 244));
            painter.drawText(title.rect(), Qt::AlignCenter, m_title);
            painter.end();
            m_trayIcon->setIcon(QIcon(QPixmap::fromImage(title)));
        }
    }
    if (m_window) {
        if (!m_image.isNull())
            m_window->setImage(m_image, m_isTemplate);
        else
            m_window->setTitle(m_title, m_titleFont);
    }
}
