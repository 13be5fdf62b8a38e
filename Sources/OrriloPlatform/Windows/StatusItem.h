#pragma once

#include <QDBusConnection>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <optional>

class StatusItemWindow;
class StatusNotifierHostMonitor;
class StatusNotifierItem;
class TrayIconWindow;

// The application's item in the desktop's status area. Where the desktop has a system tray the item
// is an icon in it, of the kind that tray serves: a StatusNotifierItem on the session bus (preferred
// where a tray hosts them) or an icon docked in an XEmbed tray; elsewhere it is a small always-on-top
// window at the top-right corner of the primary screen. The presentation follows the trays as they
// come and go, from the trays' own notices (the owner of the XEmbed tray's selection, the
// StatusNotifierItem watcher's name and its host signals): a tray that arrives or leaves is noticed
// at once, and a call of show() or of a setter that changes nothing costs no drawing and asks
// neither the X server nor the bus.
class StatusItem : public QObject
{
    Q_OBJECT

public:
    enum class Presentation { none, statusNotifierItem, trayIcon, itemWindow };
    // `allowSystemTray` false keeps the item in its own window even where a tray exists.
    explicit StatusItem(bool allowSystemTray = true, QDBusConnection bus = QDBusConnection::sessionBus(),
                        QObject* parent = nullptr);
    ~StatusItem() override;

    // Whether the item has something to show itself in (a tray icon or its window).
    bool hasButton() const;
    Presentation presentation() const { return m_presentation; }

    void setImage(const QImage& image, bool isTemplate);
    // Whether the desktop's appearance is dark. A tray of StatusNotifierItems tells nothing of its
    // panel's colour, and a translucent XEmbed tray shows none: there a template image is drawn
    // for a panel of the desktop's appearance, light on a dark desktop.
    void setDarkAppearance(bool dark);
    // The text shown when there is no image.
    void setTitle(const QString& title, const QFont& font);
    void setLength(qreal length);
    qreal length() const { return m_length; }
    void setToolTip(const QString& toolTip);
    QString toolTip() const { return m_toolTip; }

    // Shows the item, moving it to the tray that is there now, or to its own window; that window,
    // shown a while ago, is brought to the workspace the user is on (PanelMapping).
    void show();
    // Whether the item is really on screen: in a tray that is still there, or in a shown window.
    bool isVisible() const;
    // Whether its icon has been handed to an XEmbed tray and is still to be drawn there.
    bool isIconPending() const;
    // The item's frame in global screen coordinates, for anchoring popovers; for a tray that does
    // not tell where its icons are (StatusNotifierItem) a small square at the pointer.
    QRect buttonScreenRect() const;
    // The window of the item when it has one, so popovers can tell clicks on it from clicks
    // elsewhere.
    QWidget* itemWindow() const;
    StatusNotifierItem* statusNotifierItem() const;
    TrayIconWindow* trayIconWindow() const;

signals:
    void clicked();
    void pointerEntered();
    void pointerExited();
    void dragEntered();
    // The item moved to another tray or to its window, or its icon now shows in its tray.
    void presentationChanged();
    // The icon handed to an XEmbed tray has been drawn there.
    void iconDrawn();

private:
    Presentation availablePresentation() const;
    void updatePresentation();
    void usePresentation(Presentation presentation);
    void showPresentation();
    void applyAppearance();
    void applyToolTip();
    // The image a tray receives: the item's image, or its title drawn as a template mask.
    QImage trayImage() const;
    bool trayImageIsTemplate() const;

public:
    // Where a click a tray reported at `reported` (`reportedInPoints` in Qt's coordinates, taken as
    // device pixels) was made, the pointer being at `pointer`.
    static QPoint clickedPoint(QPoint reported, QPoint reportedInPoints, QPoint pointer);

private:
    bool m_allowSystemTray;
    QDBusConnection m_bus;
    StatusNotifierHostMonitor* m_notifierHosts = nullptr;
    Presentation m_presentation = Presentation::none;
    bool m_shown = false;
    QPointer<StatusNotifierItem> m_notifierItem;
    QString m_registeredWatcher;
    // Where the tray last reported a click on the item; StatusNotifierItem trays give no frame.
    std::optional<QPoint> m_activationPoint;
    QPointer<TrayIconWindow> m_trayIcon;
    QPointer<StatusItemWindow> m_window;
    QImage m_image;
    bool m_isTemplate = false;
    bool m_darkAppearance = false;
    QString m_title;
    QFont m_titleFont;
    qreal m_length = 17;
    QString m_toolTip;
};
