/*
 * Keyboard tests for the status bar's action and settings popovers. They cover Tab order and focus
 * rings; Space, Return and Enter on each control; arrow keys on the duration picker; Escape
 * handing the keyboard back; and the folder chooser returning focus to its button. OpenActions
 * builds a controller from StatusBarFixture, opens the action popover and waits until its window
 * is active, which every Tab and key press below depends on. fixture.calls records what the
 * controls asked for. Several tests save renders of focused controls in light and dark, and one
 * compares grabs taken with and without focus to measure the ring's contrast.
 */
#include "OrriloPlatform/Desktop/ScreenshotSaveLocation.h"
#include "OrriloPlatform/Storage/Bookmark.h"
#include "OrriloPlatform/Windows/Popover.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "Services/ScreenshotLocationResolver.h"
#include "UI/Common/FocusRing.h"
#include "UI/StatusBar/ActionCard.h"
#include "UI/StatusBar/ProminentButton.h"
#include "UI/StatusBar/SegmentedPicker.h"
#include "UI/StatusBar/SettingsPopoverView.h"
#include "UI/StatusBar/StatusMenuPopoverView.h"
#include "UI/StatusBar/SymbolCircleButton.h"

#include "KeyboardFocus.h"
#include "MarkPixels.h"
#include "RenderOutput.h"
#include "StatusBarFixture.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The status bar with its action popover open and holding the keyboard.
struct OpenActions
{
    explicit OpenActions(bool dark = false)
    {
        // Set before make(), so the controller is built in that appearance.
        fixture.dark = dark;
        controller = fixture.make();
        controller->togglePopover();
        window = controller->actionPopover()->window();
        // Key events go to the active window, so the popover must be active before any Tab is
        // pressed.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }

    StatusMenuPopoverView* view() const { return controller->actionView(); }
    QList<QWidget*> controls() const
    {
        // Listed in the order Tab is expected to visit them; the first holds the keyboard when the
        // popover opens.
        return {view()->settingsButton(), view()->captureCard(), view()->editorCard(), view()->islandButton()};
    }
    // Tabs round until `control` has the keyboard; whether it got there.
    bool tabTo(QWidget* control) const
    {
        // Eight presses, twice the four controls, reach any of them from any start as Tab wraps
        // round; the result is false if the control is never reached.
        for (int press = 0; press < 8 && QApplication::focusWidget() != control; ++press)
            KeyboardFocus::pressTab(window);
        return QApplication::focusWidget() == control;
    }
    // Opens the settings from the gear with the keyboard: their window once it holds the keyboard.
    QWidget* openSettings() const
    {
        if (!tabTo(view()->settingsButton()))
            return nullptr;
        // Returns nullptr if the gear cannot be reached or the settings window never becomes
        // active.
        QTest::keyClick(view()->settingsButton(), Qt::Key_Space);
        QWidget* settings = controller->settingsPopover()->window();
        if (!QTest::qWaitForWindowActive(settings))
            return nullptr;
        // Lets focus settle after activation, before the caller checks which control holds it.
        QApplication::processEvents();
        return settings;
    }

    StatusBarFixture fixture;
    // Declared after `fixture`, so it is destroyed before the fixture it was made from.
    std::unique_ptr<StatusBarController> controller;
    QWidget* window = nullptr;
};

} // namespace

