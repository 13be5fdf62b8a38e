/*
 * Tests the floating-thumbnail onboarding window as a user meets it: they move through the
 * welcome, permissions, demo and first-screenshot steps by mouse and keyboard, and check focus
 * order, accessibility, the spoken status and the layout of each step. The fixture's open() builds
 * and shows a view whose request callbacks count permission requests. Before showing it, open()
 * connects the view state's signals so that shown steps and completions are recorded and the
 * live-event handler is captured once the state subscribes. Tests then feed events through that
 * handler or through state().apply(), and wait with settled() until a step's transition has
 * finished before checking it. The last test builds an unshown view only to read the folder row's
 * title.
 */
#include "ClippedWidgets.h"
#include "KeyboardFocus.h"
#include "Models/AppSettings.h"
#include "TestEnvironment.h"
#include "UI/Common/FocusRing.h"
#include "UI/Common/SpokenNotice.h"
#include "UI/Island/FileNameDisplay.h"
#include "UI/Onboarding/CaptureStatusView.h"
#include "UI/Onboarding/FirstScreenshotStepView.h"
#include "UI/Onboarding/FloatingThumbnailOnboardingView.h"
#include "UI/Onboarding/FooterButton.h"
#include "UI/Onboarding/LaunchSetupCard.h"
#include "UI/Onboarding/OnboardingSwitch.h"
#include "UI/Onboarding/OnboardingTextBlock.h"
#include "UI/Onboarding/OnboardingTexts.h"
#include "UI/Onboarding/PermissionRow.h"
#include "UI/Onboarding/PermissionsIllustration.h"
#include "UI/Onboarding/PermissionsStepView.h"
#include "UI/Onboarding/ShortcutDisplayCard.h"
#include "UI/Onboarding/StepIndicator.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Holds what each test shares with the views it opens: the environment, the settings, request
// counters, the captured live-event handler and lists of reported steps and completions.
// GoogleTest builds a fresh fixture per test, so the counters and lists start empty each time, but
// not between iterations of a loop inside one test.
class OnboardingView : public ::testing::Test
{
protected:
    // Each call builds a new view at the given step. The signals are connected before show(), so a
    // stepShown emitted as the window comes up is still recorded; the resume test relies on this
    // when it expects exactly one reported step.
    std::unique_ptr<FloatingThumbnailOnboardingView> open(OrriloOnboardingStep step, const QString& folder = {})
    {
        OnboardingViewState::Requests requests;
        // The folder is captured by value, so the callback stays valid after open() returns; with
        // no folder given it returns an empty string.
        requests.screenshotFolder = [folder] { return folder; };
        // Both permission callbacks report success, so a click on a row's button grants that
        // permission, and the counters let tests check that each button asked exactly once.
        requests.onRequestScreenRecordingAccess = [this] {
            ++screenRecordingRequests;
            return true;
        };
        requests.onRequestDesktopFolderAccess = [this] {
            ++desktopFolderRequests;
            return true;
        };
        auto view = std::make_unique<FloatingThumbnailOnboardingView>(QStringLiteral("Orrilo"), settings, step,
                                                                      std::move(requests));
        // A raw pointer to the state inside the view; it stays valid after the unique_ptr is
        // returned because moving the pointer does not move the view.
        OnboardingViewState* state = &view->state();
        // The handler is only set once the state announces its live-event subscription, which is
        // why tests assert it is non-empty before calling it. Each open() replaces it, so in a
        // loop it always feeds the newest view.
        QObject::connect(state, &OnboardingViewState::liveEventsSubscribed, [this, state] {
            handler = [state](const OnboardingLiveEvent& event) { state->receive(event); };
        });
        QObject::connect(state, &OnboardingViewState::stepShown,
                         [this](OrriloOnboardingStep reported) { steps.append(reported); });
        QObject::connect(state, &OnboardingViewState::completed,
                         [this](OnboardingCompletionAction action) { completions.append(action); });
        // Shown and activated so that keystrokes sent to the window reach its focus widget. EXPECT
        // rather than ASSERT is used because GoogleTest's ASSERT macros only work in functions
        // returning void.
        view->show();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }

