/*
 * Tests the onboarding coordinator against a real release-test recorder, settings and defaults
 * kept in a private home. The Coordination fixture builds it through make, with callbacks that
 * record analytics events, count watcher restarts and state copies, and keep the last permission
 * state; a short poll or capture wait passed to make keeps timing within the tests' waits. Tests
 * drive the coordinator with showOnboarding, handleCapture, clicks on the footer button and
 * permission requests, then read the live events it sends, the onboarding view's state, the
 * persisted keys and the entries in events.jsonl.
 */
#include "App/FloatingThumbnailOnboardingController.h"
#include "App/OnboardingCoordinator.h"
#include "App/OnboardingWindow.h"
#include "JsonStream.h"
#include "Models/AppSettings.h"
#include "Models/SettingsTable.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "Services/FirstRunExperience.h"
#include "StandardErrorCapture.h"
#include "TestEnvironment.h"
#include "UI/Onboarding/FloatingThumbnailOnboardingView.h"
#include "UI/Onboarding/FooterButton.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// Registers the event type with Qt's meta-type system so QSignalSpy can hold it in a QVariant and
// value<OnboardingLiveEvent>() can take it out.
Q_DECLARE_METATYPE(OnboardingLiveEvent)

namespace {

using Kind = OnboardingLiveEvent::Kind;

// The coordinator with a real recorder, settings and defaults in a private home; what it reports to
// analytics, the watcher restarts and the state copies are counted.
class Coordination : public ::testing::Test
{
protected:
    // Both times are in milliseconds: a 45 second capture wait and a one second poll by default;
    // tests pass 150 or 100 to see timeouts and polls quickly.
    std::unique_ptr<OnboardingCoordinator> make(OnboardingProgressState state, int captureWait = 45000,
                                                int permissionPoll = 1000)
    {
        // Fields are filled by position, so the callbacks must stay in the order Dependencies
        // declares them.
        OnboardingCoordinator::Dependencies dependencies{
            defaults,
            [this]() -> AppSettings& { return settings; },
            diagnostics,
            [this](AnalyticsEventName event, const QMap<QString, QString>& metadata) {
                // Keeps the raw event name so tests compare it as the string written to
                // events.jsonl.
                tracked.append({toRawValue(event), metadata});
            },
            [this] { ++watcherRestarts; },
            [this] { return environment.path(QStringLiteral("shots")); },
            [this](const std::optional<OnboardingPermissionState>& permissions) {
                // Every copy is counted, including ones without a permission state;
                // lastPermissions keeps only the latest one that has a value.
                ++stateCopies;
                if (permissions)
                    lastPermissions = permissions;
            },
            permissionPoll,
            captureWait,
            [this] { return shortcuts; }};
        // The callbacks capture this, so the coordinator must not outlive the fixture; each test
        // keeps it in a local that ends before the fixture does.
        return std::make_unique<OnboardingCoordinator>(std::move(dependencies), state);
    }

    // Every recorded event with this name, in the order written.
    QList<QJsonObject> events(const QString& name) const
    {
        QList<QJsonObject> matching;
        for (const QJsonObject& event :
             parseJsonObjectStream(readFile(environment.path(QStringLiteral("diagnostics/events.jsonl")))))
            if (event.value(QStringLiteral("name")).toString() == name)
                matching.append(event);
        return matching;
    }

    static QList<Kind> kinds(const QSignalSpy& spy)
    {
        QList<Kind> result;
        // Takes each emission's first argument, which needs the meta-type declared above.
        for (const QList<QVariant>& arguments : spy)
            result.append(arguments.first().value<OnboardingLiveEvent>().kind);
        return result;
    }

    static OnboardingViewState& viewState(OnboardingCoordinator& coordinator)
    {
        // Uses the controller without a check, so call it only while an onboarding window exists.
        return coordinator.onboardingController()->rootView()->state();
    }

    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("onboarding.coordination"));
    AppSettings settings{defaults, std::nullopt,
                         MainBundle(QStringLiteral("/opt/orrilo"), QStringLiteral("/opt/orrilo/orrilo"), {})};
    // Only the diagnostics folder is set, so events land in the file that events() reads.
    OrriloReleaseTestDiagnostics diagnostics{OrriloReleaseTestConfiguration(
        {{QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), environment.path(QStringLiteral("diagnostics"))}})};
    QList<QPair<QString, QMap<QString, QString>>> tracked;
    int watcherRestarts = 0;
    int stateCopies = 0;
    std::optional<OnboardingPermissionState> lastPermissions;
    OnboardingCaptureShortcuts shortcuts;
};

} // namespace

