#include "App/FloatingThumbnailOnboardingController.h"
#include "App/OnboardingWindow.h"
#include "Models/AppSettings.h"
#include "TestEnvironment.h"
#include "UI/Onboarding/FloatingThumbnailOnboardingView.h"
#include "UI/Onboarding/FooterButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class OnboardingWindowTest : public ::testing::Test
{
protected:
    std::unique_ptr<FloatingThumbnailOnboardingController>
    make(OrriloOnboardingStep step = OrriloOnboardingStep::welcome)
    {
        auto controller =
            std::make_unique<FloatingThumbnailOnboardingController>(step, settings, OnboardingViewState::Requests{});
        QObject::connect(controller.get(), &FloatingThumbnailOnboardingController::finished,
                         [this](OnboardingCompletionAction action) {
                             finished.append(action);
                             if (finishedHook)
                                 finishedHook(action);
                         });
        return controller;
    }

    // What the application does to show the onboarding.
    static void show(FloatingThumbnailOnboardingController& controller)
    {
        controller.shouldMaintainInitialCentering = true;
        controller.centerWindowOnActiveScreen();
        controller.window()->show();
        controller.window()->raise();
        controller.window()->activateWindow();
        controller.scheduleRecenteringPasses();
    }

    static QPoint screenCentreOrigin()
    {
        return FloatingThumbnailOnboardingController::centeredOrigin(
            QRectF(QGuiApplication::primaryScreen()->geometry()), QSize(760, 560));
    }

    TestEnvironment environment;
    AppSettings settings{*UserDefaults::suite(QStringLiteral("onboarding.window")), std::nullopt,
                         MainBundle(QStringLiteral("/opt/orrilo"), QStringLiteral("/opt/orrilo/orrilo"), {})};
    QList<OnboardingCompletionAction> finished;
    std::function<void(OnboardingCompletionAction)> finishedHook;
};

} // namespace