TEST(PopoverKeyboard, TabWalksTheActionsInReadingOrderEachWithItsRing)
{
    OpenActions actions;
    const QList<QWidget*> order = actions.controls();
    // Opened, the keyboard is on the first control, the gear; Tab goes on round, Shift+Tab back.
    ASSERT_EQ(QApplication::focusWidget(), order.front());
    const QList<QWidget*> forwards = KeyboardFocus::tabStops(actions.window);
    // Both lists are expected to start after the control holding the keyboard and end back at it:
    // forwards from the gear gives 1, 2, 3, 0, and backwards gives 3, 2, 1, 0.
    EXPECT_EQ(forwards, (QList<QWidget*>{order[1], order[2], order[3], order[0]}));
    const QList<QWidget*> backwards = KeyboardFocus::tabStops(actions.window, true);
    EXPECT_EQ(backwards, (QList<QWidget*>{order[3], order[2], order[1], order[0]}));

    for (QWidget* control : order) {
        SCOPED_TRACE(KeyboardFocus::describe(control).toStdString());
        ASSERT_TRUE(actions.tabTo(control));
        // Exactly one ring is shown at a time: on the control Tab reached, and on none of the
        // others.
        for (QWidget* other : order)
            EXPECT_EQ(FocusRing::isShown(other), other == control) << KeyboardFocus::describe(other).toStdString();
    }
    // None of the tab stops may be one the user cannot see.
    EXPECT_EQ(KeyboardFocus::invisibleTabStops(actions.window), QStringList());

    // A click takes no keyboard and shows no ring.
    QTest::mouseClick(actions.view()->islandButton(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(FocusRing::isShown(actions.view()->islandButton()));
}

TEST(PopoverKeyboard, SpaceAndReturnActOnTheControlThatHasTheKeyboard)
{
    struct Case
    {
        const char* name;
        // A function rather than a widget, so each case picks its control from the fresh view
        // built inside the loop.
        QWidget* (*control)(StatusMenuPopoverView*);
        Qt::Key key;
        QString call;
    };
    const Case cases[] = {
        {"capture card, Space", [](StatusMenuPopoverView* v) -> QWidget* { return v->captureCard(); }, Qt::Key_Space,
         QStringLiteral("screenshot")},
        {"capture card, Return", [](StatusMenuPopoverView* v) -> QWidget* { return v->captureCard(); }, Qt::Key_Return,
         QStringLiteral("screenshot")},
        {"editor card, Return", [](StatusMenuPopoverView* v) -> QWidget* { return v->editorCard(); }, Qt::Key_Return,
         QStringLiteral("editor")},
        {"editor card, keypad Enter", [](StatusMenuPopoverView* v) -> QWidget* { return v->editorCard(); },
         Qt::Key_Enter, QStringLiteral("editor")},
        {"island button, Space", [](StatusMenuPopoverView* v) -> QWidget* { return v->islandButton(); }, Qt::Key_Space,
         QStringLiteral("island")},
        {"island button, Return", [](StatusMenuPopoverView* v) -> QWidget* { return v->islandButton(); },
         Qt::Key_Return, QStringLiteral("island")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case gets a fresh popover, because acting on a control closes it.
        OpenActions actions;
        QWidget* control = test.control(actions.view());
        ASSERT_TRUE(actions.tabTo(control));
        QTest::keyClick(control, test.key);
        // Exactly the one call named by the case, after which the popover has closed.
        EXPECT_EQ(actions.fixture.calls, QStringList{test.call});
        EXPECT_FALSE(actions.controller->actionPopover()->isShown());
    }
}

TEST(PopoverKeyboard, TheGearOpensTheSettingsWhoseLastControlIsQuitOneShiftTabAway)
{
    // Both Space and Return must open the settings from the gear.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(int(key));
        OpenActions actions;
        ASSERT_TRUE(actions.tabTo(actions.view()->settingsButton()));
        QTest::keyClick(actions.view()->settingsButton(), key);
        ASSERT_TRUE(actions.controller->settingsPopover()->isShown());
        // The action popover gives way to the settings popover.
        EXPECT_FALSE(actions.controller->actionPopover()->isShown());
        QWidget* settings = actions.controller->settingsPopover()->window();
        ASSERT_TRUE(QTest::qWaitForWindowActive(settings));

        // Opened, the keyboard is on its first control. Every stop shows where it is, and "Quit
        // Orrilo" is the last of them: one Shift+Tab away, and Space presses it.
        QWidget* first = QApplication::focusWidget();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->window(), settings);
        EXPECT_EQ(KeyboardFocus::invisibleTabStops(settings), QStringList());
        const QList<QWidget*> stops = KeyboardFocus::tabStops(settings);
        ASSERT_GE(stops.size(), 2);
        QWidget* quit = actions.controller->settingsView()->control(QStringLiteral("Quit Orrilo"));
        // The stop list ends at the control that already has the keyboard, and Quit comes just
        // before it, so one Shift+Tab from `first` lands on Quit.
        EXPECT_EQ(stops.back(), first);
        EXPECT_EQ(stops[stops.size() - 2], quit);
        ASSERT_EQ(QApplication::focusWidget(), first);
        KeyboardFocus::pressTab(settings, true);
        ASSERT_EQ(QApplication::focusWidget(), quit);
        QTest::keyClick(quit, Qt::Key_Space);
        // The press is recorded as the single call "quit".
        EXPECT_EQ(actions.fixture.calls, QStringList{QStringLiteral("quit")});
    }
}

TEST(PopoverKeyboard, TheDurationSegmentsAreAStopWhoseArrowsPickTheNeighbour)
{
    OpenActions actions;
    actions.fixture.settings->setIslandDurationMode(IslandDurationMode::timed);
    // Starts the picker at 10, between its ends, so both arrows have a neighbour to pick.
    actions.fixture.settings->setIslandDurationSeconds(10);
    ASSERT_TRUE(actions.tabTo(actions.view()->settingsButton()));
    QTest::keyClick(actions.view()->settingsButton(), Qt::Key_Space);
    QWidget* settings = actions.controller->settingsPopover()->window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
    QApplication::processEvents();
    auto* duration =
        qobject_cast<SegmentedPicker*>(actions.controller->settingsView()->control(QStringLiteral("Duration")));
    ASSERT_NE(duration, nullptr);
    ASSERT_TRUE(KeyboardFocus::tabStops(settings).contains(duration));
    // Up to forty presses, to get past every stop that comes before the picker on the settings
    // page.
    for (int press = 0; press < 40 && QApplication::focusWidget() != duration; ++press)
        KeyboardFocus::pressTab(settings);
    ASSERT_EQ(QApplication::focusWidget(), duration);
    EXPECT_TRUE(FocusRing::isShown(duration));
    struct Step
    {
        Qt::Key key;
        double seconds;
    };
    // Right and Left pick the segment beside the selected one, and stop at the ends.
    for (const Step& step :
         {Step{Qt::Key_Right, 30}, Step{Qt::Key_Right, 60}, Step{Qt::Key_Right, 60}, Step{Qt::Key_Left, 30},
          Step{Qt::Key_Left, 10}, Step{Qt::Key_Left, 3}, Step{Qt::Key_Left, 3}}) {
        // From 10, Right gives 30 and then 60, and a further Right stays at 60; Left walks back
        // through 30 and 10 to 3 and then stays at 3.
        QTest::keyClick(duration, step.key);
        EXPECT_EQ(actions.fixture.settings->islandDurationSeconds(), step.seconds);
    }
}

TEST(PopoverKeyboard, EscapeClosesThePopoverAndGivesTheKeyboardBack)
{
    StatusBarFixture fixture;
    auto controller = fixture.make();
    // A window of its own with a focused field, standing in as the place the keyboard was before
    // the popover opened.
    QWidget host;
    auto* field = new QLineEdit(&host);
    // A second focusable control, so the field getting the keyboard back is not merely the only
    // choice the window has.
    new QPushButton(QStringLiteral("Other"), &host);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());

    controller->togglePopover();
    QWidget* window = controller->actionPopover()->window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // One Tab, so a control inside the popover holds the keyboard when Escape is pressed.
    KeyboardFocus::pressTab(window);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(controller->actionPopover()->isShown());
    // Waited for, because the host window has to become active again before its field gets the
    // keyboard back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, 2000));
}