TEST_F(Coordination, ACompletedOnboardingDoesNotOpenByItself)
{
    auto coordinator = make(OnboardingProgressState::completed);
    // false asks for the automatic onboarding, which a completed state turns into a no-op: nothing
    // shown, logged, tracked or copied.
    coordinator->showOnboarding(false);
    EXPECT_EQ(coordinator->onboardingController(), nullptr);
    EXPECT_TRUE(events(QStringLiteral("onboarding_shown")).isEmpty());
    EXPECT_TRUE(tracked.isEmpty());
    EXPECT_EQ(stateCopies, 0);
}

TEST_F(Coordination, TheAutomaticOnboardingOpensReportsAndHearsBothPermissions)
{
    // The watched folder exists beforehand, so folder access already reads as granted.
    QDir().mkpath(environment.path(QStringLiteral("shots")));
    auto coordinator = make(OnboardingProgressState::pending);
    QSignalSpy sent(coordinator.get(), &OnboardingCoordinator::liveEventSent);
    coordinator->showOnboarding(false);

    ASSERT_NE(coordinator->onboardingController(), nullptr);
    OnboardingWindow* window = coordinator->onboardingController()->window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(coordinator->onboardingCurrentStep(), OrriloOnboardingStep::welcome);
    EXPECT_TRUE(coordinator->isAutoOnboardingSession());
    // The permission monitor starts with the window.
    EXPECT_TRUE(coordinator->isPermissionMonitorRunning());
    const auto shown = events(QStringLiteral("onboarding_shown"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].value(QStringLiteral("metadata")).toObject().value(QStringLiteral("mode")).toString(),
              QStringLiteral("auto"));
    ASSERT_EQ(tracked.size(), 1);
    EXPECT_EQ(tracked[0].first, QStringLiteral("onboarding_shown"));
    EXPECT_EQ(tracked[0].second.value(QStringLiteral("mode")), QStringLiteral("auto"));
    // The window subscribed when it appeared: both values reach it.
    EXPECT_EQ(kinds(sent), (QList<Kind>{Kind::screenRecordingChanged, Kind::desktopFolderAccessChanged}));
    // The view takes up the value after the signal, so it is polled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewState(*coordinator).desktopFolderGranted(); }, 2000));
    EXPECT_TRUE(viewState(*coordinator).screenRecordingGranted());
    ASSERT_TRUE(lastPermissions.has_value());
    EXPECT_TRUE(lastPermissions->desktopFolderReadable);
}

TEST_F(Coordination, ThePollSendsOnlyChanges)
{
    const QString folder = environment.path(QStringLiteral("shots"));
    auto coordinator = make(OnboardingProgressState::pending, 45000, 100);
    QSignalSpy sent(coordinator.get(), &OnboardingCoordinator::liveEventSent);
    coordinator->showOnboarding(false);
    // Drops the two events sent when the window subscribed, so only what the polls send remains.
    sent.clear();
    const int copies = stateCopies;
    // Each poll mirrors the permissions: polls pass without a change and send nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stateCopies >= copies + 2; }, 5000));
    EXPECT_TRUE(sent.isEmpty());

    // Creating the watched folder flips folder access, which the next poll sends once.
    QDir().mkpath(folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sent.isEmpty(); }, 3000));
    ASSERT_EQ(sent.size(), 1);
    const auto event = sent[0][0].value<OnboardingLiveEvent>();
    EXPECT_EQ(event, OnboardingLiveEvent::desktopFolderAccessChanged(true));
    const int after = stateCopies;
    // A further poll finds no change and sends nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stateCopies >= after + 1; }, 3000));
    EXPECT_EQ(sent.size(), 1);
}