    // Waits until the step's view is in place after its transition.
    static bool settled(FloatingThumbnailOnboardingView& view, OrriloOnboardingStep step)
    {
        // Polls for up to 3000 ms until all four hold: the state is at the step, no transition
        // runs, and a step view exists and is visible. It returns false on timeout, so callers
        // wrap it in ASSERT or EXPECT.
        return QTest::qWaitFor(
            [&] {
                return view.state().step() == step && !view.isTransitionRunning() && view.activeStepView()
                       && view.activeStepView()->isVisible();
            },
            3000);
    }

    // Declared before settings, so it is constructed first and destroyed last.
    TestEnvironment environment;
    AppSettings settings{*UserDefaults::suite(QStringLiteral("onboarding.view")), std::nullopt,
                         MainBundle(QStringLiteral("/opt/orrilo"), QStringLiteral("/opt/orrilo/orrilo"), {})};
    int screenRecordingRequests = 0;
    int desktopFolderRequests = 0;
    // Empty until the state emits liveEventsSubscribed; calling it then delivers an event through
    // the state's receive().
    std::function<void(const OnboardingLiveEvent&)> handler;
    // Filled in emission order, so comparisons also check that no step was reported twice.
    QList<OrriloOnboardingStep> steps;
    QList<OnboardingCompletionAction> completions;
};

} // namespace