TEST(PopoverKeyboard, RendersTheActionsWithTheRingLightAndDark)
{
    for (const bool dark : {false, true}) {
        // Lives for the whole iteration and is built before OpenActions, so the popover is
        // created, and destroyed, under that appearance.
        RenderOutput::DarkAppearance appearance(dark);
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        OpenActions actions(dark);
        struct Shot
        {
            QWidget* control;
            const char* name;
        };
        for (const Shot& shot :
             {Shot{actions.view()->settingsButton(), "gear"}, Shot{actions.view()->editorCard(), "editor-card"},
              Shot{actions.view()->islandButton(), "island-button"}}) {
            // Brought there by Tab, even when it had the keyboard from the opening.
            KeyboardFocus::pressTab(actions.window);
            ASSERT_TRUE(actions.tabTo(shot.control));
            ASSERT_TRUE(FocusRing::isShown(shot.control));
            EXPECT_TRUE(
                RenderOutput::save(RenderOutput::onBackdrop(RenderOutput::grab(actions.window), dark),
                                   QStringLiteral("action-popover-focus-%1").arg(QLatin1String(shot.name)) + suffix));
        }

        // The settings, opened from the gear by the keyboard: the duration segments and, at the
        // page's end, Quit, each as Tab brings it.
        actions.fixture.settings->setIslandDurationMode(IslandDurationMode::timed);
        // The action popover is still open here, so the gear is reached by Tab once more.
        ASSERT_TRUE(actions.tabTo(actions.view()->settingsButton()));
        QTest::keyClick(actions.view()->settingsButton(), Qt::Key_Space);
        QWidget* settings = actions.controller->settingsPopover()->window();
        ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
        QApplication::processEvents();
        for (const char* label : {"Duration", "Quit Orrilo"}) {
            QWidget* control = actions.controller->settingsView()->control(QString::fromLatin1(label));
            ASSERT_NE(control, nullptr);
            // Tab goes on from wherever the previous label left the keyboard, for up to forty
            // presses.
            for (int press = 0; press < 40 && QApplication::focusWidget() != control; ++press)
                KeyboardFocus::pressTab(settings);
            ASSERT_EQ(QApplication::focusWidget(), control);
            // The first word, lower-cased: "Duration" gives "duration" and "Quit Orrilo" gives
            // "quit".
            const QString name = QString::fromLatin1(label).section(QLatin1Char(' '), 0, 0).toLower();
            EXPECT_TRUE(RenderOutput::save(RenderOutput::onBackdrop(RenderOutput::grab(settings), dark),
                                           QStringLiteral("settings-popover-focus-") + name + suffix));
        }
    }
}