TEST_F(Coordination, TheFolderItProbesAndTheRowNamesIsTheWatchedOne)
{
    // A Desktop, but screenshots are watched elsewhere, in a folder not there yet.
    QDir().mkpath(environment.home() + QStringLiteral("/Desktop"));
    const QString folder = environment.path(QStringLiteral("shots"));
    // Custom shortcuts that the view must show as given.
    shortcuts = {QKeyCombination(Qt::ShiftModifier, Qt::Key_Print), QKeyCombination(Qt::Key_Print)};
    auto coordinator = make(OnboardingProgressState::pending, 45000, 100);
    coordinator->showOnboarding(false);
    ASSERT_TRUE(lastPermissions.has_value());
    EXPECT_EQ(lastPermissions->desktopFolderURL, folder);
    EXPECT_FALSE(lastPermissions->desktopFolderReadable);
    OnboardingViewState& view = viewState(*coordinator);
    EXPECT_EQ(view.screenshotFolder(), folder);
    EXPECT_EQ(view.captureShortcuts(), shortcuts);

    QDir().mkpath(folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.desktopFolderGranted(); }, 3000));
    EXPECT_TRUE(lastPermissions->desktopFolderReadable);
}

TEST_F(Coordination, ShowingAgainReplacesTheWindowAtTheWelcomeStep)
{
    auto coordinator = make(OnboardingProgressState::pending);
    // The stored resume step makes the automatic onboarding start at demo.
    FirstRunExperience::persistOnboardingResumeStep(OrriloOnboardingStep::demo, defaults);
    coordinator->showOnboarding(false);
    EXPECT_EQ(coordinator->onboardingCurrentStep(), OrriloOnboardingStep::demo);
    QPointer<OnboardingWindow> first = coordinator->onboardingController()->window();
    QSignalSpy sent(coordinator.get(), &OnboardingCoordinator::liveEventSent);

    // true asks for the manual onboarding, which hides the first window and starts again at
    // welcome.
    coordinator->showOnboarding(true);
    EXPECT_FALSE(first && first->isVisible());
    EXPECT_EQ(coordinator->onboardingCurrentStep(), OrriloOnboardingStep::welcome);
    EXPECT_FALSE(coordinator->isAutoOnboardingSession());
    // The new window subscribes afresh and gets both values again.
    EXPECT_EQ(kinds(sent), (QList<Kind>{Kind::screenRecordingChanged, Kind::desktopFolderAccessChanged}));
    const auto shown = events(QStringLiteral("onboarding_shown"));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].value(QStringLiteral("metadata")).toObject().value(QStringLiteral("mode")).toString(),
              QStringLiteral("manual"));
    // A manual onboarding stores no resume step.
    QTest::mouseClick(coordinator->onboardingController()->rootView()->primaryButton(), Qt::LeftButton);
    EXPECT_EQ(coordinator->onboardingCurrentStep(), OrriloOnboardingStep::permissions);
    // The manual session has moved to permissions, yet the stored step is still demo.
    EXPECT_EQ(defaults.stringForKey(SettingsTable::onboardingAutoResumeStep.key()), QStringLiteral("demo"));
}

TEST_F(Coordination, QuittingMidwayResumesTheAutomaticOnboardingWhereItStopped)
{
    {
        auto coordinator = make(OnboardingProgressState::pending);
        coordinator->showOnboarding(false);
        QTest::mouseClick(coordinator->onboardingController()->rootView()->primaryButton(), Qt::LeftButton);
        // The automatic session stores each step it reaches, here permissions after one click.
        EXPECT_EQ(defaults.stringForKey(SettingsTable::onboardingAutoResumeStep.key()), QStringLiteral("permissions"));
        // Stops the monitor and forgets the current step, while the stored resume step stays.
        coordinator->clearOnboardingLiveState();
        EXPECT_FALSE(coordinator->isPermissionMonitorRunning());
        EXPECT_EQ(coordinator->onboardingCurrentStep(), std::nullopt);
    }
    // Read back from defaults as at a new launch: pending, with the stored step, resumes at
    // permissions.
    const OnboardingProgressState state = FirstRunExperience::resolveProgressState(defaults);
    EXPECT_EQ(state, OnboardingProgressState::pending);
    auto next = make(state);
    next->showOnboarding(false);
    EXPECT_EQ(next->onboardingCurrentStep(), OrriloOnboardingStep::permissions);
}