// A full pass by mouse clicks, from welcome to the completion action, with the reported steps
// checked at the end.
TEST_F(OnboardingView, TheMouseTakesTheUserThroughEveryStep)
{
    auto view = open(OrriloOnboardingStep::welcome);
    ASSERT_TRUE(handler);
    // The window comes up at a fixed size of 760 by 560.
    EXPECT_EQ(view->size(), QSize(760, 560));
    EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Continue"));
    QTest::mouseClick(view->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(settled(*view, OrriloOnboardingStep::permissions));
    EXPECT_EQ(view->stepIndicator()->current(), OrriloOnboardingStep::permissions);

    // Continue waits for both rows; turning them on by hand is enough.
    EXPECT_FALSE(view->primaryButton()->isEnabled());
    auto* permissions = qobject_cast<PermissionsStepView*>(view->activeStepView());
    ASSERT_TRUE(permissions);
    // Only the screen-recording row is granted after this click, so Continue stays disabled until
    // the second row is granted too.
    QTest::mouseClick(permissions->screenRecordingRow()->button(), Qt::LeftButton);
    EXPECT_FALSE(view->primaryButton()->isEnabled());
    QTest::mouseClick(permissions->desktopFolderRow()->button(), Qt::LeftButton);
    // A granted row turns its button into the action that takes the permission back.
    EXPECT_EQ(permissions->desktopFolderRow()->inputs().actionTitle, QStringLiteral("Turn Off"));
    EXPECT_TRUE(permissions->desktopFolderRow()->inputs().isGranted);
    EXPECT_EQ(screenRecordingRequests, 1);
    EXPECT_EQ(desktopFolderRequests, 1);
    ASSERT_TRUE(view->primaryButton()->isEnabled());
    QTest::mouseClick(view->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(settled(*view, OrriloOnboardingStep::demo));
    EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Next"));
    QTest::mouseClick(view->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(settled(*view, OrriloOnboardingStep::firstScreenshot));
    EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Waiting for screenshot..."));
    // A click on the waiting button finishes nothing: completions stays empty until a capture
    // arrives.
    QTest::mouseClick(view->primaryButton(), Qt::LeftButton);
    EXPECT_TRUE(completions.isEmpty());

    // Stands in for the live capture source; the button is polled for up to 2000 ms because it is
    // enabled after the event rather than within the call.
    handler(OnboardingLiveEvent::captureDetected(QStringLiteral("/shots/one.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->primaryButton()->isEnabled(); }, 2000));
    auto* last = qobject_cast<FirstScreenshotStepView*>(view->activeStepView());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->captureStatusView()->text(), QStringLiteral("Nice screenshot."));
    EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Start Using Orrilo"));
    QTest::mouseClick(view->primaryButton(), Qt::LeftButton);
    EXPECT_EQ(completions, QList<OnboardingCompletionAction>{OnboardingCompletionAction::startUsingOrrilo});
    // Each step was reported once, in order, and welcome counts even though the view opened there.
    EXPECT_EQ(steps, (QList<OrriloOnboardingStep>{OrriloOnboardingStep::welcome, OrriloOnboardingStep::permissions,
                                                  OrriloOnboardingStep::demo, OrriloOnboardingStep::firstScreenshot}));
}

// Checks that a step becomes current the moment it is chosen, before its transition has finished
// playing.
TEST_F(OnboardingView, AClickDuringAStepChangeReachesTheArrivingStep)
{
    auto view = open(OrriloOnboardingStep::welcome);
    QWindow* window = view->windowHandle();
    // Clicking the window at a point, not the widget, lets Qt choose the receiver by hit-testing
    // as it would for a real click.
    QTest::mouseClick(window, Qt::LeftButton, {}, view->primaryButton()->geometry().center());
    // Straight after the click the state has already moved on while the transition is still
    // running.
    ASSERT_EQ(view->state().step(), OrriloOnboardingStep::permissions);
    ASSERT_TRUE(view->isTransitionRunning());
    auto* permissions = qobject_cast<PermissionsStepView*>(view->activeStepView());
    ASSERT_TRUE(permissions);

    // The step is current, its change still playing: a click on the Desktop row counts at once.
    FooterButton* button = permissions->desktopFolderRow()->button();
    // mapTo converts the row button's centre into window coordinates, so the click goes to
    // whatever widget is under that point mid-transition; the request count shows it reached the
    // arriving row.
    QTest::mouseClick(window, Qt::LeftButton, {}, button->mapTo(view.get(), button->rect().center()));
    EXPECT_TRUE(view->isTransitionRunning());
    EXPECT_EQ(desktopFolderRequests, 1);
    EXPECT_TRUE(view->state().effectiveDesktopFolder());
}

// A full pass by keyboard only, including the shortcut keys shown on the last step and the removal
// of key monitors when the window goes away.
TEST_F(OnboardingView, TheKeyboardTakesTheUserThroughEveryStep)
{
    auto view = open(OrriloOnboardingStep::welcome);
    QWindow* window = view->windowHandle();
    // Sent to the window, so the key goes to the focus widget as a real keystroke would.
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(settled(*view, OrriloOnboardingStep::permissions));
    // Return does nothing while Continue is disabled; Tab reaches the rows' buttons, Space presses them.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(view->state().step(), OrriloOnboardingStep::permissions);
    auto* permissions = qobject_cast<PermissionsStepView*>(view->activeStepView());
    ASSERT_TRUE(permissions);
    for (PermissionRow* row : {permissions->screenRecordingRow(), permissions->desktopFolderRow()}) {
        // Tabs at most ten times until the row's button has focus; the bound stops the loop if the
        // button never takes focus, and the ASSERT below then fails.
        for (int tabs = 0; tabs < 10 && QApplication::focusWidget() != row->button(); ++tabs)
            QTest::keyClick(window, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), row->button());
        QTest::keyClick(window, Qt::Key_Space);
    }
    EXPECT_TRUE(view->state().effectiveScreenRecording());
    EXPECT_TRUE(view->state().effectiveDesktopFolder());
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(settled(*view, OrriloOnboardingStep::demo));
    // The keypad's Enter advances like Return.
    QTest::keyClick(window, Qt::Key_Enter);
    ASSERT_TRUE(settled(*view, OrriloOnboardingStep::firstScreenshot));

    // Holding Control and Shift presses the Shift cap (the selection card's, Shift+Print here); the
    // Print key flashes on both cards.
    auto* last = qobject_cast<FirstScreenshotStepView*>(view->activeStepView());
    ASSERT_TRUE(last);
    // Control is pressed first, so Shift arrives with ControlModifier already set, as in real
    // typing; the state reports Control as the command key.
    QTest::keyPress(window, Qt::Key_Control);
    QTest::keyPress(window, Qt::Key_Shift, Qt::ControlModifier);
    EXPECT_EQ(view->state().pressedKeys(),
              (QSet<OnboardingShortcutKey>{OnboardingShortcutKey::command, OnboardingShortcutKey::shift}));
    // pressedProgress(0) reaches 1.0 once the first cap's press has fully played, hence the wait
    // of up to 2000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return last->selectionCard()->pressedProgress(0) == 1.0; }, 2000));
    // Each release carries the modifiers held at that moment, and once both keys are up the
    // pressed set is empty again.
    QTest::keyRelease(window, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyRelease(window, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(view->state().pressedKeys().isEmpty());
    // A key that is not part of either shortcut adds nothing to the pressed set.
    QTest::keyClick(window, Qt::Key_4);
    EXPECT_TRUE(view->state().pressedKeys().isEmpty());
    // Unlike Shift and Control above, Print is still in the set after a full press and release, so
    // its flash outlasts the key.
    QTest::keyClick(window, Qt::Key_Print);
    EXPECT_TRUE(view->state().pressedKeys().contains(onboardingShortcutKey(Qt::Key_Print)));

    handler(OnboardingLiveEvent::captureDetected(QStringLiteral("/shots/one.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->primaryButton()->isEnabled(); }, 2000));
    // Return finishes only once the capture has enabled the button, and exactly one completion is
    // recorded.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(completions.size(), 1);

    // Closing the window removes the key monitors.
    view->hide();
    EXPECT_FALSE(view->hasKeyboardMonitors());
}

// A step that comes by the keyboard takes it: its title holds the keyboard, telling a screen reader
// the step's text too, and Tab goes on from there through the step's controls.
TEST_F(OnboardingView, AStepThatArrivesTakesTheKeyboardOnItsTitle)
{
    auto view = open(OrriloOnboardingStep::welcome);
    QWindow* window = view->windowHandle();
    // Focus only moves inside an active window, so the test waits for activation before pressing
    // Return.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isActiveWindow(); }));
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(settled(*view, OrriloOnboardingStep::permissions));
    auto* permissions = qobject_cast<PermissionsStepView*>(view->activeStepView());
    ASSERT_TRUE(permissions);
    // After settling, the focus widget is the arriving step's title text block.
    auto* title = qobject_cast<OnboardingTextBlock*>(QApplication::focusWidget());
    ASSERT_TRUE(title);
    EXPECT_TRUE(permissions->isAncestorOf(title));
    EXPECT_EQ(title->text(), OnboardingTexts::permissionsTitle(QStringLiteral("Orrilo")));
    // The title's accessible interface has the heading role, is focused, and carries the body text
    // as its description, so a screen reader gets both together.
    QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(title);
    EXPECT_EQ(heading->role(), QAccessible::Heading);
    EXPECT_TRUE(heading->state().focused);
    EXPECT_EQ(heading->text(QAccessible::Description), OnboardingTexts::permissionsBody(QStringLiteral("Orrilo")));
    // The key brought the keyboard there: the title shows it with the focus ring.
    EXPECT_TRUE(FocusRing::isShown(title));

    // (Continue waits for both permissions: disabled, it is no stop yet.)
    const QList<QWidget*> order{permissions->screenRecordingRow()->button(), permissions->desktopFolderRow()->button(),
                                permissions->launchSetupCard()->toggle(), permissions->screenRecordingRow()->button()};
    // The disabled Continue button is skipped, and the fourth Tab wraps to the first row; the
    // class name is printed on failure to show where focus went instead.
    for (QWidget* expected : order) {
        QTest::keyClick(window, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    }
    // The title is no stop of its own: Tab came round to the first control again.

    // The next step, by Return on the footer's button, takes the keyboard the same way.
    permissions->screenRecordingRow()->button()->click();
    permissions->desktopFolderRow()->button()->click();
    ASSERT_TRUE(view->primaryButton()->isEnabled());
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(settled(*view, OrriloOnboardingStep::demo));
    title = qobject_cast<OnboardingTextBlock*>(QApplication::focusWidget());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), OnboardingTexts::demoTitle());
}

// However the window comes up, the keyboard is on the step's title, and Tab goes from there through
// the step's controls before it reaches the footer's button; a step brought by a click takes the
// keyboard the same way, without the ring.
TEST_F(OnboardingView, TabReachesTheStepsControlsBeforeTheFooter)
{
    // The view opens straight at the permissions step, so focus placement is checked without any
    // transition having run.
    auto view = open(OrriloOnboardingStep::permissions);
    // Both grants are applied to the state directly instead of by clicks, which enables Continue.
    view->state().apply(OnboardingLiveEvent::screenRecordingChanged(true));
    view->state().apply(OnboardingLiveEvent::desktopFolderAccessChanged(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isActiveWindow() && view->primaryButton()->isEnabled(); }));
    auto* permissions = qobject_cast<PermissionsStepView*>(view->activeStepView());
    ASSERT_TRUE(permissions);
    auto* title = qobject_cast<OnboardingTextBlock*>(QApplication::focusWidget());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), OnboardingTexts::permissionsTitle(QStringLiteral("Orrilo")));
    // tabStops lists the stops after the current focus, here the title, so the footer button comes
    // last, after all of the step's controls.
    EXPECT_EQ(KeyboardFocus::tabStops(view.get()),
              (QList<QWidget*>{permissions->screenRecordingRow()->button(), permissions->desktopFolderRow()->button(),
                               permissions->launchSetupCard()->toggle(), view->primaryButton()}));

    QTest::mouseClick(view->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(settled(*view, OrriloOnboardingStep::demo));
    title = qobject_cast<OnboardingTextBlock*>(QApplication::focusWidget());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), OnboardingTexts::demoTitle());
    // A step reached by a mouse click gets focus on its title without the focus ring.
    EXPECT_FALSE(FocusRing::isShown(title));
    // A press on the card's background leaves it there, and Return goes on.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(view->width() / 2, 8));
    EXPECT_EQ(QApplication::focusWidget(), title);
    QTest::keyClick(view->windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(settled(*view, OrriloOnboardingStep::firstScreenshot));
}

// The last step says its status as it changes, as an announcement of its own; what the step shows
// as it arrives is read with the step's title.
TEST_F(OnboardingView, TheLastStepSaysANewStatusAsItComes)
{
    // Opening at the last step means its first status arrives with the step rather than as a
    // change.
    auto view = open(OrriloOnboardingStep::firstScreenshot);
    ASSERT_TRUE(settled(*view, OrriloOnboardingStep::firstScreenshot));
    auto* last = qobject_cast<FirstScreenshotStepView*>(view->activeStepView());
    ASSERT_TRUE(last);
    // The spy counts announcements from the status view's own notice, apart from whatever is read
    // with the title.
    QSignalSpy said(last->captureStatusView()->notice(), &SpokenNotice::said);
    ASSERT_TRUE(handler);
    handler(OnboardingLiveEvent::captureDetected(QStringLiteral("/shots/one.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->primaryButton()->isEnabled(); }, 2000));
    // Exactly one announcement: the status shown on arrival was not said again through the notice,
    // only the change to the detected text.
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said.first().first().toString(), OnboardingTexts::screenshotDetected());
}

// Where the desktop's key saves elsewhere no screenshot may come: once the wait has run out, the
// last step names the folder Orrilo watches, whole where the text keeps to two lines at 430 points
// and with its middle left out where not, and its button finishes the onboarding.
TEST_F(OnboardingView, OnceTheWaitRunsOutTheLastStepNamesTheWatchedFolderAndItsButtonFinishes)
{
    // The very long case is "/home/user" followed by 150 segments of 34 characters, 5110
    // characters in all, before "/Screenshots" adds 12 more.
    QString veryLong = QStringLiteral("/home/user");
    for (int segment = 0; segment < 150; ++segment)
        veryLong += QStringLiteral("/a folder name that goes on and on");
    // whole says whether the folder should appear uncut; the line-break case still counts as
    // whole, because it is compared with the folder's single-line form.
    const struct
    {
        const char* name;
        QString folder;
        bool whole;
    } cases[] = {
        {"short", QStringLiteral("/home/user/Pictures"), true},
        {"long", QStringLiteral("/home/someone/Pictures/Screenshots/Work in progress/Project Orrilo/December 2026"),
         false},
        {"very long", veryLong + QStringLiteral("/Screenshots"), false},
        {"one long name", QStringLiteral("/home/user/") + QString(300, QLatin1Char('x')), false},
        {"a line break in a name", QStringLiteral("/home/user/Shots\nof today"), true},
    };
    // The timeout text names the folder between these two fixed pieces; tests cut the name out
    // between them.
    const QString lead = QStringLiteral(", or save a screenshot into ");
    const QString tail = QStringLiteral(", then Orrilo will pick it up.");
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The fixture lives across iterations, so completions from the previous case must be
        // cleared; open() rebinds the handler to the new view.
        completions.clear();
        auto view = open(OrriloOnboardingStep::firstScreenshot, testCase.folder);
        ASSERT_TRUE(settled(*view, OrriloOnboardingStep::firstScreenshot));
        auto* last = qobject_cast<FirstScreenshotStepView*>(view->activeStepView());
        ASSERT_TRUE(last);
        EXPECT_FALSE(view->primaryButton()->isEnabled());
        EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Waiting for screenshot..."));
        // Before the timeout the status does not name the folder.
        EXPECT_FALSE(last->captureStatusView()->text().contains(lead));

        handler(OnboardingLiveEvent::captureTimeout());
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->primaryButton()->isEnabled(); }, 2000));
        EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Start Using Orrilo"));
        // Lets queued events run so the status has laid out its new text before its lines and size
        // are measured.
        QCoreApplication::processEvents();

        CaptureStatusView* status = last->captureStatusView();
        const QString text = status->text();
        ASSERT_TRUE(text.startsWith(QStringLiteral("Still waiting. Use "))) << text.toStdString();
        ASSERT_TRUE(text.endsWith(tail)) << text.toStdString();
        const qsizetype start = text.indexOf(lead);
        ASSERT_GE(start, 0) << text.toStdString();
        // Takes everything between lead and tail. With a 120-character text and the lead found at
        // 50, the name starts at 50 + 28 = 78 and is 120 - 30 - 50 - 28 = 12 characters long,
        // ending where the 30-character tail begins.
        const QString named = text.mid(start + lead.size(), text.size() - tail.size() - start - lead.size());
        // The expected uncut form; comparing with it rather than the raw folder lets the
        // line-break case pass, since named must hold no newline.
        const QString shown = FileNameDisplay::singleLine(testCase.folder);
        if (testCase.whole) {
            EXPECT_EQ(named, shown);
        } else {
            // The start and the end of the path stay; the middle gives way.
            EXPECT_LT(named.size(), shown.size());
            // Exactly one horizontal ellipsis (U+2026): the text before it must begin the full
            // name and the text after it must end it, and at least 20 characters must remain.
            EXPECT_EQ(named.count(QChar(0x2026)), 1) << named.toStdString();
            EXPECT_TRUE(shown.startsWith(named.section(QChar(0x2026), 0, 0))) << named.toStdString();
            EXPECT_TRUE(shown.endsWith(named.section(QChar(0x2026), 1))) << named.toStdString();
            EXPECT_GE(named.size(), 20) << named.toStdString();
        }
        EXPECT_FALSE(named.contains(QLatin1Char('\n')));

        // Two lines at most, none wider than 430 points, and together the whole text.
        const auto lines = status->timeoutLines();
        EXPECT_LE(lines.size(), 2);
        // A path gives way only where the text needs both lines.
        if (!testCase.whole)
            EXPECT_EQ(lines.size(), 2);
        QString joined;
        for (const auto& line : lines) {
            EXPECT_LE(line.width, CaptureStatusView::timeoutTextWidth) << line.text.toStdString();
            joined += line.text;
        }
        // Spaces are removed on both sides because a break between lines can swallow the space at
        // that point; otherwise the lines must rebuild the text exactly.
        EXPECT_EQ(joined.remove(QLatin1Char(' ')), QString(text).remove(QLatin1Char(' ')));
        // The path keeps to one line, so that it reads from its start.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
            return line.text.contains(named);
        })) << text.toStdString();
        // The view has the room its text needs, and nothing of the window is cut off.
        EXPECT_GE(status->width(), status->sizeHint().width());
        EXPECT_GE(status->height(), status->sizeHint().height());
        // An empty list means no widget in the window is cut off by its parent.
        EXPECT_EQ(clippedWidgets(view.get()), QStringList());

        // After the timeout the button completes the onboarding just as a detected capture would.
        QTest::mouseClick(view->primaryButton(), Qt::LeftButton);
        EXPECT_EQ(completions, QList<OnboardingCompletionAction>{OnboardingCompletionAction::startUsingOrrilo});
    }
}

