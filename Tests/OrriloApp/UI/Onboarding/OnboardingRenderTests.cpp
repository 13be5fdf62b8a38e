#include "ClippedWidgets.h"
#include "Models/AppSettings.h"
#include "RenderFolder.h"
#include "TestEnvironment.h"
#include "UI/Common/FocusRing.h"
#include "UI/Onboarding/CaptureStatusView.h"
#include "UI/Onboarding/DemoLoopCard.h"
#include "UI/Onboarding/FirstScreenshotStepView.h"
#include "UI/Onboarding/FloatingThumbnailOnboardingView.h"
#include "UI/Onboarding/FooterButton.h"
#include "UI/Onboarding/LaunchSetupCard.h"
#include "UI/Onboarding/OnboardingSwitch.h"
#include "UI/Onboarding/OnboardingTextBlock.h"
#include "UI/Onboarding/ShortcutDisplayCard.h"

#include <QCoreApplication>
#include <QLayout>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every step of the onboarding window, and the states a user meets on them, light and dark.
struct Scene
{
    const char* name;
    OrriloOnboardingStep step;
    std::function<void(FloatingThumbnailOnboardingView&)> prepare;
    // The desktop's screenshot keys (GNOME's when none) and the folder Orrilo watches (the
    // Desktop when none).
    std::optional<OnboardingCaptureShortcuts> shortcuts = std::nullopt;
    QString folder = QString();
    // The folder Orrilo watches is not there yet.
    bool folderMissing = false;
};

const OnboardingCaptureShortcuts gnomeKeys{QKeyCombination(Qt::ShiftModifier, Qt::Key_Print),
                                           QKeyCombination(Qt::Key_Print)};

// Whether every cap of a card has finished moving to the look of its key.
bool settled(const ShortcutDisplayCard& card, const QSet<OnboardingShortcutKey>& pressed)
{
    const QList<ShortcutKeyBadge> caps = ShortcutDisplayCard::caps(card.keys(), pressed);
    for (qsizetype index = 0; index < caps.size(); ++index) {
        if (card.pressedProgress(int(index)) != (caps[index].isPressed ? 1.0 : 0.0))
            return false;
    }
    return true;
}

void apply(FloatingThumbnailOnboardingView& view, const OnboardingLiveEvent& event) { view.state().apply(event); }

// The keyboard on `control`, as Tab brings it there.
void focusByTab(FloatingThumbnailOnboardingView& view, QWidget* control)
{
    view.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
    control->setFocus(Qt::TabFocusReason);
}

} // namespace

