#include "UI/Onboarding/OnboardingViewState.h"

#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The view state with requests and signals that record what it asked of the application.
struct Recorder
{
    int screenRecordingRequests = 0;
    int desktopFolderRequests = 0;
    // What the application answers a request: taken up (access in effect, or a settings program
    // opened), or not.
    bool requestsTakenUp = true;
    int captureWaits = 0;
    int subscriptions = 0;
    QList<OrriloOnboardingStep> steps;
    QList<OnboardingCompletionAction> completions;
    std::function<void(const OnboardingLiveEvent&)> handler;

    OnboardingViewState::Requests requests()
    {
        return {[this] {
                    ++screenRecordingRequests;
                    return requestsTakenUp;
                },
                [this] {
                    ++desktopFolderRequests;
                    return requestsTakenUp;
                }};
    }

    // Records what the state reports; a subscription hands out the state's way in for live events.
    void listenTo(OnboardingViewState& state)
    {
        QObject::connect(&state, &OnboardingViewState::captureListeningBegan, [this] { ++captureWaits; });
        QObject::connect(&state, &OnboardingViewState::liveEventsSubscribed, [this, &state] {
            ++subscriptions;
            handler = [&state](const OnboardingLiveEvent& event) { state.receive(event); };
        });
        QObject::connect(&state, &OnboardingViewState::stepShown,
                         [this](OrriloOnboardingStep step) { steps.append(step); });
        QObject::connect(&state, &OnboardingViewState::completed,
                         [this](OnboardingCompletionAction action) { completions.append(action); });
    }
};

// Runs the deferred work the live-event handler queued.
void settle() { QCoreApplication::processEvents(); }

} // namespace

TEST(OnboardingViewState, ThePrimaryButtonOfEachStep)
{
    const struct
    {
        OrriloOnboardingStep step;
        std::function<void(OnboardingViewState&)> prepare;
        const char* title;
        bool enabled;
    } cases[] = {
        {OrriloOnboardingStep::welcome, nullptr, "Continue", true},
        {OrriloOnboardingStep::permissions, nullptr, "Continue", false},
        {OrriloOnboardingStep::permissions,
         [](OnboardingViewState& state) { state.apply(OnboardingLiveEvent::screenRecordingChanged(true)); }, "Continue",
         false},
        {OrriloOnboardingStep::permissions,
         [](OnboardingViewState& state) {
             state.apply(OnboardingLiveEvent::screenRecordingChanged(true));
             state.apply(OnboardingLiveEvent::desktopFolderAccessChanged(true));
         },
         "Continue", true},
        {OrriloOnboardingStep::demo, nullptr, "Next", true},
        {OrriloOnboardingStep::firstScreenshot, nullptr, "Waiting for screenshot...", false},
        // Once the wait ran out, the user may finish without a screenshot.
        {OrriloOnboardingStep::firstScreenshot,
         [](OnboardingViewState& state) { state.apply(OnboardingLiveEvent::captureTimeout()); }, "Start Using Orrilo",
         true},
        {OrriloOnboardingStep::firstScreenshot,
         [](OnboardingViewState& state) {
             state.apply(OnboardingLiveEvent::captureDetected(QStringLiteral("/s.png")));
         },
         "Start Using Orrilo", true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.title);
        OnboardingViewState state(testCase.step, {});
        if (testCase.prepare)
            testCase.prepare(state);
        const FooterAction action = state.primaryAction();
        EXPECT_EQ(action.title, QString::fromUtf8(testCase.title));
        EXPECT_EQ(action.isEnabled, testCase.enabled);
        EXPECT_EQ(action.kind, OrriloOnboardingButtonKind::primary);
    }
}