namespace {

// Tabs in `window` until `control` has the keyboard; whether it got there.
bool tabInto(QWidget* window, QWidget* control)
{
    // Up to forty presses; the result is false if the control is never reached.
    for (int press = 0; press < 40 && QApplication::focusWidget() != control; ++press)
        KeyboardFocus::pressTab(window);
    return QApplication::focusWidget() == control;
}

} // namespace

TEST(PopoverKeyboard, TheSettingsRingsStandOutFromTheirSectionsAndTheFirstShowsAtOnce)
{
    for (const bool dark : {false, true}) {
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        SCOPED_TRACE(look.toStdString());
        OpenActions actions(dark);
        // Set before the settings open; the labels walked below include Choose Manual Folder.
        actions.fixture.settings->setDetectLocationMode(ScreenshotLocationMode::manual);
        QWidget* settings = actions.openSettings();
        ASSERT_TRUE(settings);
        SettingsPopoverView* view = actions.controller->settingsView();

        // Opened from the keyboard, the first control has it and shows so at once.
        QWidget* first = view->control(QStringLiteral("Enable Orrilo"));
        EXPECT_EQ(QApplication::focusWidget(), first);
        EXPECT_TRUE(FocusRing::isShown(first));

        // Each kind of control as Tab brings it: its ring against the section around it.
        for (const char* label : {"Launch at login", "Max history", "Mode", "Pinned keeps island visible",
                                  "Choose Manual Folder", "Quit Orrilo"}) {
            SCOPED_TRACE(label);
            QWidget* control = view->control(QString::fromLatin1(label));
            ASSERT_NE(control, nullptr);
            ASSERT_TRUE(tabInto(settings, control));
            // The same window is grabbed with and without the keyboard on the control. Focus is
            // then given back with Tab as its reason, so the walk goes on from this control.
            const QImage focused = RenderOutput::grab(settings);
            control->clearFocus();
            QApplication::processEvents();
            const QImage unfocused = RenderOutput::grab(settings);
            control->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            // The pixels that differ between the two grabs are taken as the ring. At least one
            // must differ, and its contrast must be at least 3; its colour is printed on failure.
            const MarkPixels::Mark ring = MarkPixels::between(unfocused, focused);
            ASSERT_GT(ring.pixels, 0);
            EXPECT_GE(ring.contrast, 3.0) << ring.color.name().toStdString();
            // "Pinned keeps island visible" becomes "pinned-keeps-island-visible".
            const QString name = QString::fromLatin1(label).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
            EXPECT_TRUE(RenderOutput::save(RenderOutput::onBackdrop(focused, dark),
                                           QStringLiteral("settings-popover-ring-%1-%2").arg(name, look)));
        }
    }
}