// Checks that every tab stop on the permissions step shows focus, both before and after the
// permissions are granted.
TEST_F(OnboardingView, EveryTabStopOfThePermissionsStepShowsWhereItIs)
{
    auto view = open(OrriloOnboardingStep::permissions);
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    auto* permissions = qobject_cast<PermissionsStepView*>(view->activeStepView());
    ASSERT_TRUE(permissions);
    QWidget* toggle = view->findChild<LaunchSetupCard*>()->toggle();
    const QList<QWidget*> rows{permissions->screenRecordingRow()->button(), permissions->desktopFolderRow()->button()};

    // Continue waits for both permissions: the rows' buttons and the switch, round and round.
    EXPECT_EQ(KeyboardFocus::invisibleTabStops(view.get()), QStringList());
    // Focusing the toggle by Tab makes tabStops list the stops that follow it: while Continue is
    // disabled, Tab wraps straight back to the rows.
    toggle->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(KeyboardFocus::tabStops(view.get()), (QList<QWidget*>{rows[0], rows[1], toggle}));

    // Granted, Continue comes straight after the switch.
    view->state().apply(OnboardingLiveEvent::screenRecordingChanged(true));
    view->state().apply(OnboardingLiveEvent::desktopFolderAccessChanged(true));
    QApplication::processEvents();
    ASSERT_TRUE(view->primaryButton()->isEnabled());
    EXPECT_EQ(KeyboardFocus::invisibleTabStops(view.get()), QStringList());
    // Focus is set on the toggle again, so the listed stops start after it: Continue now comes
    // first, followed by the title, which is never a stop, then the two rows and the toggle, four
    // in all.
    toggle->setFocus(Qt::TabFocusReason);
    const QList<QWidget*> stops = KeyboardFocus::tabStops(view.get());
    ASSERT_FALSE(stops.isEmpty());
    EXPECT_EQ(stops.front(), view->primaryButton());
    EXPECT_EQ(stops.size(), 4);
    EXPECT_TRUE(stops.contains(rows[0]) && stops.contains(rows[1]));

    // Return still takes the user on from wherever the keyboard is.
    QTest::keyClick(toggle, Qt::Key_Return);
    EXPECT_TRUE(settled(*view, OrriloOnboardingStep::demo));
}

