#pragma once

#include <QAbstractNativeEventFilter>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <optional>
#include <xcb/xcb.h>

// The status item's icon docked in a system tray of the XEmbed kind (the freedesktop system tray
// protocol): a small window that the tray takes in and sizes. It draws the icon over the tray's
// background, tinted with the tray's foreground colour when the tray publishes one, else in the
// colour that reads on the tray's background (or, where the background cannot be read through a
// translucent tray, on a panel of the desktop's light or dark appearance), and reports
// presses, hover and drags. When the tray goes away the desktop hands the window back; it then
// hides and reports trayLost().
class TrayIconWindow : public QWidget, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // The window of the tray that takes icons on the default screen; 0 when there is none.
    static xcb_window_t trayManager();
    // The foreground colour the tray asks its icons to use, when it publishes one.
    static std::optional<QColor> trayForeground(xcb_window_t manager);

    explicit TrayIconWindow(xcb_window_t manager, QWidget* parent = nullptr);
    ~TrayIconWindow() override;

    xcb_window_t manager() const { return m_manager; }
    // Asks the tray, once, to take the window in; false when the request could not be sent. The
    // window shows once the tray has taken it.
    bool dock();
    bool isLost() const { return m_lost; }
    bool hasDrawn() const { return m_drawn; }

    void setImage(const QImage& image, bool isTemplate);
    void setForeground(const std::optional<QColor>& foreground);
    // Whether the desktop's appearance is dark, for a tray whose background is not known.
    void setDesktopDark(bool dark);
    // The window's frame on the screen, wherever the tray has put it.
    QRect globalGeometry() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void clicked();
    void pointerEntered();
    void pointerExited();
    void dragEntered();
    // The tray has taken the window in and it shows.
    void docked();
    // The icon has been drawn in the tray for the first time.
    void drawn();
    void trayLost();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;

private:
    void requestSize();
    // Selects the tray's property changes and reads its colours.
    void followTrayColours();
    void scheduleBackgroundRefresh();
    void refreshBackground();
    void markLost();
    // The foreground the mark takes: the tray's own, else the one that reads on the panel.
    std::optional<QColor> markForeground() const;

    xcb_window_t m_manager;
    bool m_translucent = false;
    bool m_lost = false;
    bool m_dockRequested = false;
    bool m_drawn = false;
    bool m_backgroundRefreshPending = false;
    QPixmap m_background;
    QImage m_image;
    bool m_isTemplate = false;
    std::optional<QColor> m_foreground;
    // Read from the tray's background once it is known.
    std::optional<bool> m_panelIsDark;
    bool m_desktopDark = false;
};