TEST_F(Coordination, TheCaptureWaitRunsOutOnceAndALaterScreenshotStillCounts)
{
    // A 150 ms capture wait.
    auto coordinator = make(OnboardingProgressState::pending, 150);
    FirstRunExperience::persistOnboardingResumeStep(OrriloOnboardingStep::firstScreenshot, defaults);
    QSignalSpy sent(coordinator.get(), &OnboardingCoordinator::liveEventSent);
    coordinator->showOnboarding(false);
    EXPECT_TRUE(coordinator->isAwaitingLiveCapture());
    // The first wait of an automatic onboarding asks for the floating thumbnail to go.
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("settings.disableFloatingThumbnail.requested")));

    // The timeout is sent once the 150 ms have passed, and only once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return kinds(sent).contains(Kind::captureTimeout); }, 3000));
    EXPECT_EQ(kinds(sent).count(Kind::captureTimeout), 1);
    EXPECT_FALSE(coordinator->isAwaitingLiveCapture());
    // A capture after the timeout still reaches the window and makes the step a success.
    coordinator->handleCapture(QStringLiteral("/shots/late.png"));
    EXPECT_EQ(sent.last()[0].value<OnboardingLiveEvent>(),
              OnboardingLiveEvent::captureDetected(QStringLiteral("/shots/late.png")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return viewState(*coordinator).firstScreenshotState() == FirstScreenshotState::success; }, 2000));
}

TEST_F(Coordination, AScreenshotEndsTheWaitAndOnAnyStepReachesTheWindow)
{
    auto coordinator = make(OnboardingProgressState::pending, 150);
    QSignalSpy sent(coordinator.get(), &OnboardingCoordinator::liveEventSent);
    // No window: nothing to tell.
    coordinator->handleCapture(QStringLiteral("/shots/a.png"));
    EXPECT_TRUE(sent.isEmpty());

    coordinator->showOnboarding(false);
    sent.clear();
    coordinator->handleCapture(QStringLiteral("/shots/b.png"));
    EXPECT_EQ(kinds(sent), QList<Kind>{Kind::captureDetected});
    // Starts a wait that the next capture ends.
    coordinator->beginOnboardingCaptureDetection();
    coordinator->handleCapture(QStringLiteral("/shots/c.png"));
    EXPECT_FALSE(coordinator->isAwaitingLiveCapture());
    // The wait was cancelled: the positive marker is a second, shorter wait that runs out alone.
    coordinator->beginOnboardingCaptureDetection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return kinds(sent).contains(Kind::captureTimeout); }, 3000));
    EXPECT_EQ(kinds(sent).count(Kind::captureTimeout), 1);
}

// The last step's button becomes ready after a screenshot, or once the wait has run out without
// one (where the desktop's key saves elsewhere): either way it completes the onboarding alike.
enum class LastStepReady { screenshot, waitRanOut };

class Completion : public Coordination, public ::testing::WithParamInterface<LastStepReady>
{};

// Names the two instances AfterAScreenshot and OnceTheWaitRanOut so each shows in test output by
// how the button became ready.
INSTANTIATE_TEST_SUITE_P(Coordination, Completion,
                         ::testing::Values(LastStepReady::screenshot, LastStepReady::waitRanOut),
                         [](const ::testing::TestParamInfo<LastStepReady>& info) {
                             return info.param == LastStepReady::screenshot ? "AfterAScreenshot" : "OnceTheWaitRanOut";
                         });