TEST_F(OnboardingView, ResumesAtTheStoredStepWithItsDotAndReportsIt)
{
    // Opening at a stored step reports only that step and moves the indicator's dot there.
    auto view = open(OrriloOnboardingStep::demo);
    EXPECT_EQ(view->stepIndicator()->current(), OrriloOnboardingStep::demo);
    EXPECT_EQ(steps, QList<OrriloOnboardingStep>{OrriloOnboardingStep::demo});
    EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Next"));
}

TEST_F(OnboardingView, ThePermissionsStepKeepsAllItsPartsInsideTheStepArea)
{
    auto view = open(OrriloOnboardingStep::permissions);
    auto* permissions = qobject_cast<PermissionsStepView*>(view->activeStepView());
    ASSERT_TRUE(permissions);
    // The area is placed at the origin because children report their geometry relative to the step
    // view.
    const QRect area(QPoint(0, 0), FloatingThumbnailOnboardingView::stepAreaRect().size());
    QRect previous;
    for (QWidget* child : permissions->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        SCOPED_TRACE(child->metaObject()->className());
        EXPECT_TRUE(area.contains(child->geometry())) << child->geometry().bottom();
        // Each child is at least as tall as its height-for-width at its current width, or of any
        // height when it has none.
        EXPECT_GE(child->height(), child->hasHeightForWidth() ? child->heightForWidth(child->width()) : 0);
    }
    EXPECT_LT(permissions->screenRecordingRow()->geometry().bottom(),
              permissions->desktopFolderRow()->geometry().top());
}