TEST(FloatingThumbnailOnboardingController, CentresOnWholePoints)
{
    const struct
    {
        QRectF screen;
        QPoint origin;
    } cases[] = {
        {{0, 0, 1440, 900}, {340, 170}},       {{0.5, 0, 1440, 900}, {341, 170}},      {{0, 0, 1281, 801}, {261, 121}},
        {{-1280, 0, 1280, 800}, {-1020, 120}}, {{-1281, -1, 1280, 800}, {-1021, 119}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(FloatingThumbnailOnboardingController::centeredOrigin(testCase.screen, QSize(760, 560)),
                  testCase.origin)
            << testCase.screen.x();
    }
}

// Centred on the whole screen where it fits there; moved as little as it takes into the room its
// panels leave where it does not (a 1080p monitor at 200 % has 960x540 points, less its panels).
TEST(FloatingThumbnailOnboardingController, StaysInsideTheRoomPanelsLeave)
{
    const struct
    {
        const char* name;
        QRectF screen;
        QRect available;
        QSize size;
        QPoint origin;
    } cases[] = {
        {"no panel", {0, 0, 1440, 900}, {0, 0, 1440, 900}, {760, 560}, {340, 170}},
        {"a bottom panel it clears", {0, 0, 1280, 800}, {0, 0, 1280, 760}, {760, 560}, {260, 120}},
        {"200 %, a bottom panel", {0, 0, 960, 540}, {0, 0, 960, 514}, {760, 514}, {100, 0}},
        {"200 %, a top panel", {0, 0, 960, 540}, {0, 30, 960, 510}, {760, 510}, {100, 30}},
        {"a left panel", {0, 0, 800, 600}, {100, 0, 700, 600}, {700, 560}, {100, 20}},
        {"second monitor, a right panel", {1920, 0, 960, 540}, {1920, 0, 820, 540}, {760, 540}, {1980, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FloatingThumbnailOnboardingController::originInside(c.screen, c.available, c.size), c.origin);
    }
}

// A screen with less room than the card makes the window as small as the room, its content with it.
TEST_F(OnboardingWindowTest, TakesNoMoreThanTheRoomItIsGiven)
{
    auto controller = make(OrriloOnboardingStep::permissions);
    OnboardingWindow* window = controller->window();
    for (const QSize& room : {QSize(960, 514), QSize(700, 500), QSize(1920, 1080)}) {
        SCOPED_TRACE(room.height());
        window->fitInto(room);
        const QSize expected = QSize(760, 560).boundedTo(room);
        EXPECT_EQ(window->size(), expected);
        EXPECT_EQ(controller->rootView()->size(), expected);
        EXPECT_EQ(window->maximumSize(), expected);
    }
}

TEST_F(OnboardingWindowTest, OpensCentredAndStaysCentredOnlyForItsFirstMoments)
{
    auto controller = make();
    show(*controller);
    EXPECT_EQ(controller->pendingRecenteringPassCount(), 4);
    OnboardingWindow* window = controller->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->size(), QSize(760, 560));
    EXPECT_EQ(window->pos(), screenCentreOrigin());
    // The passes' own moves do not stop the centring: after the last pass it is still maintained.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->pendingRecenteringPassCount() == 1; }, 3000));
    EXPECT_TRUE(controller->shouldMaintainInitialCentering);
    // After 0.45 s it rests.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->shouldMaintainInitialCentering; }, 3000));
    EXPECT_EQ(controller->pendingRecenteringPassCount(), 0);
    EXPECT_EQ(window->pos(), screenCentreOrigin());
}

TEST_F(OnboardingWindowTest, AMoveByTheUserStopsTheCentring)
{
    auto controller = make();
    show(*controller);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    // The desktop reports the window at a place the controller never chose.
    const QPoint userPlace = screenCentreOrigin() + QPoint(15, 25);
    emit controller->window()->moved(userPlace);
    EXPECT_FALSE(controller->shouldMaintainInitialCentering);
    // No pass is left that could move it back.
    EXPECT_EQ(controller->pendingRecenteringPassCount(), 0);

    // A report of where the controller put it changes nothing.
    auto other = make();
    show(*other);
    emit other->window()->moved(screenCentreOrigin());
    EXPECT_TRUE(other->shouldMaintainInitialCentering);
    EXPECT_GT(other->pendingRecenteringPassCount(), 0);
}

TEST_F(OnboardingWindowTest, HasNoCloseControlButCompletionClosesIt)
{
    auto controller = make(OrriloOnboardingStep::firstScreenshot);
    show(*controller);
    OnboardingWindow* window = controller->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // A close request from the desktop (Alt+F4) comes from the window system and is refused.
    QCloseEvent request;
    QSpontaneKeyEvent::setSpontaneous(&request);
    QApplication::instance()->notify(window, &request);
    EXPECT_FALSE(request.isAccepted());
    EXPECT_TRUE(window->isVisible());

    // The application drops its controller while the completion runs: the window closes all the same.
    FloatingThumbnailOnboardingController* held = controller.release();
    QPointer<FloatingThumbnailOnboardingController> guard(held);
    QPointer<OnboardingWindow> heldWindow(window);
    finishedHook = [held](OnboardingCompletionAction) { held->deleteLater(); };
    held->rootView()->state().apply(OnboardingLiveEvent::captureDetected(QStringLiteral("/s.png")));
    ASSERT_TRUE(held->rootView()->primaryButton()->isEnabled());
    QTest::mouseClick(held->rootView()->primaryButton(), Qt::LeftButton);
    EXPECT_EQ(finished, QList<OnboardingCompletionAction>{OnboardingCompletionAction::startUsingOrrilo});
    ASSERT_FALSE(heldWindow.isNull());
    EXPECT_FALSE(heldWindow->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 2000));
    EXPECT_TRUE(heldWindow.isNull());
}

TEST_F(OnboardingWindowTest, ShowingAgainClosesTheFirstWindowAndItsPassesNeverRun)
{
    auto first = make();
    show(*first);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first->window()));
    // What the application does when the onboarding is shown again.
    first->cancelPendingRecenteringPasses();
    first->window()->closeFromController();
    auto second = make();
    show(*second);
    EXPECT_FALSE(first->window()->isVisible());
    EXPECT_EQ(first->pendingRecenteringPassCount(), 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second->window()));
    EXPECT_TRUE(second->window()->isVisible());
}
