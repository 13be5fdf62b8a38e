#include "OrriloPlatform/Windows/StatusItem.h"

#include "OrriloPlatform/Desktop/Screens.h"

#include "OrriloPlatform/Desktop/TraySelectionOwner.h"
#include "OrriloPlatform/Windows/PanelMapping.h"
#include "OrriloPlatform/Windows/StatusItemWindow.h"
#include "OrriloPlatform/Windows/StatusNotifierHostMonitor.h"
#include "OrriloPlatform/Windows/StatusNotifierItem.h"
#include "OrriloPlatform/Windows/TrayIconImage.h"
#include "OrriloPlatform/Windows/TrayIconWindow.h"

#include <QCoreApplication>
#include <QCursor>
#include <QPainter>

StatusItem::StatusItem(bool allowSystemTray, QDBusConnection bus, QObject* parent)
    : QObject(parent), m_allowSystemTray(allowSystemTray), m_bus(std::move(bus))
{
    if (m_allowSystemTray) {
        m_notifierHosts = new StatusNotifierHostMonitor(m_bus, this);
        connect(m_notifierHosts, &StatusNotifierHostMonitor::changed, this, [this] {
            if (m_shown)
                updatePresentation();
        });
        // An XEmbed tray that starts, quits or is replaced moves the item at once.
        if (TraySelectionOwner* trays = TraySelectionOwner::instance())
            connect(trays, &TraySelectionOwner::ownerChanged, this, [this] {
                if (m_shown)
                    updatePresentation();
            });
    }
    usePresentation(availablePresentation());
}

StatusItem::~StatusItem()
{
    delete m_window;
    delete m_trayIcon;
    delete m_notifierItem;
}

bool StatusItem::hasButton() const { return m_notifierItem || m_trayIcon || m_window; }

StatusNotifierItem* StatusItem::statusNotifierItem() const { return m_notifierItem; }

TrayIconWindow* StatusItem::trayIconWindow() const { return m_trayIcon; }

QWidget* StatusItem::itemWindow() const
{
    if (m_window)
        return m_window;
    return m_trayIcon;
}

void StatusItem::setImage(const QImage& image, bool isTemplate)
{
    // Redrawn only when it changes: a tray reads the icon again on every change.
    if (image == m_image && isTemplate == m_isTemplate && m_title.isEmpty())
        return;
    m_image = image;
    m_isTemplate = isTemplate;
    m_title.clear();
    applyAppearance();
}

void StatusItem::setDarkAppearance(bool dark)
{
    if (dark == m_darkAppearance)
        return;
    m_darkAppearance = dark;
    applyAppearance();
}

void StatusItem::setTitle(const QString& title, const QFont& font)
{
    if (m_image.isNull() && title == m_title && font == m_titleFont)
        return;
    m_image = QImage();
    m_title = title;
    m_titleFont = font;
    applyAppearance();
}

void StatusItem::setLength(qreal length)
{
    m_length = length;
    if (m_window)
        m_window->setLength(length);
}

void StatusItem::setToolTip(const QString& toolTip)
{
    if (toolTip == m_toolTip)
        return;
    m_toolTip = toolTip;
    applyToolTip();
}

void StatusItem::applyToolTip()
{
    const QString& toolTip = m_toolTip;
    if (m_notifierItem)
        m_notifierItem->setToolTip(toolTip);
    if (m_trayIcon)
        m_trayIcon->setToolTip(toolTip);
    if (m_window)
        m_window->setToolTip(toolTip);
}

StatusItem::Presentation StatusItem::availablePresentation() const
{
    if (m_allowSystemTray) {
        if (m_notifierHosts && m_notifierHosts->isHostAvailable())
            return Presentation::statusNotifierItem;
        if (TrayIconWindow::trayManager())
            return Presentation::trayIcon;
    }
    return Presentation::itemWindow;
}

void StatusItem::show()
{
    m_shown = true;
    // The trays are followed from their own notices, so checking again asks nobody.
    updatePresentation();
}

