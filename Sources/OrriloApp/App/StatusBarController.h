#pragma once

#include "OrriloPlatform/Storage/UserDefaults.h"
#include "OrriloPlatform/Windows/StatusItem.h"
#include "UI/Common/BrandCaptureIconFactory.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class AppSettings;
class Popover;
class SettingsPopoverView;
class StatusMenuPopoverView;

// The status item and the two popovers that hang from it: the action popover opens on a click,
// after a short hover, and when a file is dragged over the item; the settings popover opens from
// the action popover. Every user request leaves as a signal; `start` puts the item up once the
// signals are connected.
class StatusBarController : public QObject
{
    Q_OBJECT

public:
    // What the controller reads from its surroundings.
    struct Environment
    {
        QString appName;
        std::optional<QString> bundleIdentifier;
        QString releaseBundleIdentifier;
        // Where the floating-thumbnail wish is kept.
        UserDefaults appDefaults;
        // The folder the watcher uses for the current settings.
        std::function<QString()> resolveFolder;
        // Whether the desktop shows dark windows now.
        std::function<bool()> prefersDark;
        // False keeps the item in its own window even where a system tray exists.
        bool allowSystemTray = true;
        // Whether the desktop asks for increased contrast now.
        std::function<bool()> increaseContrast;
    };

    static constexpr int hoverOpenDelayMilliseconds = 180;
    static constexpr int refreshIntervalMilliseconds = 3000;

    StatusBarController(AppSettings& settings, Environment environment, QObject* parent = nullptr);
    ~StatusBarController() override;

    // Puts the status item up (reporting its visibility) and keeps it there.
    void start();

    // True for every build whose bundle identifier is set and differs from the release one.
    static bool shouldShowLocalBadge(const std::optional<QString>& bundleIdentifier,
                                     const QString& releaseBundleIdentifier);

    void togglePopover();
    void mouseEntered();
    void mouseExited();

    StatusItem* statusItem() const { return m_statusItem; }
    Popover* actionPopover() const { return m_actionPopover; }
    Popover* settingsPopover() const { return m_settingsPopover; }
    // The popovers' windows and content, made at their first use: most runs never open them, and
    // their widgets bring the style, fonts and text shaping into memory before the item shows.
    StatusMenuPopoverView* actionView();
    SettingsPopoverView* settingsView();
    bool isHoverOpenArmed() const { return m_hoverOpenWorkItem.isActive(); }
    // The desktop's look changed: the popovers that exist take it on at once.
    void applyAppearance();

signals:
    void screenshotRequested();
    void islandToolRequested();
    // No file: the editor picks the newest screenshot or asks for an image.
    void editorRequested(const std::optional<QString>& fileURL);
    void refreshLocationRequested();
    void updateCheckRequested();
    void onboardingRequested();
    // Each time the item is configured, changed or not.
    void statusItemVisibilityChanged(bool visible);
    void quitRequested();

private:
    void setupStatusItem(int retryCount);
    void configureStatusItemButton();
    // The item's tooltip names the app, except while one of its popovers is open under it.
    void updateStatusItemToolTip();
    void startStatusItemRefreshTimer();
    void installDragHoverMonitor();
    void setupActionPopover();
    void setupSettingsPopover();
    void showActionPopover();
    void showSettingsPopover();
    void closeBothPopovers();
    bool isAnyPopoverShown() const;
    bool prefersDark() const;
    bool increaseContrast() const;

    AppSettings& m_settings;
    Environment m_environment;
    StatusItem* m_statusItem = nullptr;
    Popover* m_actionPopover = nullptr;
    Popover* m_settingsPopover = nullptr;
    // Owned by their popovers.
    StatusMenuPopoverView* m_actionView = nullptr;
    SettingsPopoverView* m_settingsView = nullptr;
    bool m_hoverTrackingInstalled = false;
    bool m_dragMonitorInstalled = false;
    QTimer m_hoverOpenWorkItem;
    QTimer m_statusItemRefreshTimer;
    std::optional<BrandCaptureIconFactory::StatusImage> m_statusImage;
    // Where the item was when a popover last opened from it.
    StatusItem::Presentation m_popoverAnchorPresentation = StatusItem::Presentation::none;
};
