/*
 * Takes in new screenshot paths and opens the island overlay and the editor from the menu. A new
 * path is first queued to the delegate's event loop. It is then processed once per cleaned
 * absolute path at a time: ingested into the store, shown on the overlay, passed to a waiting
 * onboarding capture, tracked as a first screenshot and recorded in the release-test diagnostics.
 * The overlay controller is built lazily on first use. Editor saves come back through a queued
 * call that refreshes the stored screenshot.
 */
#include "App/AppDelegate.h"

#include "FileAttributes.h"
#include "OpenPanel.h"
#include "OrriloReleaseTestDiagnostics.h"
#include "Services/AnalyticsTracker.h"
#include "Services/ScreenshotLocationResolver.h"
#include "Services/ScreenshotStore.h"
#include "UI/Editor/ScreenshotEditorManager.h"
#include "UI/Island/IslandOverlayController.h"
#include "Utilities/ImageFileTypes.h"
#include "Utilities/ScreenUtilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Makes the key absolute and then cleans it, so a relative "shots/../s.png" with current folder
// "/Users/x" and the absolute "/Users/x/s.png" give the same key; symbolic links are left as they
// are.
QString standardizedPath(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

} // namespace

// Built on first use and parented to the delegate, so Qt deletes it along with the delegate. The
// folder-access callback holds a QPointer and does nothing once the delegate is gone.
IslandOverlayController& AppDelegate::overlayController()
{
    if (!m_overlayController) {
        QPointer<AppDelegate> weakSelf(this);
        m_overlayController = new IslandOverlayController(
            settings(), store(), *m_appearance,
            [weakSelf] {
                if (weakSelf)
                    weakSelf->onRequestFolderAccess();
            },
            this);
    }
    return *m_overlayController;
}

void AppDelegate::onRequestFolderAccess()
{
    const QString folder = ScreenshotLocationResolver::resolveFolder(settings());
    // Listing the folder is what asks for access where the system guards it; the outcome is not used.
    const QFileInfo info(folder);
    if (info.exists() && info.isDir() && info.isReadable())
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // The watcher restart and the republished permission state both come after the settings
    // request, so they reflect whatever access the listing above may have triggered.
    m_onboardingPermissionService.openFilesAndFoldersSettings();
    if (m_watcher)
        m_watcher->restartWatcher(true);
    publishCurrentOnboardingPermissionState(true);
}

// Posts the work to the delegate's own thread in a later event-loop turn, so callers on other
// threads or inside other handlers never run the ingest inline. A delegate deleted before that
// turn is skipped through the QPointer.
void AppDelegate::handleNewScreenshot(const QString& path, std::optional<quint32> displayID)
{
    QPointer<AppDelegate> weakSelf(this);
    QMetaObject::invokeMethod(
        this,
        [weakSelf, path, displayID] {
            if (weakSelf)
                weakSelf->handleNewScreenshotNow(path, displayID);
        },
        Qt::QueuedConnection);
}

