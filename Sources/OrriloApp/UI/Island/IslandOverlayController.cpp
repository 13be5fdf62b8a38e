#include "UI/Island/IslandOverlayController.h"

#include "Models/AppSettings.h"
#include "OrriloPlatform/Desktop/Appearance.h"
#include "OrriloPlatform/Desktop/Screens.h"
#include "OrriloPlatform/Desktop/WorkArea.h"
#include "OrriloPlatform/Files/FolderListing.h"
#include "OrriloPlatform/Windows/WindowActivation.h"
#include "Services/QuickLookPreviewController.h"
#include "Services/ScreenshotStore.h"
#include "UI/Common/AnimationCurve.h"
#include "UI/Editor/ScreenshotEditorManager.h"
#include "UI/Island/IslandLayoutMetrics.h"
#include "UI/Island/IslandOverlayPresentationState.h"
#include "UI/Island/IslandOverlayRootView.h"
#include "UI/Island/IslandPanel.h"
#include "UI/Island/IslandPlacement.h"
#include "UI/Island/IslandVisibilityRules.h"
#include "Utilities/ScreenUtilities.h"

#include <QApplication>
#include <QEasingCurve>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <chrono>

namespace {

constexpr double showDuration = 0.12;
constexpr double showDrop = 6;
constexpr double hideSlide = 8;
constexpr int hoverRecheckMilliseconds = 140;

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The island's entrance: fast out, long settle.
QEasingCurve entranceCurve() { return AnimationCurve::cubicBezier(0.22, 1, 0.36, 1); }

} // namespace

IslandOverlayController::IslandOverlayController(AppSettings& settings, ScreenshotStore& store,
                                                 ScreenshotEditorManager& editorManager,
                                                 QuickLookPreviewController& quickLookPreviewController,
                                                 Appearance& appearance, std::function<QString()> resolveFolder,
                                                 QObject* parent, Clock clock,
                                                 std::function<bool()> keyboardKeptElsewhere)
    : QObject(parent), m_settings(settings), m_store(store), m_editorManager(editorManager),
      m_quickLookPreviewController(quickLookPreviewController), m_appearance(appearance),
      m_resolveFolder(std::move(resolveFolder)), m_clock(clock ? std::move(clock) : steadySeconds),
      m_keyboardKeptElsewhere(std::move(keyboardKeptElsewhere))
{
    m_presentationState = new IslandOverlayPresentationState(this);
    m_hideWorkItem.setSingleShot(true);
    connect(&m_hideWorkItem, &QTimer::timeout, this, [this] {
        if (!shouldRemainVisible())
            hide(true, hideDuration, true);
    });
    m_dismissProgressTimer.setTimerType(Qt::PreciseTimer);
    m_dismissProgressTimer.setInterval(int(IslandVisibilityRules::countdownTickSeconds * 1000));
    connect(&m_dismissProgressTimer, &QTimer::timeout, this, [this] {
        const double elapsed = m_clock() - m_dismissProgressStart;
        m_presentationState->setDismissProgress(
            IslandVisibilityRules::remainingFraction(elapsed, m_dismissProgressDuration));
        if (m_dismissProgressDuration <= elapsed)
            m_dismissProgressTimer.stop();
    });
    setupPanel();
    bindSettings();
}

