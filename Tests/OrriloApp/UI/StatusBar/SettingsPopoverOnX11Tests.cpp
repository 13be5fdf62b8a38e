// The settings popover on the session's X server, driven by xdotool as a user drives it: the
// window system's own clicks, double clicks and wheel turns.
#include "OrriloPlatform/Windows/Popover.h"
#include "UI/StatusBar/SettingsPopoverView.h"
#include "UI/StatusBar/StatusMenuPopoverView.h"
#include "UI/StatusBar/StepperControl.h"
#include "UI/StatusBar/SymbolCircleButton.h"

#include "StatusBarFixture.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test starts with the settings popover open on a real X server. SetUp skips the test unless
// Qt runs on the xcb platform and xdotool is on the PATH, because every input goes through xdotool
// rather than through Qt's synthetic events.
class SettingsOnX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs xdotool";
        // The settings button lives on the action view, so the action popover has to be toggled
        // open before the button can be clicked. The wait for the window to be exposed comes last:
        // xdotool moves the real pointer, and that pointer can only land on a window the server
        // has mapped.
        controller = fixture.make();
        controller->togglePopover();
        ASSERT_TRUE(controller->actionPopover()->isShown());
        QWidget* settingsButton = controller->actionView()->settingsButton();
        QTest::mouseClick(settingsButton, Qt::LeftButton, {}, settingsButton->rect().center());
        ASSERT_TRUE(controller->settingsPopover()->isShown());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->settingsPopover()->window()));
        view = controller->settingsView();
    }

    // Runs xdotool and waits up to 10 seconds for it to exit, failing on a timeout or on a
    // non-zero exit code and printing xdotool's stderr. Because this is a helper, a failed ASSERT
    // returns only from here and not from the calling test.
    static void xdotool(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral("xdotool"), arguments);
        ASSERT_TRUE(process.waitForFinished(10000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    // Moves the pointer onto the widget's point, once the page shows it.
    void pointAt(QWidget* widget, QPoint point)
    {
        // Scrolls the page first so that mapToGlobal gives a point that is actually on screen.
        // processEvents lets the scroll take effect before the point is mapped; without it the
        // pointer could land where the widget was before the scroll.
        view->scrollArea()->ensureWidgetVisible(widget);
        QCoreApplication::processEvents();
        const QPoint screen = widget->mapToGlobal(point);
        xdotool({QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y())});
    }

    StatusBarFixture fixture;
    std::unique_ptr<StatusBarController> controller;
    SettingsPopoverView* view = nullptr;
};

} // namespace

// Starting from 10, three quick presses on the up arrow should give 13, and three on the down
// arrow should then bring it back to 10. Because the presses are 60 ms apart, Qt reads the second
// one as the second press of a double click, and that press must still count as a step.
TEST_F(SettingsOnX11, EveryQuickPressOnAStepperArrowIsOneStep)
{
    fixture.settings->setMaxHistory(10);
    QCoreApplication::processEvents();
    auto* stepper = qobject_cast<StepperControl*>(view->control(QStringLiteral("Max history")));
    ASSERT_TRUE(stepper);
    QWidget* arrows = stepper->arrows();
    struct Case
    {
        const char* name;
        QPoint point;
        qint64 expected;
    };
    // Three presses 60 ms apart: the second is the second press of a double click.
    const Case cases[] = {{"up", QPoint(arrows->width() / 2, arrows->height() / 4), 13},
                          {"down", QPoint(arrows->width() / 2, arrows->height() * 3 / 4), 10}};
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        pointAt(arrows, testCase.point);
        // xdotool clicks button 1 three times with a 60 ms delay between clicks.
        xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("3"), QStringLiteral("--delay"),
                 QStringLiteral("60"), QStringLiteral("1")});
        // The value arrives asynchronously from the X server, so the test polls for up to 3
        // seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.settings->maxHistory() == testCase.expected; }, 3000))
            << fixture.settings->maxHistory();
        // Wait out the double-click time: the next case starts with a single click.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
        // Checking again after the wait makes sure no late event added an extra step.
        EXPECT_EQ(fixture.settings->maxHistory(), testCase.expected);
    }
}

// In X11, wheel turns arrive as button 4 (up) and button 5 (down). Over each picker, one turn must
// move the page, and the whole defaults store must match the snapshot taken before the loop.
TEST_F(SettingsOnX11, AWheelTurnOverAPickerScrollsThePageAndLeavesTheSetting)
{
    QScrollBar* scroll = view->scrollArea()->verticalScrollBar();
    const QVariantMap stored = fixture.defaults.dictionaryRepresentation();
    for (const char* label : {"Mode", "Island size", "Location Mode", "Duration"}) {
        SCOPED_TRACE(label);
        QWidget* picker = view->control(QString::fromUtf8(label));
        ASSERT_TRUE(picker);
        pointAt(picker, picker->rect().center());
        // Down where the page can still go down, else up.
        const int before = scroll->value();
        // The test turns the wheel down when the page can still move down, and up otherwise. If
        // the page is already at its maximum, a downward turn would leave `value` unchanged and
        // the wait would time out.
        const bool down = before < scroll->maximum();
        xdotool({QStringLiteral("click"), down ? QStringLiteral("5") : QStringLiteral("4")});
        EXPECT_TRUE(QTest::qWaitFor([&] { return scroll->value() != before; }, 3000));
        QCoreApplication::processEvents();
        EXPECT_EQ(fixture.defaults.dictionaryRepresentation(), stored);
    }
    // After all the turns, the settings keep the values the fixture started with.
    EXPECT_EQ(fixture.settings->islandSize(), IslandSize::extraSmall);
    EXPECT_EQ(fixture.settings->islandDurationMode(), IslandDurationMode::timed);
    EXPECT_EQ(fixture.settings->detectLocationMode(), ScreenshotLocationMode::automatic);
}