TEST(OnboardingRenders, EveryStepLightAndDark)
{
    TestEnvironment environment;
    AppSettings settings(*UserDefaults::suite(QStringLiteral("onboarding.renders")), std::nullopt,
                         MainBundle(QStringLiteral("/opt/orrilo"), QStringLiteral("/opt/orrilo/orrilo"), {}));
    const Scene scenes[] = {
        {"welcome", OrriloOnboardingStep::welcome, nullptr},
        {"permissions", OrriloOnboardingStep::permissions, nullptr},
        {"permissions-screenshots-folder", OrriloOnboardingStep::permissions, nullptr, std::nullopt,
         QStringLiteral("/home/user/Pictures/Screenshots")},
        {"permissions-german-screenshots-folder", OrriloOnboardingStep::permissions, nullptr, std::nullopt,
         QStringLiteral("/home/user/Bilder/Bildschirmfotos")},
        // Continue is greyed, and the reason stands beside it.
        {"permissions-no-desktop-folder", OrriloOnboardingStep::permissions,
         [](FloatingThumbnailOnboardingView& view) { apply(view, OnboardingLiveEvent::screenRecordingChanged(true)); },
         std::nullopt, QString(), true},
        {"permissions-granted", OrriloOnboardingStep::permissions,
         [](FloatingThumbnailOnboardingView& view) {
             apply(view, OnboardingLiveEvent::screenRecordingChanged(true));
             apply(view, OnboardingLiveEvent::desktopFolderAccessChanged(true));
         }},
        {"permissions-focus-switch", OrriloOnboardingStep::permissions,
         [](FloatingThumbnailOnboardingView& view) { focusByTab(view, view.findChild<LaunchSetupCard*>()->toggle()); }},
        // The keyboard on the step's title, as a key that brought the step puts it there.
        {"permissions-focus-title", OrriloOnboardingStep::permissions,
         [](FloatingThumbnailOnboardingView& view) {
             for (OnboardingTextBlock* block : view.activeStepView()->findChildren<OnboardingTextBlock*>())
                 if (FocusRing::of(block)) {
                     // It holds the keyboard from the start, taken without a key.
                     block->clearFocus();
                     focusByTab(view, block);
                     EXPECT_TRUE(FocusRing::isShown(block));
                     return;
                 }
             ADD_FAILURE() << "no title takes the keyboard";
         }},
        {"permissions-granted-focus-continue", OrriloOnboardingStep::permissions,
         [](FloatingThumbnailOnboardingView& view) {
             apply(view, OnboardingLiveEvent::screenRecordingChanged(true));
             apply(view, OnboardingLiveEvent::desktopFolderAccessChanged(true));
             focusByTab(view, view.primaryButton());
         }},
        {"demo-flash", OrriloOnboardingStep::demo,
         [](FloatingThumbnailOnboardingView& view) { view.findChild<DemoLoopCard*>()->setFrozenPhase(0.05); }},
        {"demo-island", OrriloOnboardingStep::demo,
         [](FloatingThumbnailOnboardingView& view) { view.findChild<DemoLoopCard*>()->setFrozenPhase(3.0); }},
        {"first-screenshot-waiting", OrriloOnboardingStep::firstScreenshot, nullptr},
        {"first-screenshot-keys", OrriloOnboardingStep::firstScreenshot,
         [](FloatingThumbnailOnboardingView& view) {
             view.state().updatePressedModifierKeys(Qt::ControlModifier | Qt::ShiftModifier);
         }},
        {"first-screenshot-kde-keys", OrriloOnboardingStep::firstScreenshot,
         [](FloatingThumbnailOnboardingView& view) {
             view.state().updatePressedModifierKeys(Qt::MetaModifier | Qt::ShiftModifier);
         },
         OnboardingCaptureShortcuts{QKeyCombination(Qt::ShiftModifier, Qt::Key_Print),
                                    QKeyCombination(Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_Print)}},
        {"first-screenshot-timeout", OrriloOnboardingStep::firstScreenshot,
         [](FloatingThumbnailOnboardingView& view) { apply(view, OnboardingLiveEvent::captureTimeout()); }},
        // Once the wait ran out, the text names the folder Orrilo watches: whole, or with its middle
        // left out where the text would need a third line.
        {"first-screenshot-timeout-folder", OrriloOnboardingStep::firstScreenshot,
         [](FloatingThumbnailOnboardingView& view) { apply(view, OnboardingLiveEvent::captureTimeout()); },
         std::nullopt, QStringLiteral("/home/user/Pictures/Screenshots")},
        {"first-screenshot-timeout-long-folder", OrriloOnboardingStep::firstScreenshot,
         [](FloatingThumbnailOnboardingView& view) { apply(view, OnboardingLiveEvent::captureTimeout()); },
         std::nullopt,
         QStringLiteral("/home/someone/Pictures/Screenshots/Work in progress/Project Orrilo/December 2026/Drafts")},
        {"first-screenshot-success", OrriloOnboardingStep::firstScreenshot,
         [](FloatingThumbnailOnboardingView& view) {
             apply(view, OnboardingLiveEvent::captureDetected(QStringLiteral("/tmp/shot.png")));
         }},
    };
    for (const bool dark : {false, true}) {
        RenderFolder::ColorScheme scheme(dark);
        for (const Scene& scene : scenes) {
            SCOPED_TRACE(scene.name);
            OnboardingViewState::Requests requests;
            requests.captureShortcuts = [&scene] { return scene.shortcuts.value_or(gnomeKeys); };
            requests.screenshotFolder = [&scene] { return scene.folder; };
            requests.screenshotFolderExists = [&scene] { return !scene.folderMissing; };
            FloatingThumbnailOnboardingView view(QStringLiteral("Orrilo"), settings, scene.step, requests);
            view.show();
            if (scene.prepare)
                scene.prepare(view);
            // Key caps and the success box finish their animations first.
            const auto* last = view.findChild<FirstScreenshotStepView*>();
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    if (!last)
                        return true;
                    const QSet<OnboardingShortcutKey> pressed = view.state().pressedKeys();
                    const bool capsSettled =
                        settled(*last->fullScreenCard(), pressed) && settled(*last->selectionCard(), pressed);
                    return capsSettled && last->captureStatusView()->entrance() == 1.0;
                },
                2000));
            // Layouts asked for by the state change settle first.
            QCoreApplication::processEvents();
            const QImage image = RenderFolder::onDesktop(view, dark);
            const QString path =
                RenderFolder::save(image, QStringLiteral("onboarding-%1-%2")
                                              .arg(QString::fromLatin1(scene.name),
                                                   dark ? QStringLiteral("dark") : QStringLiteral("light")));
            EXPECT_FALSE(path.isEmpty());
            // The card is white in both schemes: the window draws its own colours.
            const QImage card = view.grab().toImage();
            EXPECT_EQ(QColor(card.pixel(card.width() / 2, 8)), QColor(Qt::white));
        }
    }
}