TEST_P(Completion, WritesTheKeysTurnsTheIslandOnAndClosesTheWindow)
{
    settings.setIslandEnabled(false);
    // A wait that runs out at once, or one that never does within the test.
    auto coordinator = make(OnboardingProgressState::pending, GetParam() == LastStepReady::waitRanOut ? 150 : 600000);
    FirstRunExperience::persistOnboardingResumeStep(OrriloOnboardingStep::firstScreenshot, defaults);
    QSignalSpy sent(coordinator.get(), &OnboardingCoordinator::liveEventSent);
    coordinator->showOnboarding(false);
    QPointer<OnboardingWindow> window = coordinator->onboardingController()->window();
    FooterButton* button = coordinator->onboardingController()->rootView()->primaryButton();
    // Disabled until a capture or the end of the wait.
    EXPECT_FALSE(button->isEnabled());
    if (GetParam() == LastStepReady::screenshot)
        coordinator->handleCapture(QStringLiteral("/shots/first.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, 3000));
    EXPECT_EQ(button->text(), QStringLiteral("Start Using Orrilo"));
    EXPECT_EQ(kinds(sent).contains(Kind::captureTimeout), GetParam() == LastStepReady::waitRanOut);
    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_EQ(coordinator->onboardingState(), OnboardingProgressState::completed);
    EXPECT_EQ(coordinator->onboardingController(), nullptr);
    EXPECT_FALSE(window && window->isVisible());
    EXPECT_TRUE(settings.islandEnabled());
    // Completion sets each legacy completed key and install marker key to true.
    for (const QString& key : FirstRunExperience::legacyCompletedKeys() + FirstRunExperience::legacyInstallMarkerKeys())
        EXPECT_TRUE(defaults.boolForKey(key)) << key.toStdString();
    // The stored resume step is removed.
    EXPECT_FALSE(defaults.object(SettingsTable::onboardingAutoResumeStep.key()));
    EXPECT_EQ(defaults.stringForKey(SettingsTable::onboardingProgressState.key()), QStringLiteral("completed"));
    const auto completed = events(QStringLiteral("onboarding_completed"));
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed[0].value(QStringLiteral("metadata")).toObject().value(QStringLiteral("action")).toString(),
              QStringLiteral("startUsingOrrilo"));
    EXPECT_EQ(tracked.last().first, QStringLiteral("onboarding_completed"));
    EXPECT_FALSE(coordinator->isPermissionMonitorRunning());
    // Completed: the automatic onboarding never opens again; the manual one still does.
    coordinator->showOnboarding(false);
    EXPECT_EQ(coordinator->onboardingController(), nullptr);
    coordinator->showOnboarding(true);
    EXPECT_NE(coordinator->onboardingController(), nullptr);
}

TEST_F(Coordination, RequestsForPermissionsAskOnlyWhereNeededAndAlwaysRestartTheWatcher)
{
    auto coordinator = make(OnboardingProgressState::pending);
    coordinator->showOnboarding(false);
    StandardErrorCapture log;
    // Screen capture needs no grant here: no settings pane, the window comes back front.
    EXPECT_TRUE(coordinator->requestOnboardingScreenRecordingAccess());
    EXPECT_TRUE(coordinator->onboardingController()->window()->isVisible());
    // Screen capture never restarts the watcher; only folder requests do.
    EXPECT_EQ(watcherRestarts, 0);
    // Something that is no folder stands where screenshots are watched: it is left alone, the
    // settings pane is asked for (and only logged here, so the request is not taken up); the
    // watcher restarts.
    const QString shots = environment.path(QStringLiteral("shots"));
    // A regular file now stands at the watched path.
    QFile blocker(shots);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();
    // Access is not in effect, yet the watcher restarts and the file is left in place.
    EXPECT_FALSE(coordinator->requestOnboardingDesktopFolderAccess());
    EXPECT_EQ(watcherRestarts, 1);
    EXPECT_TRUE(QFileInfo(shots).isFile());
    // A watched folder that does not exist yet is made, and access is then in effect.
    ASSERT_TRUE(QFile::remove(shots));
    // With the path free, the folder is created and the request succeeds.
    EXPECT_TRUE(coordinator->requestOnboardingDesktopFolderAccess());
    EXPECT_TRUE(QFileInfo(shots).isDir());
    EXPECT_EQ(watcherRestarts, 2);
    const QByteArray lines = log.text();
    // Only the blocked folder request asks for the files-and-folders pane, and the screen capture
    // pane is never asked for.
    EXPECT_EQ(lines.count("Privacy_FilesAndFolders"), 1) << lines.toStdString();
    EXPECT_EQ(lines.count("Privacy_ScreenCapture"), 0);
}