TEST_F(OnboardingView, ThePermissionsStepShowsEveryTextWholeInItsColumnAtTheDefaultFont)
{
    auto view = open(OrriloOnboardingStep::permissions);
    auto* step = qobject_cast<PermissionsStepView*>(view->activeStepView());
    ASSERT_TRUE(step);
    // The illustration, centred in its column, beside the texts and cards of the other column.
    auto* illustration = step->findChild<PermissionsIllustration*>();
    ASSERT_TRUE(illustration);
    // The illustration fills a 260 by 286 column at the left edge, centred vertically: for a step
    // 400 high its top would be (400 - 286) / 2 = 57.
    EXPECT_EQ(illustration->geometry(), QRect(0, (step->height() - 286) / 2, 260, 286));
    const QList<OnboardingTextBlock*> texts = step->findChildren<OnboardingTextBlock*>();
    // The test relies on findChildren returning the three text blocks in the order title, body,
    // helper.
    ASSERT_EQ(texts.size(), 3);
    OnboardingTextBlock* title = texts[0];
    OnboardingTextBlock* body = texts[1];
    OnboardingTextBlock* helper = texts[2];
    EXPECT_EQ(helper->text(), QStringLiteral("On X11 no permission is needed for screenshot capture."));
    EXPECT_EQ(body->text(), QStringLiteral("Orrilo only asks for the minimum permissions required to take "
                                           "screenshots.\n\nWe do not track, record, or upload anything from your "
                                           "screen. Everything stays local on your computer."));
    const QList<QWidget*> column{
        title, body, step->screenRecordingRow(), step->desktopFolderRow(), helper, step->launchSetupCard()};
    int previousBottom = -1;
    for (QWidget* part : column) {
        SCOPED_TRACE(part->metaObject()->className());
        // Every part of the text column starts at 260 + 28 = 288, just past the illustration and a
        // gap, and runs to the step's right edge.
        EXPECT_EQ(part->x(), 260 + 28);
        EXPECT_EQ(part->geometry().right(), step->width() - 1);
        // Each part must start strictly below the previous one, so none overlap; -1 lets the first
        // part start at row 0.
        EXPECT_GT(part->y(), previousBottom);
        EXPECT_GE(part->height(), part->heightForWidth(part->width()));
        previousBottom = part->geometry().bottom();
    }
    EXPECT_LE(previousBottom, step->height() - 1);
    // The note keeps its line spacing; no text is cut short.
    EXPECT_EQ(body->style().lineSpacing, 7);
    for (OnboardingTextBlock* text : texts) {
        SCOPED_TRACE(text->text().toStdString());
        // The wrapped lines, joined and with whitespace simplified, must equal the text with its
        // newlines made spaces, so no word is dropped by the wrapping.
        const QString shown = text->lines(text->width()).join(QLatin1Char(' ')).simplified();
        EXPECT_EQ(shown, QString(text->text()).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified());
    }
    for (PermissionRow* row : {step->screenRecordingRow(), step->desktopFolderRow()}) {
        SCOPED_TRACE(row->inputs().title.toStdString());
        // A row's description fits in two lines and rejoins to the exact description, so its
        // breaks fall only at single spaces.
        EXPECT_LE(row->descriptionLines().size(), 2);
        EXPECT_EQ(row->descriptionLines().join(QLatin1Char(' ')), row->inputs().description);
    }
    EXPECT_EQ(step->launchSetupCard()->descriptionText(), QStringLiteral("Keep Orrilo ready whenever you log in."));
}