// A key stays in the in-flight set only while this call runs, so a re-entrant call for the same
// file is dropped and recorded. A later call with that path after the key is removed is processed
// again, and the store decides whether it is a duplicate.
void AppDelegate::handleNewScreenshotNow(const QString& path, std::optional<quint32> displayID)
{
    const QString key = standardizedPath(path);
    if (m_inFlightScreenshotPaths.contains(key)) {
        m_releaseTestDiagnostics.record(QStringLiteral("screenshot_duplicate_ignored"),
                                        {{QStringLiteral("path"), key}});
        return;
    }
    m_inFlightScreenshotPaths.insert(key);

    // False when the store did not take the path. The steps below that count captures are gated on
    // this result, while the overlay is shown either way.
    const bool added = store().ingestScreenshot(path, displayID);
    // Only a screenshot the library took counts as a capture for the onboarding and as the first
    // screenshot ever; a bogus path handed in by a test driver must not use them up.
    if (added && m_onboardingController && m_onboardingState == OnboardingProgressState::pending)
        m_onboardingScreenshotRecoveryResultName = QStringLiteral("notNeeded");
    overlayController().show(displayID);
    if (added && m_onboardingController) {
        // A live capture ends the onboarding wait: the timeout timer is stopped and scheduled for
        // deletion, and the pointer is cleared so clearOnboardingLiveState does not touch it
        // again.
        if (m_onboardingAwaitingLiveCapture) {
            m_onboardingAwaitingLiveCapture = false;
            if (m_onboardingCaptureTimeoutTask) {
                m_onboardingCaptureTimeoutTask->stop();
                m_onboardingCaptureTimeoutTask->deleteLater();
            }
            m_onboardingCaptureTimeoutTask = nullptr;
        }
        if (m_onboardingLiveEventSubscriber)
            m_onboardingLiveEventSubscriber(OnboardingLiveEvent::captureDetected(path));
    }
    if (added)
        trackFirstScreenshotIfNeeded(path);
    m_releaseTestDiagnostics.record(QStringLiteral("screenshot_detected"), {{QStringLiteral("path"), path}});
    // Passing nullopt makes syncReleaseTestState measure the permissions itself.
    syncReleaseTestState(std::nullopt);
    m_inFlightScreenshotPaths.remove(key);
}

void AppDelegate::trackFirstScreenshotIfNeeded(const QString& path)
{
    // The stored flag makes this a once-per-defaults event, not once per launch.
    if (m_defaults.boolForKey(m_firstScreenshotTrackedKey))
        return;
    // Written before the event is sent, so it is reported at most once.
    m_defaults.set(m_firstScreenshotTrackedKey, true);
    AnalyticsTracker::shared().track(AnalyticsEventName::firstScreenshotTaken, {{QStringLiteral("path"), path}});
}

void AppDelegate::openIslandToolFromMenu()
{
    // The selected item's source display is preferred; without a selection or a recorded display,
    // the overlay goes to the active screen.
    std::optional<quint32> displayID;
    const auto selected = store().selectedItem();
    if (selected && selected->sourceDisplayID)
        displayID = selected->sourceDisplayID;
    else
        displayID = ScreenUtilities::displayID(ScreenUtilities::activeScreen());
    overlayController().show(displayID);
}

void AppDelegate::openEditorFromMenu(const std::optional<QString>& fileURL)
{
    // The order of choice is the explicit file, then the first item in the library, then an open
    // panel. Cancelling the panel opens nothing.
    if (fileURL) {
        openEditor(*fileURL);
        return;
    }
    if (!store().items().isEmpty()) {
        openEditor(store().items().first().fileURL);
        return;
    }
    if (const auto chosen = promptForEditorImage())
        openEditor(*chosen);
}

void AppDelegate::openEditor(const QString& fileURL)
{
    const QString path = standardizedPath(fileURL);
    const auto attributes = FileAttributes::read(path);
    // Returns without any message when the file's attributes cannot be read or its extension is
    // not an image type.
    if (!attributes || !ImageFileTypes::isImagePath(path))
        return;
    QPointer<AppDelegate> weakSelf(this);
    // The save callback posts back to the application thread, and each use of the delegate
    // re-checks the QPointer.
    ScreenshotEditorManager::shared().open(path, [weakSelf](const QString& savedURL) {
        QMetaObject::invokeMethod(
            qApp,
            [weakSelf, savedURL] {
                if (weakSelf)
                    weakSelf->store().refreshEditedScreenshot(savedURL);
                if (weakSelf)
                    weakSelf->m_releaseTestDiagnostics.record(QStringLiteral("editor_saved"),
                                                              {{QStringLiteral("path"), savedURL}});
            },
            Qt::QueuedConnection);
    });
}

std::optional<QString> AppDelegate::promptForEditorImage()
{
    // The panel starts in ~/Desktop and offers only the known image extensions; its result is
    // passed straight back.
    OpenPanel::Request request;
    request.title = QStringLiteral("Open Image in Editor");
    request.prompt = QStringLiteral("Open");
    request.allowedExtensions = ImageFileTypes::extensions();
    request.startFolder = QDir::homePath() + QStringLiteral("/Desktop");
    return OpenPanel::run(request);
}
