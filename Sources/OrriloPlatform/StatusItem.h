#pragma once

#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QSystemTrayIcon;
class StatusItemWindow;

// The application's item in the desktop's status area. Where the desktop has a system tray
// (StatusNotifierItem or XEmbed) the item is a tray icon, which reports clicks; elsewhere it is a
// small always-on-top window at the top-right corner of the primary screen, which also reports
// hover and drags from other applications. The presentation follows the tray as it comes and
// goes: every call of show() checks again.
class StatusItem : public QObject
{
    Q_OBJECT

public:
    enum class Presentation { none, systemTray, itemWindow };
    // `allowSystemTray` false keeps the item in its own window even where a tray exists.
    explicit StatusItem(bool allowSystemTray = true, QObject* parent = nullptr);
    ~StatusItem() override;

    // Whether the item has something to show itself in (a tray icon or its window).
    bool hasButton() const;
    Presentation presentation() const { return m_presentation; }

    void setImage(const QImage& image, bool isTemplate);
    // The text shown when there is no image.
    void setTitle(const QString& title, const QFont& font);
    void setLength(qreal length);
    qreal length() const { return m_length; }
    void setToolTip(const QString& toolTip);
    QString toolTip() const { return m_toolTip; }

    // Shows the item, switching between tray and window as the tray has appeared or gone.
    void show();
    // Whether the item is really on screen: a tray icon with a tray to hold it, or a shown window.
    bool isVisible() const;
    // The item's frame in global screen coordinates, for anchoring popovers; for a tray without
    // geometry (StatusNotifierItem) a small square at the pointer.
    QRect buttonScreenRect() const;
    // The window of the item when it has one, so popovers can tell clicks on it from clicks
    // elsewhere.
    QWidget* itemWindow() const;

    // The tray icon in the form the tray receives it (for a template image: light with a dark rim).
    static QImage trayImage(const QImage& image, bool isTemplate);

signals:
    void clicked();
    void pointerEntered();
    void pointerExited();
    void dragEntered();

private:
    void usePresentation(Presentation presentation);
    void applyAppearance();

    bool m_allowSystemTray;
    Presentation m_presentation = Presentation::none;
    QSystemTrayIcon* m_trayIcon = nullptr;
    QPointer<StatusItemWindow> m_window;
    QImage m_image;
    bool m_isTemplate = false;
    QString m_title;
    QFont m_titleFont;
    qreal m_length = 17;
    QString m_toolTip;
};