// A standalone test without the fixture; the view is built but never shown, because only the row's
// title is read.
TEST(OnboardingPermissions, TheFolderRowSpeaksOfTheDesktopItIsGiven)
{
    TestEnvironment environment;
    AppSettings settings{*UserDefaults::suite(QStringLiteral("onboarding.desktop")), std::nullopt,
                         MainBundle(QStringLiteral("/opt/orrilo"), QStringLiteral("/opt/orrilo/orrilo"), {})};
    const QString given = environment.path(QStringLiteral("Schreibtisch"));
    const struct
    {
        QString watched;
        QString title;
    } cases[] = {
        {given + QLatin1Char('/'), QStringLiteral("Desktop Folder Access")},
        // The process's own Desktop is not the one given: named like any other folder.
        {environment.home() + QStringLiteral("/Desktop"), QStringLiteral("Desktop Folder")},
        {environment.path(QStringLiteral("Screenshots")), QStringLiteral("Screenshots Folder")},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.watched.toStdString());
        OnboardingViewState::Requests requests;
        // testCase and given are captured by reference, which holds because each view is destroyed
        // at the end of its iteration.
        requests.screenshotFolder = [&testCase] { return testCase.watched; };
        requests.desktopFolder = [&given] { return given; };
        FloatingThumbnailOnboardingView view(QStringLiteral("Orrilo"), settings, OrriloOnboardingStep::permissions,
                                             std::move(requests));
        // The step view already exists right after construction, without showing the window.
        auto* permissions = qobject_cast<PermissionsStepView*>(view.activeStepView());
        ASSERT_TRUE(permissions);
        EXPECT_EQ(permissions->desktopFolderRow()->inputs().title, testCase.title);
    }
}