// A 1080p monitor at 200 % has 960x540 points, less its panels: each step shows whole in the card
// of that height, drawn at two device pixels per point.
TEST(OnboardingRenders, EveryStepInTheRoomOfA1080pScreenAtTwiceTheScale)
{
    TestEnvironment environment;
    AppSettings settings(*UserDefaults::suite(QStringLiteral("onboarding.renders")), std::nullopt,
                         MainBundle(QStringLiteral("/opt/orrilo"), QStringLiteral("/opt/orrilo/orrilo"), {}));
    const struct
    {
        const char* name;
        OrriloOnboardingStep step;
    } steps[] = {
        {"welcome", OrriloOnboardingStep::welcome},
        {"permissions", OrriloOnboardingStep::permissions},
        {"demo", OrriloOnboardingStep::demo},
        {"first-screenshot", OrriloOnboardingStep::firstScreenshot},
    };
    for (const int height : {540, 514, 500}) {
        for (const auto& step : steps) {
            SCOPED_TRACE(std::string(step.name) + " " + std::to_string(height));
            OnboardingViewState::Requests requests;
            requests.captureShortcuts = [] { return gnomeKeys; };
            FloatingThumbnailOnboardingView view(QStringLiteral("Orrilo"), settings, step.step, requests);
            view.setFixedSize(760, height);
            view.show();
            QCoreApplication::processEvents();
            EXPECT_EQ(clippedWidgets(&view), QStringList());
            // Nor does a step's column need more height than it has (its parts would overlap).
            const QWidget* stepView = view.activeStepView();
            if (const QLayout* column = stepView->layout(); column && column->hasHeightForWidth())
                EXPECT_LE(column->totalHeightForWidth(stepView->width()), stepView->height());
            // The footer's button stays inside the card, clear of its lower edge.
            EXPECT_LE(view.primaryButton()->geometry().bottom(), height - 12);
            if (height == 514)
                EXPECT_FALSE(
                    RenderFolder::save(
                        RenderFolder::onDesktop(view, false, 2),
                        QStringLiteral("onboarding-%1-1080p-at-200-percent").arg(QString::fromLatin1(step.name)))
                        .isEmpty());
        }
    }
}