IslandOverlayController::~IslandOverlayController()
{
    if (m_isKeyMonitorInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    delete m_panel;
}

void IslandOverlayController::setupPanel()
{
    m_panel = new IslandPanel();
    const int side = int(panelSide(m_settings.islandSize()));
    m_panel->resize(side, side);
    m_panel->setWindowTitle(QStringLiteral("Island"));
    // The panel dies with the controller.
    m_panel->onKeyDown = [this](QKeyEvent* event) {
        // Already decided by the key monitor on its way in.
        if (static_cast<const QEvent*>(event) == m_lastMonitoredKeyEvent
            && event->timestamp() == m_lastMonitoredKeyTimestamp)
            return false;
        return handleKeyEvent(event);
    };

    auto* content = new IslandOverlayRootView(m_store, m_settings, *m_presentationState, m_panel);
    connect(content, &IslandOverlayRootView::hoverChanged, this, [this](bool hovering) {
        if (hovering) {
            m_isHovered = true;
            // A pointer that stayed still while the window in front closed (the popover clicked), a
            // window manager's pointer grab ended or the island appeared under it is not one the
            // user moved here: a window that closed with the keyboard decides, as it goes
            // (keyWindowHidden).
            decideKeyboard(m_panel->pointerEnteredByMoving() ? KeyboardHolder::Situation::pointerMovedOntoIsland
                                                             : KeyboardHolder::Situation::pointerStillOnIsland);
        } else {
            // A window manager's pointer grab is reported as leaving, the pointer still on the island.
            m_isHovered = m_panel->isUnderPointer();
        }
        scheduleHideIfNeeded();
    });
    connect(content, &IslandOverlayRootView::closeRequested, this, &IslandOverlayController::hideFromCloseButton);
    connect(content, &IslandOverlayRootView::quickLookRequested, this, [this](const ScreenshotItem& item) {
        m_quickLookPreviewController.preview(item.fileURL, libraryFileURLs());
    });
    connect(content, &IslandOverlayRootView::editorRequested, this, &IslandOverlayController::openEditor);
    connect(content, &IslandOverlayRootView::windowDragged, this, &IslandOverlayController::dragPanel);
    connect(content, &IslandOverlayRootView::itemDragStateChanged, this, [this](bool dragging) {
        m_isItemDragging = dragging;
        if (dragging) {
            prepareForItemDragInteraction();
            m_hideWorkItem.stop();
            stopDismissProgress();
        } else {
            scheduleHideIfNeeded();
        }
    });
    // A hide in the middle of a rename would hand the rest of the name, typed from the keyboard, to
    // the window behind: the island stays while the field is open and then waits its full delay.
    connect(content, &IslandOverlayRootView::renamingChanged, this, [this](bool renaming) {
        m_isRenaming = renaming;
        scheduleHideIfNeeded();
    });
    connect(content, &IslandOverlayRootView::folderAccessRequested, this, [this] {
        emit folderAccessRequested();
        refreshFolderAccessState();
    });
    m_panel->setContentView(content);
    // A compositor that starts or stops while the island shows: glass or opaque at once.
    connect(m_panel, &FloatingPanel::compositingChanged, content, &IslandOverlayRootView::setTranslucent);

    QCoreApplication::instance()->installEventFilter(this);
    m_isKeyMonitorInstalled = true;

    hide(false, hideDuration, true);
}

void IslandOverlayController::bindSettings()
{
    // Each reacts to changes only, and to the value it is handed: the settings announce a new value
    // before they hold it.
    connect(&m_settings, &AppSettings::islandEnabledChanged, this, [this](bool enabled) {
        if (enabled)
            showIsland(ScreenUtilities::displayID(ScreenUtilities::activeScreen()), true);
        else
            hide(true, hideDuration, true);
    });
    connect(&m_settings, &AppSettings::islandSizeChanged, this, [this](IslandSize size) { reframe(size); });
    connect(&m_settings, &AppSettings::islandDurationModeChanged, this,
            [this](IslandDurationMode mode) { scheduleHideIfNeeded(mode, m_settings.islandDurationSeconds()); });
    connect(&m_settings, &AppSettings::islandDurationSecondsChanged, this,
            [this](double seconds) { scheduleHideIfNeeded(m_settings.islandDurationMode(), seconds); });
    connect(&m_appearance, &Appearance::effectiveAppearanceChanged, this, [this] { applyAppearanceStyle(true); });
    connect(&m_appearance, &Appearance::accessibilityDisplayOptionsChanged, this,
            [this] { applyAppearanceStyle(true); });
    // A panel that appears or goes at a screen's edge changes its work area: the island moves to the
    // corner of the new one.
    auto followWorkArea = [this](QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { reframe(m_settings.islandSize()); });
    };
    for (QScreen* screen : Screens::all())
        followWorkArea(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, followWorkArea);
    // X11 window managers leave a window where it was when its monitor is switched off: the island
    // moves to a screen that exists, in a later turn, once Qt has moved its windows off the old one.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen* removed) {
        const bool wasOnRemovedScreen = m_lastPresentedDisplayID == Screens::displayID(removed);
        QTimer::singleShot(0, this, [this, wasOnRemovedScreen] {
            if (wasOnRemovedScreen || !isPanelWhollyOnAScreen())
                reframe(m_settings.islandSize());
        });
    });
    applyAppearanceStyle(false);
}