TEST(PopoverKeyboard, AfterTheFolderChooserTheSettingsComeBackWithTheKeyboardOnItsButton)
{
    struct Case
    {
        const char* name;
        bool choose;
    };
    for (const Case& test : {Case{"a folder chosen with Return", true}, Case{"cancelled with Escape", false}}) {
        SCOPED_TRACE(test.name);
        OpenActions actions;
        StatusBarFixture& fixture = actions.fixture;
        // Built for DesktopEnvironment::other, with a predicate that answers false for every path
        // it is given.
        ScreenshotSaveLocation location({DesktopEnvironment::other, nullptr, [](const QString&) { return false; }});
        // Resolves the folder through the real resolver from the fixture's settings, so the
        // bookmark stored below is what the view reports.
        fixture.resolveFolder = [&] {
            return ScreenshotLocationResolver::resolveFolder(*fixture.settings, OrriloReleaseTestConfiguration({}),
                                                             location);
        };
        const QString before = fixture.environment.path(QStringLiteral("Before"));
        const QString chosen = fixture.environment.path(QStringLiteral("Chosen"));
        ASSERT_TRUE(QDir().mkpath(before) && QDir().mkpath(chosen));
        // The manual folder starts as Before, which cancelling must leave unchanged.
        fixture.settings->setManualScreenshotFolderBookmark(*Bookmark::create(before, nullptr));
        fixture.settings->setDetectLocationMode(ScreenshotLocationMode::manual);
        QWidget* settings = actions.openSettings();
        ASSERT_TRUE(settings);
        QWidget* button = actions.controller->settingsView()->control(QStringLiteral("Choose Manual Folder"));
        ASSERT_TRUE(tabInto(settings, button));

        // The chooser, answered from the keyboard once it holds it.
        bool answered = false;
        // The file dialog runs modally inside the key click below, so it is answered from a timer
        // that polls every 20 ms.
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Acts once, and only when the active modal widget is the dialog, it is the active
            // window and some widget holds the keyboard, so the keys reach the dialog.
            if (answered || !dialog || !dialog->isActiveWindow() || !QApplication::focusWidget())
                return;
            answered = true;
            if (test.choose) {
                // fileNameEdit is the name field of Qt's widget-based file dialog; typing the full
                // path and pressing Return chooses that folder.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                name->setText(chosen);
                QTest::keyClick(name, Qt::Key_Return);
            } else {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            }
        });
        answer.start();
        // The click returns only once the dialog has closed, so `answered` is settled by the time
        // it does.
        QTest::keyClick(button, Qt::Key_Space);
        answer.stop();
        ASSERT_TRUE(answered);

        // The settings popover must come back, become active and give the keyboard to the button
        // again; on failure the message names the widget that holds it instead.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return actions.controller->settingsPopover()->isShown() && QApplication::activeWindow() == settings
                       && QApplication::focusWidget() == button;
            },
            5000))
            << KeyboardFocus::describe(QApplication::focusWidget()).toStdString();
        EXPECT_TRUE(FocusRing::isShown(button));
        // Choosing shows the new folder, while cancelling keeps Before.
        const QString expected = QStringLiteral("Current: ") + (test.choose ? chosen : before);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return actions.controller->settingsView()->currentFolderText() == expected; }, 2000))
            << actions.controller->settingsView()->currentFolderText().toStdString();
    }
}
