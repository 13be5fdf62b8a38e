/*
 * Launches the application delegate in this process and checks how the onboarding opens, reopens
 * and closes. LaunchedDelegate builds the delegate and every service it takes by reference, each
 * in a test-only folder. A first launch should open the onboarding on its own. Clicking "Restart
 * Onboarding" in the settings popover should swap in a new window. A screenshot handed to the
 * delegate should reach the open onboarding view.
 */
#include "App/AppDelegate.h"
#include "App/FloatingThumbnailOnboardingController.h"
#include "App/OnboardingCoordinator.h"
#include "App/OnboardingWindow.h"
#include "App/StatusBarController.h"
#include "Editor/Logging/EditorInteractionLogger.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "Services/AnalyticsTracker.h"
#include "Services/BackendConfiguration.h"
#include "Services/QuickLookPreviewController.h"
#include "TestEnvironment.h"
#include "UI/Editor/DesktopEditorServices.h"
#include "UI/Editor/ScreenshotEditorManager.h"
#include "UI/Onboarding/FloatingThumbnailOnboardingView.h"
#include "UI/StatusBar/SettingsPopoverView.h"
#include "Utilities/AppDefaults.h"
#include "Utilities/AppVersion.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The application's delegate in this process, launched in a private home.
struct LaunchedDelegate
{
    // Declared first: the configuration and the editor logger take paths from it, and members are
    // built in declaration order.
    TestEnvironment environment;
    OrriloReleaseTestConfiguration configuration{
        {{QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), environment.path(QStringLiteral("shots"))}}};
    OrriloReleaseTestDiagnostics diagnostics{configuration};
    AnalyticsTracker tracker{BackendConfiguration::current(), AppVersion::current(),
                             [] { return QStringLiteral("onboarding-launch-tests"); }};
    EditorInteractionLogger editorLogger{environment.path(QStringLiteral("editor.log")),
                                         environment.path(QStringLiteral("editor-fallback.log"))};
    ScreenshotEditorManager editorManager{DesktopEditorServices::make(
        editorLogger, tracker, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))};
    QuickLookPreviewController quickLook;
    // The delegate holds references to every member above it, so it must stay declared last and is
    // therefore destroyed first.
    AppDelegate delegate{configuration, diagnostics, tracker, editorManager, quickLook};

    // The body runs after every member is built. It creates the shots folder the configuration
    // names, which the second test's image.save needs because QImage::save does not create
    // folders.
    LaunchedDelegate() { QDir().mkpath(environment.path(QStringLiteral("shots"))); }
    OnboardingCoordinator& onboarding() { return delegate.onboarding(); }
    // This goes through onboardingController(), so call it only after a launch has opened the
    // onboarding, as the tests assert first.
    OnboardingViewState& view() { return onboarding().onboardingController()->rootView()->state(); }
};

} // namespace

TEST(OnboardingLaunch, AFirstLaunchOpensItAndARestartFromTheSettingsOpensItAgain)
{
    LaunchedDelegate launched;
    launched.delegate.applicationDidFinishLaunching();
    ASSERT_NE(launched.onboarding().onboardingController(), nullptr);
    // A QPointer becomes null if the window is deleted, so the check after the restart covers a
    // first window that was hidden and one that was destroyed.
    QPointer<OnboardingWindow> first = launched.onboarding().onboardingController()->window();
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(launched.onboarding().isAutoOnboardingSession());
    EXPECT_TRUE(launched.onboarding().isPermissionMonitorRunning());

    // "Restart Onboarding" in the settings popover.
    SettingsPopoverView* settings = launched.delegate.statusBarController()->settingsView();
    ASSERT_TRUE(settings);
    QPushButton* restart = nullptr;
    // If several buttons match, the last one is kept; if none does, restart stays null and the
    // assertion stops the test.
    for (QPushButton* button : settings->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Restart Onboarding"))
            restart = button;
    ASSERT_TRUE(restart);
    restart->click();
    EXPECT_FALSE(first && first->isVisible());
    ASSERT_NE(launched.onboarding().onboardingController(), nullptr);
    // The restart must open a new window rather than show the first one again, and, unlike the
    // first launch, it is not an automatic session.
    EXPECT_NE(launched.onboarding().onboardingController()->window(), first.data());
    EXPECT_FALSE(launched.onboarding().isAutoOnboardingSession());
    EXPECT_EQ(launched.onboarding().onboardingCurrentStep(), OrriloOnboardingStep::welcome);

    // Termination must stop the permission monitor and clear the current step.
    launched.delegate.applicationWillTerminate();
    EXPECT_FALSE(launched.onboarding().isPermissionMonitorRunning());
    EXPECT_EQ(launched.onboarding().onboardingCurrentStep(), std::nullopt);
}

TEST(OnboardingLaunch, AScreenshotTheLibraryTakesReachesTheOpenOnboarding)
{
    LaunchedDelegate launched;
    launched.delegate.applicationDidFinishLaunching();
    ASSERT_NE(launched.onboarding().onboardingController(), nullptr);

    // This lies inside the folder the configuration passes as ORRILO_TEST_SCREENSHOT_DIR.
    const QString shot = launched.environment.path(QStringLiteral("shots/Shot.png"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(shot));
    launched.delegate.handleNewScreenshot(shot, std::nullopt);
    // The view state may change only after handleNewScreenshot returns, so it is polled while the
    // event loop runs, for up to 3000 ms.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return launched.view().firstScreenshotState() == FirstScreenshotState::success; }, 3000));
    launched.delegate.applicationWillTerminate();
}