TEST(OnboardingViewState, GoesForwardStepByStepReportingEachAndCompletesOnce)
{
    Recorder recorder;
    OnboardingViewState state(OrriloOnboardingStep::welcome, recorder.requests());
    recorder.listenTo(state);
    state.appear();
    state.primaryAction().action();
    EXPECT_EQ(state.step(), OrriloOnboardingStep::permissions);
    // A disabled button does nothing, even when run.
    state.primaryAction().action();
    EXPECT_EQ(state.step(), OrriloOnboardingStep::permissions);
    state.toggleScreenRecordingPreview();
    state.toggleDesktopFolderPreview();
    state.primaryAction().action();
    state.primaryAction().action();
    EXPECT_EQ(state.step(), OrriloOnboardingStep::firstScreenshot);
    EXPECT_EQ(state.firstScreenshotState(), FirstScreenshotState::waiting);
    EXPECT_EQ(recorder.captureWaits, 1);
    state.primaryAction().action();
    EXPECT_TRUE(recorder.completions.isEmpty());

    state.apply(OnboardingLiveEvent::captureDetected(QStringLiteral("/s.png")));
    state.primaryAction().action();
    EXPECT_EQ(recorder.steps,
              (QList<OrriloOnboardingStep>{OrriloOnboardingStep::welcome, OrriloOnboardingStep::permissions,
                                           OrriloOnboardingStep::demo, OrriloOnboardingStep::firstScreenshot}));
    EXPECT_EQ(recorder.completions, QList<OnboardingCompletionAction>{OnboardingCompletionAction::startUsingOrrilo});
}

TEST(OnboardingViewState, RowsFollowTheUsersChoiceOverLiveValues)
{
    Recorder recorder;
    OnboardingViewState state(OrriloOnboardingStep::permissions, recorder.requests());
    recorder.listenTo(state);

    // Turning a row on asks for the permission and counts at once.
    state.toggleScreenRecordingPreview();
    EXPECT_TRUE(state.effectiveScreenRecording());
    EXPECT_EQ(recorder.screenRecordingRequests, 1);
    // A later live value does not turn the row off again.
    state.apply(OnboardingLiveEvent::screenRecordingChanged(false));
    EXPECT_TRUE(state.effectiveScreenRecording());
    EXPECT_FALSE(state.screenRecordingGranted());
    // Turning it off asks for nothing and revokes nothing.
    state.toggleScreenRecordingPreview();
    EXPECT_FALSE(state.effectiveScreenRecording());
    EXPECT_EQ(recorder.screenRecordingRequests, 1);

    // Without a choice of the user's, the row shows the live value.
    state.apply(OnboardingLiveEvent::desktopFolderAccessChanged(true));
    EXPECT_TRUE(state.effectiveDesktopFolder());
    // Turning a granted row off and on asks again.
    state.toggleDesktopFolderPreview();
    state.toggleDesktopFolderPreview();
    EXPECT_EQ(recorder.desktopFolderRequests, 1);
    EXPECT_TRUE(state.effectiveDesktopFolder());
}

TEST(OnboardingViewState, ARowThatNothingCanGrantStaysOff)
{
    Recorder recorder;
    recorder.requestsTakenUp = false;
    OnboardingViewState state(OrriloOnboardingStep::permissions, recorder.requests());
    recorder.listenTo(state);
    state.apply(OnboardingLiveEvent::screenRecordingChanged(true));

    // Turning the row on asks, and the row goes on showing what is true; Continue waits.
    state.toggleDesktopFolderPreview();
    EXPECT_EQ(recorder.desktopFolderRequests, 1);
    EXPECT_FALSE(state.desktopFolderPreviewOverride().has_value());
    EXPECT_FALSE(state.effectiveDesktopFolder());
    EXPECT_FALSE(state.primaryAction().isEnabled);
    // Each try asks again; once the folder can be read, the row and Continue follow.
    state.toggleDesktopFolderPreview();
    EXPECT_EQ(recorder.desktopFolderRequests, 2);
    state.apply(OnboardingLiveEvent::desktopFolderAccessChanged(true));
    EXPECT_TRUE(state.effectiveDesktopFolder());
    EXPECT_TRUE(state.primaryAction().isEnabled);
}

