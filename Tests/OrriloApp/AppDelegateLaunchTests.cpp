#include "App/AppDelegate.h"
#include "Utilities/AppDefaults.h"

#include <gtest/gtest.h>

TEST(AppDelegate, LaunchRunsBothPhasesOnceAndTeardownStopsTheTimers)
{
    UserDefaults defaults = AppDefaults::current();
    defaults.set(QStringLiteral("onboarding.progressState"), QStringLiteral("existingInstall"));

    AppDelegate delegate;
    EXPECT_EQ(AppDelegate::retainedInstance, &delegate);
    delegate.applicationDidFinishLaunching();

    EXPECT_TRUE(delegate.hasCompletedInitialLaunch());
    EXPECT_EQ(delegate.onboardingState(), OnboardingProgressState::pending);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("onboarding.progressState")), QStringLiteral("pending"));
    ASSERT_NE(delegate.statusBarController(), nullptr);
    ASSERT_NE(delegate.watcher(), nullptr);
    EXPECT_TRUE(delegate.isMaintenanceTimerActive());

    StatusBarController* statusBar = delegate.statusBarController();
    ScreenshotWatcher* watcher = delegate.watcher();
    delegate.bootstrapStatusBarIfNeeded();
    delegate.finishInitialLaunch();
    EXPECT_EQ(delegate.statusBarController(), statusBar);
    EXPECT_EQ(delegate.watcher(), watcher);

    delegate.applicationWillTerminate();
    EXPECT_FALSE(delegate.isMaintenanceTimerActive());
    EXPECT_FALSE(delegate.isReleaseTestRequestPollingActive());
}
