/*
 * Keeps the tray item and its two popovers, the action menu and the settings, in step with the
 * desktop session. start makes a first setup, which retries while the item has no button, and
 * starts a refresh timer. On each tick the timer reconfigures the button, or restarts setup when
 * the button is gone. A click toggles the popovers, while a delayed hover or an outside drag opens
 * the action popover. The views are built on first show, and their requests leave as this
 * controller's signals. Each show applies the current appearance and records the item's
 * presentation, so a later move of the item closes them.
 */
#include "App/StatusBarController.h"

#include "Models/AppSettings.h"
#include "Models/SettingsTable.h"
#include "OrriloPlatform/Windows/Popover.h"
#include "OrriloPlatform/Windows/StatusItem.h"
#include "UI/Common/AccessibleControl.h"
#include "UI/Common/BrandCaptureIconFactory.h"
#include "UI/StatusBar/SettingsPopoverView.h"
#include "UI/StatusBar/StatusBarPalette.h"
#include "UI/StatusBar/StatusMenuPopoverView.h"

#include <QFont>
#include <QPointer>
#include <QToolTip>

StatusBarController::StatusBarController(AppSettings& settings, Environment environment, QObject* parent)
    : QObject(parent), m_settings(settings), m_environment(std::move(environment))
{
    m_statusItem = new StatusItem(m_environment.allowSystemTray, QDBusConnection::sessionBus(), this);
    m_actionPopover = new Popover(this);
    m_settingsPopover = new Popover(this);
    // This is the one-shot delay between the pointer entering the item and the action popover
    // opening; leaving the item or clicking it stops the delay.
    m_hoverOpenWorkItem.setSingleShot(true);
    m_hoverOpenWorkItem.setInterval(hoverOpenDelayMilliseconds);
    connect(&m_hoverOpenWorkItem, &QTimer::timeout, this, [this] {
        // Both conditions are checked again on timeout, since the button may be gone or a click
        // may have opened the popover meanwhile.
        if (m_statusItem->hasButton() && !m_actionPopover->isShown())
            showActionPopover();
    });
    connect(m_statusItem, &StatusItem::clicked, this, &StatusBarController::togglePopover);
    // Wherever the item has moved, its button is configured there and its visibility reported.
    connect(
        m_statusItem, &StatusItem::presentationChanged, this,
        [this] {
            // A popover hangs from the item where it was: once the item has moved to another
            // tray, it hangs from nothing.
            if (isAnyPopoverShown() && m_statusItem->presentation() != m_popoverAnchorPresentation)
                closeBothPopovers();
            if (m_statusItem->hasButton())
                configureStatusItemButton();
        },
        Qt::QueuedConnection);
    // Both popovers refresh the tooltip when they show and when they close, so it stays empty
    // while either one is open.
    for (Popover* popover : {m_actionPopover, m_settingsPopover}) {
        connect(popover, &Popover::didShow, this, &StatusBarController::updateStatusItemToolTip);
        connect(popover, &Popover::didClose, this, &StatusBarController::updateStatusItemToolTip);
    }
}

void StatusBarController::start()
{
    setupStatusItem(0);
    startStatusItemRefreshTimer();
}

StatusBarController::~StatusBarController() { m_statusItemRefreshTimer.stop(); }

// The badge shows only for a non-blank identifier that still differs from the release one after
// trimming. An absent or all-space identifier gives false, a.b.dev against a.b gives true, and "
// a.b " against a.b gives false.
bool StatusBarController::shouldShowLocalBadge(const std::optional<QString>& bundleIdentifier,
                                               const QString& releaseBundleIdentifier)
{
    if (!bundleIdentifier)
        return false;
    const QString trimmed = bundleIdentifier->trimmed();
    if (trimmed.isEmpty())
        return false;
    return trimmed != releaseBundleIdentifier;
}

// An environment callback that is not set counts as false.
bool StatusBarController::prefersDark() const { return m_environment.prefersDark && m_environment.prefersDark(); }

bool StatusBarController::increaseContrast() const
{
    return m_environment.increaseContrast && m_environment.increaseContrast();
}

void StatusBarController::applyAppearance()
{
    // The item's icon as well: a tray of StatusNotifierItems reports no background of its own.
    m_statusItem->setDarkAppearance(prefersDark());
    // The palette reaches only popover windows that exist and views already built.
    const QPalette look = StatusBarPalette::forAppearance(prefersDark(), increaseContrast()).widgetPalette();
    for (Popover* popover : {m_actionPopover, m_settingsPopover})
        if (QWidget* window = popover->window())
            window->setPalette(look);
    if (m_actionView)
        m_actionView->setDarkAppearance(prefersDark(), increaseContrast());
    if (m_settingsView)
        m_settingsView->setDarkAppearance(prefersDark(), increaseContrast());
}

