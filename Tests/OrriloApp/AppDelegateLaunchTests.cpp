/*
 * One launch test for the app delegate. It seeds the stored onboarding state, builds the delegate
 * with its collaborators under an internal-testing configuration and finishes launching. It then
 * checks that a second bootstrap and finish keep the same status-bar controller and watcher, so
 * each launch phase runs only once, and that terminating stops the maintenance timer and
 * release-test polling.
 */
#include "App/AppDelegate.h"
#include "App/ReleaseTestHooks.h"
#include "OrriloReleaseTestDiagnostics.h"
#include "Services/AnalyticsTracker.h"
#include "Services/QuickLookPreviewController.h"
#include "UI/Editor/ScreenshotEditorManager.h"
#include "Utilities/AppDefaults.h"

#include <gtest/gtest.h>

TEST(AppDelegate, LaunchRunsBothPhasesOnceAndTeardownStopsTheTimers)
{
    UserDefaults defaults = AppDefaults::current();
    // Seeds an existing-install state; after launch both the delegate and the stored value are
    // expected to read pending.
    defaults.set(QStringLiteral("onboarding.progressState"), QStringLiteral("existingInstall"));

    const OrriloReleaseTestConfiguration configuration(
        {{QStringLiteral("ORRILO_INTERNAL_TESTING"), QStringLiteral("1")}});
    OrriloReleaseTestDiagnostics diagnostics(configuration);
    AnalyticsTracker tracker([] { return QStringLiteral("launch-tests"); });
    ScreenshotEditorManager editorManager(tracker);
    QuickLookPreviewController quickLook;
    AppDelegate delegate(configuration, diagnostics, tracker, editorManager, quickLook);
    // Constructing the delegate registers it as the retained instance before launch begins.
    EXPECT_EQ(AppDelegate::retainedInstance, &delegate);
    delegate.applicationDidFinishLaunching();

    EXPECT_TRUE(delegate.hasCompletedInitialLaunch());
    EXPECT_EQ(delegate.onboardingState(), OnboardingProgressState::pending);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("onboarding.progressState")), QStringLiteral("pending"));
    ASSERT_NE(delegate.statusBarController(), nullptr);
    ASSERT_NE(delegate.watcher(), nullptr);
    EXPECT_TRUE(delegate.isMaintenanceTimerActive());
    EXPECT_TRUE(delegate.releaseTestHooks().isReleaseTestRequestPollingActive());
    // Under this configuration the watcher is expected to poll every 1000 ms.
    EXPECT_EQ(delegate.watcher()->pollIntervalMilliseconds(), 1000);

    StatusBarController* statusBar = delegate.statusBarController();
    ScreenshotWatcher* watcher = delegate.watcher();
    // Repeating both phases must not replace the status-bar controller or the watcher, which the
    // pointer comparisons below prove.
    delegate.bootstrapStatusBarIfNeeded();
    delegate.finishInitialLaunch();
    EXPECT_EQ(delegate.statusBarController(), statusBar);
    EXPECT_EQ(delegate.watcher(), watcher);

    // After termination neither the maintenance timer nor release-test polling may still run.
    delegate.applicationWillTerminate();
    EXPECT_FALSE(delegate.isMaintenanceTimerActive());
    EXPECT_FALSE(delegate.releaseTestHooks().isReleaseTestRequestPollingActive());
}
