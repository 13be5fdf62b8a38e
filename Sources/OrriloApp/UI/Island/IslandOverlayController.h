#pragma once

#include "Models/IslandDurationMode.h"
#include "Models/IslandSize.h"
#include "Models/ScreenshotItem.h"
#include "OrriloPlatform/Windows/KeyboardHolder.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QTimer>
#include <functional>
#include <optional>

class Appearance;
class AppSettings;
class IslandOverlayPresentationState;
class IslandPanel;
class QKeyEvent;
class QParallelAnimationGroup;
class QScreen;
class QWidget;
class QuickLookPreviewController;
class ScreenshotEditorManager;
class ScreenshotStore;

// Owns the island's panel and everything that moves it: shows and hides it, places it on a
// screen, lets the user drag it, re-frames it when the island size changes, hides it by itself
// after a while, answers its keys and keeps its presentation state current. User intents that
// the island's views report go to the library, the editor, Quick Look or back to the shell.
// GUI thread only.
class IslandOverlayController : public QObject
{
    Q_OBJECT

public:
    // Seconds on a monotonic clock.
    using Clock = std::function<double()>;

    static constexpr double hideDuration = 0.12;

    // Builds the panel and leaves it hidden. Items open in `editorManager` and preview in
    // `quickLookPreviewController`; `appearance` decides the palette; `resolveFolder` finds the
    // screenshot folder whose access the island reports. A request for that access leaves as
    // `folderAccessRequested`. While `keyboardKeptElsewhere` answers true (a window of the
    // application that must keep the keyboard holds it), a show leaves the keyboard where it is.
    IslandOverlayController(AppSettings& settings, ScreenshotStore& store, ScreenshotEditorManager& editorManager,
                            QuickLookPreviewController& quickLookPreviewController, Appearance& appearance,
                            std::function<QString()> resolveFolder, QObject* parent = nullptr, Clock clock = {},
                            std::function<bool()> keyboardKeptElsewhere = {});
    ~IslandOverlayController() override;

    // Shows the island on the screen of that display, else on the screen under the pointer.
    void show(std::optional<quint32> preferredDisplayID);
    // Does what the first show would do for the first time, without showing: the panel's native
    // window in the place a show under the pointer gives it, its backing store and outline, the
    // palette, the folder's state, and a first paint of its content.
    void prepareFirstShow();
    void hide(bool animated, double duration, bool shouldSlide);

    IslandPanel& panel() const { return *m_panel; }
    IslandOverlayPresentationState& presentationState() const { return *m_presentationState; }
    std::optional<quint32> lastPresentedDisplayID() const { return m_lastPresentedDisplayID; }

    void refreshFolderAccessState();
    QRect desiredFrame(const QScreen* screen) const;
    QScreen* resolveTargetScreen(std::optional<quint32> preferredDisplayID) const;
    QScreen* targetScreenForPanelUpdates() const;
    // Moves the panel by the drag's translation (y grows downwards); on release keeps its origin.
    void dragPanel(QSizeF translation, bool ended);
    void hideFromCloseButton();
    void prepareForItemDragInteraction();
    void openEditor(const ScreenshotItem& item);

    // Auto-hide.
    bool shouldRemainVisible() const;
    void scheduleHideIfNeeded();
    void startDismissProgress(double duration);
    void stopDismissProgress();
    void syncHoverStateWithCurrentPointer();
    bool isHovered() const { return m_isHovered; }
    bool isWindowDragging() const { return m_isWindowDragging; }
    bool isRenaming() const { return m_isRenaming; }
    bool isPreviewing() const { return m_isPreviewing; }
    bool hasPendingHide() const { return m_hideWorkItem.isActive(); }
    bool isCountdownRunning() const { return m_dismissProgressTimer.isActive(); }

    // Keys; true when the island acted on the key.
    bool handleKeyEvent(QKeyEvent* event);
    bool handleRenameShortcut();
    bool handleQuickLookShortcut();
    bool handleUndoShortcut();
    bool handleEditShortcut();
    bool handleArrowShortcut(int step, bool extendSelection);

    // Follows the desktop's light or dark appearance and contrast.
    void applyAppearanceStyle(bool animated);

signals:
    // The user asked for access to the screenshot folder; the island reads it again right after.
    void folderAccessRequested();

protected:
    // The application's key monitor.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupPanel();
    void bindSettings();
    void showIsland(std::optional<quint32> preferredDisplayID, bool islandEnabled);
    // The show's second look at the pointer, once the island has slid in.
    void recheckHoverAfterShow();
    void reframe(IslandSize size);
    QRect desiredFrame(const QScreen* screen, IslandSize size) const;
    // The screen's work area, or the whole screen where the work area cannot hold a frame of that size.
    QRectF placementArea(const QScreen* screen, QSizeF frameSize) const;
    QScreen* panelScreen() const;
    bool isPanelWhollyOnAScreen() const;
    void stopPanelAnimation();
    // Asks KeyboardHolder who holds the keyboard after `situation`, and gives the island the
    // keyboard where the answer names it.
    void decideKeyboard(KeyboardHolder::Situation situation, bool closedWindowHeldKeyboard = false,
                        bool anotherWindowAskedMeanwhile = false);
    void makePanelKey(bool keep = false);
    // A window of the application is hidden (closed); where it held the keyboard, the keyboard's
    // holder is decided again.
    void keyWindowHidden(QWidget* window);
    void previewShownChanged(bool shown);
    bool shouldRemainVisible(IslandDurationMode mode) const;
    void scheduleHideIfNeeded(IslandDurationMode mode, double durationSeconds);
    bool handleSelectionAction(const std::function<void()>& action);
    QStringList libraryFileURLs() const;

    AppSettings& m_settings;
    ScreenshotStore& m_store;
    ScreenshotEditorManager& m_editorManager;
    QuickLookPreviewController& m_quickLookPreviewController;
    Appearance& m_appearance;
    std::function<QString()> m_resolveFolder;
    Clock m_clock;
    std::function<bool()> m_keyboardKeptElsewhere;
    IslandPanel* m_panel = nullptr;
    // The pending auto-hide.
    QTimer m_hideWorkItem;
    bool m_isHovered = false;
    bool m_isWindowDragging = false;
    bool m_isItemDragging = false;
    bool m_isRenaming = false;
    bool m_isPreviewing = false;
    // The window of the application that Qt activated last.
    QPointer<QWidget> m_lastActivatedWindow;
    std::optional<QPoint> m_dragStartOrigin;
    QTimer m_dismissProgressTimer;
    double m_dismissProgressStart = 0;
    double m_dismissProgressDuration = 0;
    bool m_isKeyMonitorInstalled = false;
    // The key press the monitor last decided on, so the panel's own road does not decide it again.
    const QEvent* m_lastMonitoredKeyEvent = nullptr;
    quint64 m_lastMonitoredKeyTimestamp = 0;
    std::optional<quint32> m_lastPresentedDisplayID;
    IslandOverlayPresentationState* m_presentationState = nullptr;
    QPointer<QParallelAnimationGroup> m_panelAnimation;
};