void StatusBarController::setupStatusItem(int retryCount)
{
    if (!m_statusItem->hasButton()) {
        // Setup retries up to six times, 200 ms apart: attempt 0 fails and schedules 1, and so on
        // until attempt 6 fails and schedules nothing, about 1.2 s in all. After that, only the
        // refresh timer calls setup again, with a fresh budget.
        if (retryCount < 6) {
            QPointer<StatusBarController> self(this);
            QTimer::singleShot(200, this, [self, retryCount] {
                if (self)
                    self->setupStatusItem(retryCount + 1);
            });
        }
        return;
    }
    configureStatusItemButton();
    // The hover slots are connected once, so repeated setups from retries or the refresh timer do
    // not double them.
    if (!m_hoverTrackingInstalled) {
        m_hoverTrackingInstalled = true;
        connect(m_statusItem, &StatusItem::pointerEntered, this, &StatusBarController::mouseEntered);
        connect(m_statusItem, &StatusItem::pointerExited, this, &StatusBarController::mouseExited);
    }
    installDragHoverMonitor();
}

void StatusBarController::configureStatusItemButton()
{
    const bool badge = shouldShowLocalBadge(m_environment.bundleIdentifier, m_environment.releaseBundleIdentifier);
    // The image depends on the badge alone, which stays for the process's lifetime: drawn once, it
    // is handed over again on every refresh, and the item redraws nothing for an unchanged image.
    if (!m_statusImage)
        m_statusImage = BrandCaptureIconFactory::menuBarStatusImage(13, badge);
    const BrandCaptureIconFactory::StatusImage& image = *m_statusImage;
    m_statusItem->show();
    // Where the item is a window of Orrilo's own, a screen reader presses it as a click does.
    if (QWidget* button = m_statusItem->itemWindow()) {
        AccessibleControl* accessible = AccessibleControl::attach(button, QAccessible::Button);
        accessible->setName(m_environment.appName);
        accessible->setPress([this] { togglePopover(); });
    }
    m_statusItem->setDarkAppearance(prefersDark());
    // The item is wider when it carries the badge: 22 against 17.
    m_statusItem->setLength(badge ? 22 : 17);
    updateStatusItemToolTip();
    const QSizeF size = image.image.deviceIndependentSize();
    // An image of zero size falls back to a bold 14-pixel text title: the command glyph, with an L
    // appended when the badge applies.
    if (size.width() > 0 && size.height() > 0) {
        m_statusItem->setImage(image.image, image.isTemplate);
    } else {
        QFont font;
        font.setPixelSize(14);
        font.setBold(true);
        const QString glyph = BrandCaptureIconFactory::commandGlyph();
        m_statusItem->setTitle(badge ? glyph + QLatin1Char('L') : glyph, font);
    }
    // Visibility is reported after every configure, so each refresh tick repeats it.
    emit statusItemVisibilityChanged(m_statusItem->isVisible());
}

void StatusBarController::updateStatusItemToolTip()
{
    const bool popoverOpen = isAnyPopoverShown();
    // While a popover is open, the tooltip is emptied and any tooltip already on screen is hidden.
    m_statusItem->setToolTip(popoverOpen ? QString() : m_environment.appName);
    if (popoverOpen)
        QToolTip::hideText();
}

void StatusBarController::startStatusItemRefreshTimer()
{
    m_statusItemRefreshTimer.stop();
    m_statusItemRefreshTimer.setInterval(refreshIntervalMilliseconds);
    // Disconnecting the earlier handler before connecting again keeps a second call from running
    // the refresh twice per tick.
    m_statusItemRefreshTimer.disconnect(this);
    connect(&m_statusItemRefreshTimer, &QTimer::timeout, this, [this] {
        QPointer<StatusBarController> self(this);
        // The work runs as a separate queued event, and the weak pointer drops it if the
        // controller is gone by then.
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (!self)
                    return;
                // A lost button restarts setup with a fresh retry budget.
                if (self->m_statusItem->hasButton())
                    self->configureStatusItemButton();
                else
                    self->setupStatusItem(0);
            },
            Qt::QueuedConnection);
    });
    m_statusItemRefreshTimer.start();
}

void StatusBarController::installDragHoverMonitor()
{
    if (m_dragMonitorInstalled)
        return;
    m_dragMonitorInstalled = true;
    // A drag from another application that comes over the item opens the action popover at once,
    // so the file can be dropped on the editor card.
    connect(m_statusItem, &StatusItem::dragEntered, this, [this] {
        // A drag is ignored while a popover is open or the item has no button; the queued show
        // checks the action popover again when it runs.
        if (isAnyPopoverShown() || !m_statusItem->hasButton())
            return;
        QPointer<StatusBarController> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self && !self->m_actionPopover->isShown())
                    self->showActionPopover();
            },
            Qt::QueuedConnection);
    });
}

bool StatusBarController::isAnyPopoverShown() const
{
    return m_actionPopover->isShown() || m_settingsPopover->isShown();
}

void StatusBarController::mouseEntered()
{
    if (isAnyPopoverShown() || !m_statusItem->hasButton())
        return;
    m_hoverOpenWorkItem.start();
}