TEST(OnboardingViewState, LiveEventsArriveThroughOneSubscriptionInOrderOnThisThread)
{
    Recorder recorder;
    OnboardingViewState state(OrriloOnboardingStep::welcome, recorder.requests());
    recorder.listenTo(state);
    state.appear();
    state.appear();
    ASSERT_EQ(recorder.subscriptions, 1);

    // Reported from another thread: nothing changes until this thread's loop runs them, in order.
    QThread* reporter = QThread::create([&recorder] {
        recorder.handler(OnboardingLiveEvent::screenRecordingChanged(true));
        recorder.handler(OnboardingLiveEvent::screenRecordingChanged(false));
        recorder.handler(OnboardingLiveEvent::desktopFolderAccessChanged(true));
    });
    reporter->start();
    reporter->wait();
    delete reporter;
    EXPECT_FALSE(state.desktopFolderGranted());
    settle();
    EXPECT_FALSE(state.screenRecordingGranted());
    EXPECT_TRUE(state.desktopFolderGranted());

    // A capture on an earlier step already counts: the last step opens ready and waits for nothing.
    recorder.handler(OnboardingLiveEvent::captureDetected(QStringLiteral("/a.png")));
    settle();
    EXPECT_EQ(state.firstScreenshotState(), FirstScreenshotState::success);
    recorder.handler(OnboardingLiveEvent::captureTimeout());
    settle();
    EXPECT_EQ(state.firstScreenshotState(), FirstScreenshotState::success);
}

TEST(OnboardingViewState, ATimeoutThenACaptureOnTheLastStep)
{
    Recorder recorder;
    OnboardingViewState state(OrriloOnboardingStep::firstScreenshot, recorder.requests());
    recorder.listenTo(state);
    state.appear();
    EXPECT_EQ(recorder.steps, QList<OrriloOnboardingStep>{OrriloOnboardingStep::firstScreenshot});
    EXPECT_EQ(recorder.captureWaits, 1);
    state.apply(OnboardingLiveEvent::captureTimeout());
    EXPECT_EQ(state.firstScreenshotState(), FirstScreenshotState::timeout);
    EXPECT_TRUE(state.primaryAction().isEnabled);
    state.apply(OnboardingLiveEvent::captureDetected(QStringLiteral("/late.png")));
    EXPECT_EQ(state.firstScreenshotState(), FirstScreenshotState::success);
    EXPECT_TRUE(state.primaryAction().isEnabled);
}

TEST(OnboardingViewState, OnceTheWaitRanOutTheButtonCompletesAsAfterAScreenshot)
{
    Recorder recorder;
    OnboardingViewState state(OrriloOnboardingStep::firstScreenshot, recorder.requests());
    recorder.listenTo(state);
    state.appear();
    state.primaryAction().action();
    EXPECT_TRUE(recorder.completions.isEmpty());
    state.apply(OnboardingLiveEvent::captureTimeout());
    state.primaryAction().action();
    EXPECT_EQ(recorder.completions, QList<OnboardingCompletionAction>{OnboardingCompletionAction::startUsingOrrilo});
    // No second wait began: the step did not start over.
    EXPECT_EQ(recorder.captureWaits, 1);
}