void StatusItem::updatePresentation()
{
    const Presentation wanted = availablePresentation();
    // A tray that has gone, or has been replaced by another: the icon starts over in the new one.
    if (wanted == Presentation::trayIcon && m_trayIcon
        && (m_trayIcon->isLost() || m_trayIcon->manager() != TrayIconWindow::trayManager()))
        usePresentation(Presentation::none);
    usePresentation(wanted);
    if (m_shown)
        showPresentation();
}

void StatusItem::showPresentation()
{
    switch (m_presentation) {
    case Presentation::statusNotifierItem:
        // A watcher that has started since the item last announced itself does not know it yet.
        if (m_notifierItem && m_notifierHosts->watcherOwner() != m_registeredWatcher) {
            m_registeredWatcher = m_notifierHosts->watcherOwner();
            m_notifierItem->registerWithWatcher();
        }
        break;
    case Presentation::trayIcon:
        if (!m_trayIcon)
            break;
        if (!m_trayIcon->isLost())
            m_trayIcon->dock();
        break;
    case Presentation::itemWindow:
        if (!m_window)
            break;
        m_window->placeInCorner();
        if (m_window->isVisible()) {
            // Shown a while ago, the window may have stayed on another workspace.
            PanelMapping::bringToCurrentWorkspace(m_window);
        } else {
            m_window->show();
            PanelMapping::repeatPosition(m_window);
        }
        m_window->raise();
        break;
    case Presentation::none:
        break;
    }
}

bool StatusItem::isVisible() const
{
    switch (m_presentation) {
    case Presentation::statusNotifierItem:
        return m_notifierItem && m_notifierItem->isExported() && m_notifierHosts->isHostAvailable();
    case Presentation::trayIcon:
        return m_trayIcon && m_trayIcon->isVisible() && !m_trayIcon->isLost()
               && m_trayIcon->manager() == TrayIconWindow::trayManager();
    case Presentation::itemWindow:
        return m_window && m_window->isVisible() && !m_window->isMinimized();
    case Presentation::none:
        break;
    }
    return false;
}

bool StatusItem::isIconPending() const
{
    return m_shown && m_presentation == Presentation::trayIcon && m_trayIcon && !m_trayIcon->isLost()
           && !m_trayIcon->hasDrawn();
}

// Some hosts (lxqt-panel) report a point a few dozen pixels off the icon that was clicked, and not
// the same one each time; the pointer that clicked it lies on it. An activation far from the
// pointer came from the keyboard: there the host's point is all there is.
QPoint StatusItem::clickedPoint(QPoint reported, QPoint reportedInPoints, QPoint pointer)
{
    // Trays report the click in device pixels, as X11 counts them (Plasma's); some in the scaled
    // points their toolkit works in, and some leave a coordinate at 0 (MATE's gives its panel's
    // height and x 0). A click is made where the pointer is: near either reading, or with no real
    // position given, that is it. Far from both, the tray was used from the keyboard.
    constexpr int reach = 128;
    const auto near = [&](QPoint point) {
        const QPoint offset = pointer - point;
        return qAbs(offset.x()) <= reach && qAbs(offset.y()) <= reach;
    };
    if (reported.x() == 0 || reported.y() == 0 || near(reportedInPoints) || near(reported))
        return pointer;
    return reportedInPoints;
}

QRect StatusItem::buttonScreenRect() const
{
    switch (m_presentation) {
    case Presentation::itemWindow:
        return m_window ? m_window->frameGeometry() : QRect();
    case Presentation::trayIcon:
        if (m_trayIcon) {
            const QRect geometry = m_trayIcon->globalGeometry();
            if (geometry.isValid() && !geometry.isEmpty())
                return geometry;
        }
        [[fallthrough]];
    case Presentation::statusNotifierItem: {
        const QPoint point = m_presentation == Presentation::statusNotifierItem && m_activationPoint
                                 ? *m_activationPoint
                                 : QCursor::pos();
        return QRect(point - QPoint(8, 8), QSize(16, 16));
    }
    case Presentation::none:
        break;
    }
    return {};
}