void StatusBarController::mouseExited() { m_hoverOpenWorkItem.stop(); }

void StatusBarController::togglePopover()
{
    // A click cancels any pending hover open first.
    m_hoverOpenWorkItem.stop();
    if (!m_statusItem->hasButton())
        return;
    // A click closes whichever popover is open, checking the action one first, and opens the
    // action popover only when neither is open.
    if (m_actionPopover->isShown()) {
        m_actionPopover->performClose();
        return;
    }
    if (m_settingsPopover->isShown()) {
        m_settingsPopover->performClose();
        return;
    }
    showActionPopover();
}

void StatusBarController::showActionPopover()
{
    // The view is built, if needed, before the appearance is applied, so a new view gets the
    // current palette. The presentation is recorded for the move check.
    actionView();
    applyAppearance();
    m_popoverAnchorPresentation = m_statusItem->presentation();
    m_actionPopover->show(m_statusItem->buttonScreenRect(), Popover::Edge::minY, m_statusItem->itemWindow());
}

void StatusBarController::showSettingsPopover()
{
    settingsView();
    applyAppearance();
    m_popoverAnchorPresentation = m_statusItem->presentation();
    m_settingsPopover->show(m_statusItem->buttonScreenRect(), Popover::Edge::minY, m_statusItem->itemWindow());
}

void StatusBarController::closeBothPopovers()
{
    // Both popovers are asked to close whether or not they are shown.
    m_actionPopover->performClose();
    m_settingsPopover->performClose();
}

void StatusBarController::setupActionPopover()
{
    m_actionPopover->setAnimates(true);
    m_actionPopover->setTransient(true);
    // This 270-point height matches the view's fixed height set in actionView.
    m_actionPopover->setContentSize(QSize(StatusMenuPopoverView::width, 270));
    m_actionPopover->setTitle(m_environment.appName);
}

StatusMenuPopoverView* StatusBarController::actionView()
{
    if (m_actionView)
        return m_actionView;
    m_actionView = new StatusMenuPopoverView(m_environment.appName);
    // Each request closes both popovers before it leaves.
    connect(m_actionView, &StatusMenuPopoverView::screenshotRequested, this, [this] {
        closeBothPopovers();
        emit screenshotRequested();
    });
    connect(m_actionView, &StatusMenuPopoverView::islandToolRequested, this, [this] {
        closeBothPopovers();
        emit islandToolRequested();
    });
    connect(m_actionView, &StatusMenuPopoverView::editorRequested, this, [this] {
        closeBothPopovers();
        emit editorRequested(std::nullopt);
    });
    connect(m_actionView, &StatusMenuPopoverView::editorWithDropRequested, this, [this](const QString& fileURL) {
        closeBothPopovers();
        emit editorRequested(fileURL);
    });
    // The settings popover replaces the action popover instead of stacking on it, and nothing
    // happens without a button.
    connect(m_actionView, &StatusMenuPopoverView::settingsRequested, this, [this] {
        if (!m_statusItem->hasButton())
            return;
        m_actionPopover->performClose();
        showSettingsPopover();
    });
    m_actionView->setFixedHeight(270);
    setupActionPopover();
    m_actionPopover->setContentWidget(m_actionView);
    return m_actionView;
}

void StatusBarController::setupSettingsPopover()
{
    m_settingsPopover->setAnimates(true);
    m_settingsPopover->setTransient(true);
    m_settingsPopover->setContentSize(QSize(SettingsPopoverView::width, SettingsPopoverView::height));
    m_settingsPopover->setTitle(m_environment.appName + QStringLiteral(" Settings"));
}

SettingsPopoverView* StatusBarController::settingsView()
{
    if (m_settingsView)
        return m_settingsView;
    // The disable request is read once, when the view is first built, and handed to it as it stood
    // then.
    const bool requested = SettingsTable::disableFloatingThumbnailRequested.isSet(m_environment.appDefaults);
    m_settingsView = new SettingsPopoverView(m_environment.appName, m_settings, m_environment.resolveFolder,
                                             m_environment.appDefaults, requested);
    connect(m_settingsView, &SettingsPopoverView::refreshLocationRequested, this,
            &StatusBarController::refreshLocationRequested);
    connect(m_settingsView, &SettingsPopoverView::updateCheckRequested, this,
            &StatusBarController::updateCheckRequested);
    connect(m_settingsView, &SettingsPopoverView::onboardingRequested, this, &StatusBarController::onboardingRequested);
    connect(m_settingsView, &SettingsPopoverView::quitRequested, this, &StatusBarController::quitRequested);
    // The chooser's dialog took the keyboard from the popover, which closed: it opens again.
    connect(m_settingsView, &SettingsPopoverView::folderChoiceEnded, this, [this] {
        // The popover reopens only while the item still has a button to hang from.
        if (m_statusItem->hasButton())
            showSettingsPopover();
    });
    setupSettingsPopover();
    m_settingsPopover->setContentWidget(m_settingsView);
    return m_settingsView;
}