TEST(OnboardingViewState, HeldKeysShowOnlyOnTheLastStep)
{
    OnboardingViewState earlier(OrriloOnboardingStep::demo, {});
    earlier.handleFlagsChanged(Qt::ControlModifier | Qt::ShiftModifier);
    earlier.handleKeyDown(Qt::Key_Print, Qt::NoModifier);
    EXPECT_TRUE(earlier.pressedKeys().isEmpty());

    // The desktop's keys: KDE's Shift+Print and Meta+Shift+S here.
    OnboardingViewState::Requests requests;
    requests.captureShortcuts = [] {
        return OnboardingCaptureShortcuts{QKeyCombination(Qt::ShiftModifier, Qt::Key_Print),
                                          QKeyCombination(Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_S)};
    };
    OnboardingViewState state(OrriloOnboardingStep::firstScreenshot, requests);
    state.handleFlagsChanged(Qt::ControlModifier);
    EXPECT_EQ(state.pressedKeys(), QSet<OnboardingShortcutKey>{OnboardingShortcutKey::command});
    state.handleFlagsChanged(Qt::MetaModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(state.pressedKeys(),
              (QSet<OnboardingShortcutKey>{OnboardingShortcutKey::control, OnboardingShortcutKey::shift,
                                           OnboardingShortcutKey::option}));
    // Shift-3 types "#", which is no key of these shortcuts.
    state.handleKeyDown(Qt::Key_NumberSign, Qt::ShiftModifier);
    EXPECT_EQ(state.pressedKeys(), QSet<OnboardingShortcutKey>{OnboardingShortcutKey::shift});
    state.handleFlagsChanged(Qt::NoModifier);
    EXPECT_TRUE(state.pressedKeys().isEmpty());

    // A shortcut's own key flashes for a tenth of a second.
    state.handleKeyDown(Qt::Key_S, Qt::NoModifier);
    EXPECT_EQ(state.pressedKeys(), QSet<OnboardingShortcutKey>{onboardingShortcutKey(Qt::Key_S)});
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.pressedKeys().isEmpty(); }, 2000));
    state.handleKeyDown(Qt::Key_Print, Qt::ShiftModifier);
    EXPECT_EQ(state.pressedKeys(),
              (QSet<OnboardingShortcutKey>{OnboardingShortcutKey::shift, onboardingShortcutKey(Qt::Key_Print)}));
}

// Beside a greyed Continue the user reads which rows to turn on, and that turning on the folder's
// row makes a folder that is not there yet; nothing while Continue can be pressed.
TEST(OnboardingViewState, AGreyedContinueTellsWhy)
{
    const struct
    {
        const char* name;
        OrriloOnboardingStep step;
        bool screenRecording;
        bool folderAccess;
        QString folder;
        bool folderExists;
        QString hint;
    } cases[] = {
        {"nothing granted", OrriloOnboardingStep::permissions, false, false, QString(), true,
         QStringLiteral("Turn on Screen Recording and Desktop Folder Access to continue.")},
        {"screen recording alone", OrriloOnboardingStep::permissions, false, true, QString(), true,
         QStringLiteral("Turn on Screen Recording to continue.")},
        {"no Desktop folder", OrriloOnboardingStep::permissions, true, false, QString(), false,
         QStringLiteral("There is no Desktop folder yet. Turn on Desktop Folder Access to make it and continue.")},
        {"a Desktop folder turned off", OrriloOnboardingStep::permissions, true, false, QString(), true,
         QStringLiteral("Turn on Desktop Folder Access to continue.")},
        {"no Screenshots folder", OrriloOnboardingStep::permissions, true, false,
         QStringLiteral("/home/user/Pictures/Screenshots"), false,
         QStringLiteral("There is no Screenshots folder yet. Turn on Screenshots Folder to make it and continue.")},
        {"everything granted", OrriloOnboardingStep::permissions, true, true, QString(), false, QString()},
        {"another step", OrriloOnboardingStep::firstScreenshot, false, false, QString(), false, QString()},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Recorder recorder;
        OnboardingViewState::Requests requests = recorder.requests();
        requests.screenshotFolder = [&] { return testCase.folder; };
        requests.screenshotFolderExists = [&] { return testCase.folderExists; };
        OnboardingViewState state(testCase.step, requests);
        state.apply(OnboardingLiveEvent::screenRecordingChanged(testCase.screenRecording));
        state.apply(OnboardingLiveEvent::desktopFolderAccessChanged(testCase.folderAccess));
        EXPECT_EQ(state.primaryActionHint(), testCase.hint);
        if (testCase.step == OrriloOnboardingStep::permissions)
            EXPECT_EQ(state.primaryAction().isEnabled, testCase.hint.isEmpty());
    }
}
