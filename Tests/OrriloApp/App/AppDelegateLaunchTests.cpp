/*
 * Runs AppDelegate with real collaborators rather than mocks. The first test launches it, then
 * repeats the launch phases and checks the status bar controller and watcher are the same objects,
 * and that termination stops both timers. The second test adds a screenshot to the delegate's
 * store, renames it through the editor window's EditorState, and checks the library keeps a single
 * item with the same id under the new path.
 */
#include "App/AppDelegate.h"
#include "App/ReleaseTestHooks.h"
#include "Editor/Logging/EditorInteractionLogger.h"
#include "Editor/State/EditorState.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "Services/AnalyticsTracker.h"
#include "Services/BackendConfiguration.h"
#include "Services/QuickLookPreviewController.h"
#include "Services/ScreenshotStore.h"
#include "TestEnvironment.h"
#include "UI/Editor/DesktopEditorServices.h"
#include "UI/Editor/ScreenshotEditorManager.h"
#include "UI/Editor/ScreenshotEditorWindow.h"
#include "UI/Editor/ScreenshotEditorWindowController.h"
#include "Utilities/AppDefaults.h"
#include "Utilities/AppVersion.h"

#include <QDir>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(AppDelegate, LaunchRunsBothPhasesOnceAndTeardownStopsTheTimers)
{
    // Stored before construction so the launch has an existing onboarding value to read; the test
    // later checks that value was rewritten to "pending".
    UserDefaults defaults = AppDefaults::current();
    defaults.set(QStringLiteral("onboarding.progressState"), QStringLiteral("existingInstall"));

    // The internal-testing flag is the only setting here; the assertion on
    // isReleaseTestRequestPollingActive below shows it starts the release-test polling.
    const OrriloReleaseTestConfiguration configuration(
        {{QStringLiteral("ORRILO_INTERNAL_TESTING"), QStringLiteral("1")}});
    OrriloReleaseTestDiagnostics diagnostics(configuration);
    AnalyticsTracker tracker(BackendConfiguration::current(), AppVersion::current(),
                             [] { return QStringLiteral("launch-tests"); });
    const QTemporaryDir logs;
    EditorInteractionLogger editorLogger(logs.filePath(QStringLiteral("editor.log")),
                                         logs.filePath(QStringLiteral("editor-fallback.log")));
    ScreenshotEditorManager editorManager(DesktopEditorServices::make(
        editorLogger, tracker, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)));
    QuickLookPreviewController quickLook;
    AppDelegate delegate(configuration, diagnostics, tracker, editorManager, quickLook);
    // One call runs both launch phases; the checks below read the state they leave behind.
    delegate.applicationDidFinishLaunching();

    EXPECT_TRUE(delegate.hasCompletedInitialLaunch());
    EXPECT_EQ(delegate.onboardingState(), OnboardingProgressState::pending);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("onboarding.progressState")), QStringLiteral("pending"));
    ASSERT_NE(delegate.statusBarController(), nullptr);
    ASSERT_NE(delegate.watcher(), nullptr);
    EXPECT_TRUE(delegate.isMaintenanceTimerActive());
    EXPECT_TRUE(delegate.releaseTestHooks().isReleaseTestRequestPollingActive());
    EXPECT_EQ(delegate.watcher()->pollIntervalMilliseconds(), 1000);

    // The pointers are saved so the repeated calls below can be shown to reuse these objects
    // instead of creating new ones.
    StatusBarController* statusBar = delegate.statusBarController();
    ScreenshotWatcher* watcher = delegate.watcher();
    delegate.bootstrapStatusBarIfNeeded();
    delegate.finishInitialLaunch();
    EXPECT_EQ(delegate.statusBarController(), statusBar);
    EXPECT_EQ(delegate.watcher(), watcher);

    // Termination must stop the maintenance timer and the release-test polling; both were active
    // just above.
    delegate.applicationWillTerminate();
    EXPECT_FALSE(delegate.isMaintenanceTimerActive());
    EXPECT_FALSE(delegate.releaseTestHooks().isReleaseTestRequestPollingActive());
}

TEST(AppDelegate, AScreenshotRenamedInTheEditorStaysInTheLibraryUnderItsNewName)
{
    // TestEnvironment supplies the folders used below, so the Desktop folder, the logs and the
    // screenshot are created inside it.
    TestEnvironment environment;
    const OrriloReleaseTestConfiguration configuration{OrriloReleaseTestConfiguration::Environment()};
    OrriloReleaseTestDiagnostics diagnostics(configuration);
    AnalyticsTracker tracker(BackendConfiguration::current(), AppVersion::current(),
                             [] { return QStringLiteral("launch-tests"); });
    EditorInteractionLogger editorLogger(environment.path(QStringLiteral("editor.log")),
                                         environment.path(QStringLiteral("editor-fallback.log")));
    ScreenshotEditorManager editorManager(DesktopEditorServices::make(
        editorLogger, tracker, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)));
    QuickLookPreviewController quickLook;
    AppDelegate delegate(configuration, diagnostics, tracker, editorManager, quickLook);

    const QString folder = environment.path(QStringLiteral("Desktop"));
    QDir().mkpath(folder);
    const QString shot = folder + QStringLiteral("/Shot.png");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    image.save(shot);
    // std::nullopt is passed as the second argument; the store then holds exactly one item, whose
    // id is kept to show the rename does not replace it.
    ASSERT_TRUE(delegate.store().ingestScreenshot(shot, std::nullopt));
    const QUuid id = delegate.store().items().first().id;

    // The editor is opened through the delegate, so its window controller is found in
    // editorManager under the original path.
    delegate.openEditor(shot);
    ScreenshotEditorWindowController* controller = editorManager.controller(shot);
    ASSERT_TRUE(controller);
    EditorState& state = controller->window()->state();
    state.setFilenameDraft(QStringLiteral("Renamed"));
    // Committing the draft renames the file on disk to Renamed.png in the same folder; the
    // extension is kept.
    state.commitFileRename();

    const QString renamed = folder + QStringLiteral("/Renamed.png");
    ASSERT_EQ(delegate.store().items().size(), 1);
    EXPECT_EQ(delegate.store().items().first().id, id);
    EXPECT_EQ(delegate.store().items().first().fileURL, renamed);
    // The editor's save call that follows finds the item, and maintenance keeps it.
    QCoreApplication::processEvents();
    // This pass drops items whose files no longer exist. The item survives only if its stored path
    // was updated to the renamed file.
    delegate.store().removeMissingFiles();
    ASSERT_EQ(delegate.store().items().size(), 1);
    EXPECT_EQ(delegate.store().selectedItem()->fileURL, renamed);
}