void StatusItem::usePresentation(Presentation presentation)
{
    if (presentation == m_presentation)
        return;
    m_presentation = presentation;
    if (presentation != Presentation::statusNotifierItem) {
        // At once: the next item takes the same object path on the bus.
        delete m_notifierItem;
        m_registeredWatcher.clear();
    }
    if (presentation != Presentation::trayIcon && m_trayIcon) {
        // Later: the icon may be what reported its tray's departure.
        m_trayIcon->hide();
        m_trayIcon->deleteLater();
        m_trayIcon = nullptr;
    }
    if (presentation != Presentation::itemWindow)
        delete m_window;

    switch (presentation) {
    case Presentation::statusNotifierItem:
        m_notifierItem = new StatusNotifierItem(m_bus, QCoreApplication::applicationName(), this);
        connect(m_notifierItem, &StatusNotifierItem::activated, this, [this](QPoint position) {
            m_activationPoint = clickedPoint(position, Screens::fromDevicePixels(position), QCursor::pos());
            emit clicked();
        });
        break;
    case Presentation::trayIcon:
        m_trayIcon = new TrayIconWindow(TrayIconWindow::trayManager());
        connect(m_trayIcon, &TrayIconWindow::clicked, this, &StatusItem::clicked);
        connect(m_trayIcon, &TrayIconWindow::pointerEntered, this, &StatusItem::pointerEntered);
        connect(m_trayIcon, &TrayIconWindow::pointerExited, this, &StatusItem::pointerExited);
        connect(m_trayIcon, &TrayIconWindow::dragEntered, this, &StatusItem::dragEntered);
        connect(m_trayIcon, &TrayIconWindow::trayLost, this, &StatusItem::updatePresentation);
        connect(m_trayIcon, &TrayIconWindow::docked, this, &StatusItem::presentationChanged);
        connect(m_trayIcon, &TrayIconWindow::drawn, this, &StatusItem::iconDrawn);
        break;
    case Presentation::itemWindow:
        m_window = new StatusItemWindow;
        m_window->setLength(m_length);
        connect(m_window, &StatusItemWindow::clicked, this, &StatusItem::clicked);
        connect(m_window, &StatusItemWindow::pointerEntered, this, &StatusItem::pointerEntered);
        connect(m_window, &StatusItemWindow::pointerExited, this, &StatusItem::pointerExited);
        connect(m_window, &StatusItemWindow::dragEntered, this, &StatusItem::dragEntered);
        break;
    case Presentation::none:
        break;
    }
    applyToolTip();
    applyAppearance();
    if (presentation != Presentation::none)
        emit presentationChanged();
}

bool StatusItem::trayImageIsTemplate() const { return m_image.isNull() || m_isTemplate; }

QImage StatusItem::trayImage() const
{
    if (!m_image.isNull())
        return m_image;
    if (m_title.isEmpty())
        return {};
    // A tray shows icons only: the title is drawn into a mask, tinted like a template image.
    QImage title(QSize(64, 64), QImage::Format_ARGB32_Premultiplied);
    title.fill(Qt::transparent);
    QPainter painter(&title);
    QFont font = m_titleFont;
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(title.rect(), Qt::AlignCenter, m_title);
    return title;
}

void StatusItem::applyAppearance()
{
    if (m_notifierItem) {
        QList<QImage> icons;
        const QImage image = trayImage();
        for (const int side : TrayIconImage::standardSides)
            icons.append(TrayIconImage::render(image, trayImageIsTemplate(), side,
                                               TrayIconImage::foregroundOn(m_darkAppearance)));
        m_notifierItem->setIcon(icons);
    }
    if (m_trayIcon) {
        m_trayIcon->setDesktopDark(m_darkAppearance);
        m_trayIcon->setImage(trayImage(), trayImageIsTemplate());
    }
    if (m_window) {
        if (!m_image.isNull())
            m_window->setImage(m_image, m_isTemplate);
        else
            m_window->setTitle(m_title, m_titleFont);
    }
}