void IslandOverlayController::prepareFirstShow()
{
    if (m_panel->isVisible())
        return;
    refreshFolderAccessState();
    m_panel->setCornerRadius(IslandLayoutMetrics::forSize(m_settings.islandSize()).cornerRadius);
    applyAppearanceStyle(false);
    m_panel->winId();
    // Where a show on the screen under the pointer puts it: the window manager's frame and the work
    // area are read once, and the hidden window is placed and sized as its first show needs.
    if (QScreen* screen = resolveTargetScreen(std::nullopt))
        m_panel->setFrame(desiredFrame(screen));
    m_panel->prepareFirstPaint();
    QImage canvas(m_panel->size() * m_panel->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(m_panel->devicePixelRatioF());
    canvas.fill(Qt::transparent);
    m_panel->render(&canvas);
}

void IslandOverlayController::show(std::optional<quint32> preferredDisplayID)
{
    showIsland(preferredDisplayID, m_settings.islandEnabled());
}

void IslandOverlayController::showIsland(std::optional<quint32> preferredDisplayID, bool islandEnabled)
{
    if (!islandEnabled)
        return;
    refreshFolderAccessState();
    QScreen* screen = resolveTargetScreen(preferredDisplayID);
    if (!screen)
        return;
    m_lastPresentedDisplayID = ScreenUtilities::displayID(screen);
    const QRect frame = desiredFrame(screen);
    // A show during the slide-out keeps the island: the slide-out must not order it out afterwards.
    stopPanelAnimation();
    const bool wasVisible = m_panel->isVisible();
    m_panel->setCornerRadius(IslandLayoutMetrics::forSize(m_settings.islandSize()).cornerRadius);

    if (wasVisible) {
        m_panel->setWindowOpacity(1.0);
        m_panel->setFrame(frame);
    } else if (FloatingPanel::isCompositing()) {
        m_panel->setFrame(frame.translated(0, int(showDrop)));
        m_panel->setWindowOpacity(0.0);
        m_panel->orderFrontRegardless();
        auto* group = new QParallelAnimationGroup(this);
        auto* fade = new QPropertyAnimation(m_panel, "windowOpacity", group);
        fade->setDuration(int(showDuration * 1000));
        fade->setEndValue(1.0);
        fade->setEasingCurve(entranceCurve());
        auto* slide = new QPropertyAnimation(m_panel, "pos", group);
        slide->setDuration(int(showDuration * 1000));
        slide->setEndValue(frame.topLeft());
        slide->setEasingCurve(entranceCurve());
        m_panelAnimation = group;
        group->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        // Without a compositor opacity does not show: the island appears at once.
        m_panel->setWindowOpacity(1.0);
        m_panel->setFrame(frame);
        m_panel->orderFrontRegardless();
    }

    m_panel->orderFrontRegardless();
    // The pointer resting on the island below still hands it the keyboard.
    decideKeyboard(KeyboardHolder::Situation::newScreenshotShown);
    applyAppearanceStyle(false);
    syncHoverStateWithCurrentPointer();
    if (!wasVisible) {
        // The pointer may rest on the island once it has slid in.
        QTimer::singleShot(hoverRecheckMilliseconds, this, &IslandOverlayController::recheckHoverAfterShow);
    }
    scheduleHideIfNeeded();
}

void IslandOverlayController::hide(bool animated, double duration, bool shouldSlide)
{
    m_hideWorkItem.stop();
    stopDismissProgress();
    stopPanelAnimation();
    if (animated && m_panel->isVisible() && FloatingPanel::isCompositing()) {
        const QPoint target = m_panel->pos() + QPoint(0, shouldSlide ? int(hideSlide) : 0);
        auto* group = new QParallelAnimationGroup(this);
        auto* fade = new QPropertyAnimation(m_panel, "windowOpacity", group);
        fade->setDuration(int(duration * 1000));
        fade->setEndValue(0.0);
        fade->setEasingCurve(AnimationCurve::easeIn());
        auto* slide = new QPropertyAnimation(m_panel, "pos", group);
        slide->setDuration(int(duration * 1000));
        slide->setEndValue(target);
        slide->setEasingCurve(AnimationCurve::easeIn());
        IslandPanel* panel = m_panel;
        connect(group, &QAbstractAnimation::finished, panel, [panel] {
            panel->orderOut();
            panel->setWindowOpacity(1.0);
        });
        m_panelAnimation = group;
        group->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    m_panel->orderOut();
    m_panel->setWindowOpacity(1.0);
}

void IslandOverlayController::stopPanelAnimation()
{
    if (!m_panelAnimation)
        return;
    // Stopping is not finishing: a slide-out that is stopped does not order the panel out.
    m_panelAnimation->disconnect();
    m_panelAnimation->stop();
    m_panelAnimation = nullptr;
}

void IslandOverlayController::decideKeyboard(KeyboardHolder::Situation situation, bool closedWindowHeldKeyboard,
                                             bool anotherWindowAskedMeanwhile)
{
    KeyboardHolder::Circumstances circumstances;
    circumstances.islandShown = m_panel->isVisible();
    circumstances.pointerRestsOnIsland = circumstances.islandShown && m_panel->isUnderPointer();
    circumstances.keptElsewhere = m_keyboardKeptElsewhere && m_keyboardKeptElsewhere();
    circumstances.closedWindowHeldKeyboard = closedWindowHeldKeyboard;
    circumstances.anotherWindowAskedMeanwhile = anotherWindowAskedMeanwhile;
    const KeyboardHolder::Decision decision = KeyboardHolder::decide(situation, circumstances);
    if (decision.holder == KeyboardHolder::Holder::island)
        makePanelKey(decision.request == KeyboardHolder::Request::nowAndKept);
}

void IslandOverlayController::makePanelKey(bool keep)
{
    // A field of the island that has the keyboard (the inline rename) keeps it.
    const QPointer<QWidget> focused = m_panel->focusWidget();
    // Dated with the server's time now (the island's every road to the keyboard is dated so): a
    // click elsewhere after it still wins.
    m_panel->makeKeyForUser(keep);
    QWidget* content = m_panel->contentView();
    if (!content)
        return;
    if (focused && content->isAncestorOf(focused) && focused->isVisible())
        focused->setFocus(Qt::ActiveWindowFocusReason);
    else
        content->setFocus(Qt::ActiveWindowFocusReason);
}

void IslandOverlayController::keyWindowHidden(QWidget* window)
{
    // Qt may have let go of the window's activation by the time it is hidden: the window the
    // application activated last is the one that held the keyboard, unless the user took it to
    // another program before (the window manager's own hand-over as the window goes is no such
    // move).
    if (window != m_lastActivatedWindow || window == m_panel || WindowActivation::keyboardWithAnotherProgram())
        return;
    m_lastActivatedWindow = nullptr;
    // In a later turn, once the window has gone from the screen: the server then names the window
    // under the pointer.
    const quint64 requestsAtHide = WindowActivation::requestCount();
    QTimer::singleShot(0, this, [this, requestsAtHide] {
        decideKeyboard(KeyboardHolder::Situation::windowClosed, true,
                       WindowActivation::requestCount() != requestsAtHide);
    });
}

void IslandOverlayController::previewShownChanged(bool shown)
{
    if (shown == m_isPreviewing)
        return;
    m_isPreviewing = shown;
    // Closed, the preview leaves the island its full delay again.
    scheduleHideIfNeeded();
}

QScreen* IslandOverlayController::resolveTargetScreen(std::optional<quint32> preferredDisplayID) const
{
    if (preferredDisplayID)
        for (QScreen* screen : Screens::all())
            if (Screens::displayID(screen) == *preferredDisplayID)
                return screen;
    return ScreenUtilities::activeScreen();
}

QRect IslandOverlayController::desiredFrame(const QScreen* screen) const
{
    return desiredFrame(screen, m_settings.islandSize());
}

QRect IslandOverlayController::desiredFrame(const QScreen* screen, IslandSize size) const
{
    const QMarginsF extents(m_panel->frameExtents());
    const double side = panelSide(size);
    const QRectF area = placementArea(screen, QSizeF(side, side).grownBy(extents));
    return IslandPlacement::desiredFrame(area, side, extents).toRect();
}

QRectF IslandOverlayController::placementArea(const QScreen* screen, QSizeF frameSize) const
{
    return IslandPlacement::placementArea(QRectF(WorkArea::available(screen)), QRectF(screen->geometry()), frameSize);
}

QScreen* IslandOverlayController::panelScreen() const
{
    // The screen holding most of the panel; none when the panel is on no screen at all.
    QScreen* best = nullptr;
    qint64 bestArea = 0;
    const QRect frame = m_panel->geometry();
    for (QScreen* screen : Screens::all()) {
        const QRect overlap = frame.intersected(screen->geometry());
        const qint64 area = qint64(overlap.width()) * overlap.height();
        if (!overlap.isEmpty() && area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

bool IslandOverlayController::isPanelWhollyOnAScreen() const
{
    const QRect frame = m_panel->geometry();
    const QList<QScreen*> screens = Screens::all();
    return std::any_of(screens.cbegin(), screens.cend(),
                       [&frame](const QScreen* screen) { return screen->geometry().contains(frame); });
}

QScreen* IslandOverlayController::targetScreenForPanelUpdates() const
{
    if (m_lastPresentedDisplayID)
        return resolveTargetScreen(m_lastPresentedDisplayID);
    if (QScreen* screen = panelScreen())
        return screen;
    if (const auto selected = m_store.selectedItem(); selected && selected->sourceDisplayID)
        return resolveTargetScreen(selected->sourceDisplayID);
    return resolveTargetScreen(ScreenUtilities::displayID(ScreenUtilities::activeScreen()));
}

void IslandOverlayController::reframe(IslandSize size)
{
    if (!m_panel->isVisible())
        return;
    QScreen* screen = targetScreenForPanelUpdates();
    if (!screen)
        return;
    m_lastPresentedDisplayID = ScreenUtilities::displayID(screen);
    stopPanelAnimation();
    m_panel->setWindowOpacity(1.0);
    m_panel->setCornerRadius(IslandLayoutMetrics::forSize(size).cornerRadius);
    m_panel->setFrame(desiredFrame(screen, size));
    applyAppearanceStyle(false);
}

void IslandOverlayController::dragPanel(QSizeF translation, bool ended)
{
    if (!m_panel->isVisible())
        return;
    if (!m_dragStartOrigin) {
        m_dragStartOrigin = m_panel->pos();
        m_isWindowDragging = true;
        m_hideWorkItem.stop();
        stopDismissProgress();
    }
    QPointF origin(m_dragStartOrigin->x() + translation.width(), m_dragStartOrigin->y() + translation.height());
    QScreen* screen = panelScreen();
    if (screen)
        origin = IslandPlacement::clampedOrigin(origin, QSizeF(m_panel->size()),
                                                placementArea(screen, QSizeF(m_panel->size())));
    m_panel->move(origin.toPoint());
    if (!ended)
        return;
    m_dragStartOrigin.reset();
    if (screen) {
        const quint32 displayID = Screens::displayID(screen);
        m_lastPresentedDisplayID = displayID;
        const QScreen* primary = QGuiApplication::primaryScreen();
        m_settings.displayPositions.insert(
            QString::number(displayID),
            IslandPlacement::storedPosition(QRectF(m_panel->geometry()), QRectF(primary->geometry())));
        m_settings.storePositions();
    }
    m_isWindowDragging = false;
    scheduleHideIfNeeded();
}

void IslandOverlayController::hideFromCloseButton()
{
    m_isHovered = false;
    m_isWindowDragging = false;
    m_isItemDragging = false;
    m_dragStartOrigin.reset();
    hide(true, hideDuration, true);
}

void IslandOverlayController::prepareForItemDragInteraction()
{
    m_panel->orderFrontRegardless();
    // The user pressed on the island to drag from it.
    makePanelKey();
}

void IslandOverlayController::refreshFolderAccessState()
{
    const QString folder = m_resolveFolder ? m_resolveFolder() : QString();
    const QFileInfo info(folder);
    const bool readable = info.exists() && info.isDir() && info.isReadable() && FolderListing::isListable(folder);
    m_presentationState->setScreenshotFolderReadable(readable);
    m_presentationState->setScreenshotFolderPath(folder);
}

void IslandOverlayController::openEditor(const ScreenshotItem& item)
{
    // The editor opens on the island's screen, where the user is looking.
    const std::optional<QRect> islandFrame =
        m_panel && m_panel->isVisible() ? std::optional<QRect>(m_panel->frameGeometry()) : std::nullopt;
    m_editorManager.open(
        item.fileURL, this,
        [this](const QString& savedURL) {
            // In a later turn: the editor is still in the middle of its save.
            QMetaObject::invokeMethod(
                this, [this, savedURL] { m_store.refreshEditedScreenshot(savedURL); }, Qt::QueuedConnection);
        },
        islandFrame);
}

QStringList IslandOverlayController::libraryFileURLs() const
{
    QStringList urls;
    for (const ScreenshotItem& item : m_store.items())
        urls.append(item.fileURL);
    return urls;
}

void IslandOverlayController::applyAppearanceStyle(bool)
{
    if (!m_panel || !m_panel->contentView())
        return;
    const IslandAppearanceStyle style =
        m_appearance.isDark() ? IslandAppearanceStyle::dark : IslandAppearanceStyle::light;
    const bool increaseContrast = m_appearance.increaseContrast();
    if (style == m_presentationState->appearanceStyle() && increaseContrast == m_presentationState->increaseContrast())
        return;
    // The views fade between palettes themselves; the state only carries the new pair.
    m_presentationState->setAppearanceStyle(style);
    m_presentationState->setIncreaseContrast(increaseContrast);
}
