/*
 * Tests for SettingsPopoverView, built without showing a popover. A SettingsFixture that extends
 * StatusBarFixture builds each view from a folder callback, the fixture's settings and its
 * defaults, and logs the view's action signals into `calls`. Each test looks up controls by their
 * visible label through `control()` and drives them with clicks, keys, wheel events or resizes. It
 * then checks three things: what the defaults store holds, what the settings object reports, and
 * where the widgets sit on the page. Settings changed from outside reach the view only after an
 * event-loop pass, so most tests call processEvents between a write and a check.
 */
#include "Models/SettingsTable.h"
#include "UI/StatusBar/SegmentedPicker.h"
#include "UI/StatusBar/SettingsPopoverView.h"
#include "UI/StatusBar/SettingsSection.h"
#include "UI/StatusBar/StepperControl.h"
#include "UI/StatusBar/TwoLineLabel.h"

#include "ClippedWidgets.h"
#include "KeyboardFocus.h"
#include "QStringPrinter.h"
#include "RenderOutput.h"
#include "StatusBarFixture.h"

#include "OrriloPlatform/Desktop/LoginItem.h"
#include "OrriloPlatform/Desktop/ScreenshotSaveLocation.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "Services/ScreenshotLocationResolver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The `folder` member is declared before `view`, so it is initialised first. The view's folder
// callback reads `folder` each time it is called, which means a test can change the folder and the
// view picks it up the next time it asks.
struct SettingsFixture : StatusBarFixture
{
    QString folder = environment.path(QStringLiteral("Shots"));
    std::unique_ptr<SettingsPopoverView> view = makeView();

    std::unique_ptr<SettingsPopoverView> makeView()
    {
        auto made = std::make_unique<SettingsPopoverView>(
            QStringLiteral("Orrilo"), *settings, [this] { return folder; }, defaults, false);
        // Each action signal appends its own tag to `calls`, so a test can check both which
        // actions fired and in what order.
        QObject::connect(made.get(), &SettingsPopoverView::refreshLocationRequested,
                         [this] { calls << QStringLiteral("refresh"); });
        QObject::connect(made.get(), &SettingsPopoverView::updateCheckRequested,
                         [this] { calls << QStringLiteral("updates"); });
        QObject::connect(made.get(), &SettingsPopoverView::onboardingRequested,
                         [this] { calls << QStringLiteral("onboarding"); });
        QObject::connect(made.get(), &SettingsPopoverView::quitRequested, [this] { calls << QStringLiteral("quit"); });
        return made;
    }

    // Returns null when no control has that label or when the control is not a T, because
    // qobject_cast gives null when the type does not match.
    template <typename T>
    T* control(const QString& label)
    {
        return qobject_cast<T*>(view->control(label));
    }
};

} // namespace

// Checks the section titles in order, the fixed 360 x 560 size, and that each listed label
// resolves to a control.
TEST(SettingsPopover, ShowsTheSevenSectionsInOrder)
{
    SettingsFixture fixture;
    QStringList titles;
    for (SettingsSection* section : fixture.view->sections())
        titles << section->title();
    EXPECT_EQ(titles,
              (QStringList{"General", "Visibility", "Layout", "Screenshot UX", "Screenshot Folder", "Updates", "App"}));
    EXPECT_EQ(fixture.view->size(), QSize(360, 560));
    for (const char* label : {"Enable Orrilo", "Launch at login", "Pinned keeps island visible",
                              "Disable Floating Thumbnail", "Refresh Location", "Check for Updates",
                              "Restart Onboarding", "Quit Orrilo", "Mode", "Island size", "Location Mode", "Duration"})
        EXPECT_NE(fixture.view->control(QString::fromUtf8(label)), nullptr) << label;
}

// Every control writes its key as soon as it is used, with no apply step. Index 3 of Island size
// stores "large" and index 1 of Location Mode stores "manual".
TEST(SettingsPopover, EachControlWritesItsKeyAtOnce)
{
    SettingsFixture fixture;
    fixture.view->show();
    fixture.control<QCheckBox>(QStringLiteral("Enable Orrilo"))->click();
    EXPECT_EQ(fixture.defaults.object(QStringLiteral("settings.islandEnabled")), QVariant(false));
    fixture.control<QCheckBox>(QStringLiteral("Pinned keeps island visible"))->click();
    EXPECT_EQ(fixture.defaults.object(QStringLiteral("settings.pinnedKeepsVisible")), QVariant(false));
    fixture.control<QComboBox>(QStringLiteral("Island size"))->setCurrentIndex(3);
    EXPECT_EQ(fixture.defaults.stringForKey(QStringLiteral("settings.islandSize")), QStringLiteral("large"));
    fixture.control<QComboBox>(QStringLiteral("Location Mode"))->setCurrentIndex(1);
    EXPECT_EQ(fixture.defaults.stringForKey(QStringLiteral("settings.detectLocationMode")), QStringLiteral("manual"));
    auto* duration = fixture.control<SegmentedPicker>(QStringLiteral("Duration"));
    // A click at one eighth of the width lands in the middle of the first quarter of the picker;
    // the test expects that segment to store 3 seconds.
    QTest::mouseClick(duration, Qt::LeftButton, {}, QPoint(duration->width() / 8, duration->height() / 2));
    EXPECT_EQ(fixture.defaults.object(QStringLiteral("settings.islandDurationSeconds")), QVariant(3.0));

    // The stepper stays within 1 to 100.
    auto* stepper = fixture.control<StepperControl>(QStringLiteral("Max history"));
    // The processEvents call lets the stepper take the new value before it steps. Without it,
    // step() would work from the stale value.
    fixture.settings->setMaxHistory(100);
    QApplication::processEvents();
    // The value is clamped: 100 + 1 stays at 100 and 1 - 1 stays at 1. Then 1 + 1 stores 2, and
    // the stepper's label shows the new number.
    stepper->step(1);
    EXPECT_EQ(fixture.settings->maxHistory(), 100);
    fixture.settings->setMaxHistory(1);
    QApplication::processEvents();
    stepper->step(-1);
    EXPECT_EQ(fixture.settings->maxHistory(), 1);
    stepper->step(1);
    EXPECT_EQ(fixture.defaults.integerForKey(QStringLiteral("settings.maxHistory")), 2);
    EXPECT_EQ(stepper->labelText(), QStringLiteral("Max history: 2"));

    // The four buttons emit their signals in the order they are clicked.
    for (const char* label : {"Refresh Location", "Check for Updates", "Restart Onboarding", "Quit Orrilo"})
        fixture.control<QPushButton>(QString::fromUtf8(label))->click();
    EXPECT_EQ(fixture.calls, (QStringList{"refresh", "updates", "onboarding", "quit"}));
}

TEST(SettingsPopover, FollowsTheSettingsItShows)
{
    SettingsFixture fixture;
    fixture.view->show();
    QWidget* durationRow = fixture.view->control(QStringLiteral("Duration"))->parentWidget();
    EXPECT_TRUE(durationRow->isVisible());
    // In neverHide mode the Duration row is hidden. Switching back to timed shows it again.
    fixture.settings->setIslandDurationMode(IslandDurationMode::neverHide);
    QApplication::processEvents();
    EXPECT_FALSE(durationRow->isVisible());
    // The value 45 is stored before timed mode is restored, so when the picker reappears it is
    // showing a value none of its segments matches.
    fixture.settings->setIslandDurationSeconds(45);
    fixture.settings->setIslandDurationMode(IslandDurationMode::timed);
    QApplication::processEvents();
    EXPECT_TRUE(durationRow->isVisible());
    // A stored value outside the four options selects no segment.
    EXPECT_FALSE(fixture.control<SegmentedPicker>(QStringLiteral("Duration"))->selectedIndex().has_value());

    // The Choose Manual Folder button only shows in manual mode.
    auto* choose = fixture.control<QPushButton>(QStringLiteral("Choose Manual Folder"));
    EXPECT_FALSE(choose->isVisible());
    // The folder is set before the mode changes, so the refresh that follows the mode change reads
    // the long path. The path is "/srv/" followed by 120 x's, which is too long for one line.
    fixture.folder = QStringLiteral("/srv/") + QString(120, QLatin1Char('x')) + QStringLiteral("/Screenshots");
    fixture.settings->setDetectLocationMode(ScreenshotLocationMode::manual);
    QApplication::processEvents();
    EXPECT_TRUE(choose->isVisible());
    EXPECT_EQ(fixture.view->currentFolderText(), QStringLiteral("Current: ") + fixture.folder);
    // A long path is cut to two lines.
    auto* path = fixture.view->findChild<TwoLineLabel*>();
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->visibleLines().size(), 2);
    // The cut line ends in U+2026, the horizontal ellipsis character.
    EXPECT_TRUE(path->visibleLines().last().endsWith(QChar(0x2026)));
}

// Clicking the toggle starts a background write. While the write runs, the box stays unchecked and
// disabled. Once it finishes, the box shows the new wish and both table keys are set.
TEST(SettingsPopover, FloatingThumbnailSwitchAppliesInTheBackgroundThenShowsTheStoredWish)
{
    SettingsFixture fixture;
    fixture.view->show();
    auto* toggle = fixture.control<QCheckBox>(QStringLiteral("Disable Floating Thumbnail"));
    toggle->click();
    // Until the change is written the switch keeps the old value, disabled, with "Applying...".
    EXPECT_TRUE(fixture.view->applyingFloatingThumbnailChange());
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_FALSE(toggle->isChecked());
    // The test waits up to 5 seconds for the background write to finish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.view->applyingFloatingThumbnailChange(); }, 5000));
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_TRUE(SettingsTable::disableFloatingThumbnailRequested.isSet(fixture.defaults));
    EXPECT_TRUE(SettingsTable::disableFloatingThumbnailHasExplicitPreference.isSet(fixture.defaults));

    // Opening again shows what is stored now, whoever changed it.
    fixture.view->hide();
    SettingsTable::disableFloatingThumbnailRequested.remove(fixture.defaults);
    fixture.view->show();
    EXPECT_FALSE(toggle->isChecked());
}

// This test builds its own environment, with a bundle whose executable is a one-line shell script
// owned by the user, and a separate "login.tests" defaults suite. The first click must create the
// LoginItem desktop entry and store true; the second click must remove the entry and store false.
TEST(SettingsPopover, LaunchAtLoginSwitchesTheAutostartEntry)
{
    TestEnvironment environment;
    const QString bundlePath = environment.path(QStringLiteral("Applications/Orrilo.app"));
    writeFile(bundlePath + QStringLiteral("/Contents/MacOS/orrilo"), "#!/bin/sh\n");
    QFile::setPermissions(bundlePath + QStringLiteral("/Contents/MacOS/orrilo"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const MainBundle bundle(bundlePath, bundlePath + QStringLiteral("/Contents/MacOS/orrilo"),
                            {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("app.orrilo.Orrilo")}});
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("login.tests"));
    AppSettings settings(defaults, std::nullopt, bundle);
    SettingsPopoverView view(
        QStringLiteral("Orrilo"), settings, [] { return QString(); }, defaults, false);
    view.show();
    const QString entry = LoginItem(bundle).desktopEntryPath();
    auto* toggle = qobject_cast<QCheckBox*>(view.control(QStringLiteral("Launch at login")));
    ASSERT_NE(toggle, nullptr);
    toggle->click();
    EXPECT_TRUE(QFileInfo::exists(entry)) << entry.toStdString();
    EXPECT_EQ(defaults.object(QStringLiteral("settings.launchAtLogin")), QVariant(true));
    toggle->click();
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_EQ(defaults.object(QStringLiteral("settings.launchAtLogin")), QVariant(false));
}

// The folder callback resolves through ScreenshotLocationResolver, with a desktop whose only
// installed program is flameshot. With no flameshot config the view shows ~/Pictures. After
// flameshot.ini sets savePath, reopening the view shows ~/Shots, which proves the view asks again
// on each show.
TEST(SettingsPopover, TheCurrentFolderIsWhereTheDesktopsToolSavesEachTimeItOpens)
{
    SettingsFixture fixture;
    const QString home = fixture.environment.home();
    QDir().mkpath(home + QStringLiteral("/Pictures"));
    QDir().mkpath(home + QStringLiteral("/Shots"));
    ScreenshotSaveLocation location(
        {DesktopEnvironment::other, nullptr, [](const QString& program) { return program == "flameshot"; }});
    SettingsPopoverView view(
        QStringLiteral("Orrilo"), *fixture.settings,
        [&] {
            return ScreenshotLocationResolver::resolveFolder(*fixture.settings, OrriloReleaseTestConfiguration({}),
                                                             location);
        },
        fixture.defaults, false);
    view.show();
    EXPECT_EQ(view.currentFolderText(), QStringLiteral("Current: ") + home + QStringLiteral("/Pictures"));
    view.hide();
    writeFile(fixture.environment.configHome() + QStringLiteral("/flameshot/flameshot.ini"),
              "[General]\nsavePath=" + home.toUtf8() + "/Shots\n");
    view.show();
    EXPECT_EQ(view.currentFolderText(), QStringLiteral("Current: ") + home + QStringLiteral("/Shots"));
}

namespace {

// One notch of a mouse wheel over the middle of the widget; down when `notches` is negative.
void turnWheel(QWidget* widget, int notches)
{
    const QPointF at = QRectF(widget->rect()).center();
    // One wheel notch is 120 in angleDelta. A positive y means the wheel turned up, so `notches` =
    // -1 gives -120, which scrolls the page down. The event is sent straight to the control, so
    // the control itself must hand the wheel turn on to the page.
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

} // namespace

TEST(SettingsPopover, TheWheelOverAnyControlScrollsThePageAndChangesNoSetting)
{
    SettingsFixture fixture;
    fixture.view->show();
    QApplication::processEvents();
    QScrollBar* scroll = fixture.view->scrollArea()->verticalScrollBar();
    // The test needs a page that can scroll in both directions from its middle.
    ASSERT_GT(scroll->maximum(), 0) << "the page must scroll";
    // A value of 50 sits well inside 1 to 100, so a stepper that took wheel turns would visibly
    // move it either way.
    fixture.settings->setMaxHistory(50);
    QApplication::processEvents();
    const QVariantMap stored = fixture.defaults.dictionaryRepresentation();

    for (const char* label : {"Mode", "Duration", "Island size", "Location Mode", "Max history", "Enable Orrilo",
                              "Launch at login", "Pinned keeps island visible", "Disable Floating Thumbnail"}) {
        SCOPED_TRACE(label);
        QWidget* control = fixture.view->control(QString::fromUtf8(label));
        ASSERT_NE(control, nullptr);
        const int middle = scroll->maximum() / 2;
        scroll->setValue(middle);
        // One notch down from the middle must move the page below the middle. Two notches up must
        // then move it back above the middle, because one notch would only bring it back to where
        // it started.
        turnWheel(control, -1);
        EXPECT_GT(scroll->value(), middle);
        turnWheel(control, 2);
        EXPECT_LT(scroll->value(), middle);
        QApplication::processEvents();
    }
    // Every setting is unchanged. That includes no floating-thumbnail write having started and the
    // Island size picker still on its first entry.
    EXPECT_EQ(fixture.defaults.dictionaryRepresentation(), stored);
    EXPECT_FALSE(fixture.view->applyingFloatingThumbnailChange());
    EXPECT_EQ(fixture.control<StepperControl>(QStringLiteral("Max history"))->value(), 50);
    EXPECT_EQ(fixture.control<QComboBox>(QStringLiteral("Island size"))->currentIndex(), 0);
}

// A screen too short for the popover beside the tray (a large desktop scale) gives it less height:
// the view takes it, its width stays, and its own page scrolls down to the last control.
TEST(SettingsPopover, AShorterViewScrollsItsPageDownToQuit)
{
    SettingsFixture fixture;
    // The width is held at 360 whatever is asked for, while the height is accepted. A height of 0
    // is raised to minimumHeight.
    EXPECT_EQ(QLayout::closestAcceptableSize(fixture.view.get(), QSize(500, 300)), QSize(360, 300));
    EXPECT_EQ(QLayout::closestAcceptableSize(fixture.view.get(), QSize(360, 0)).height(),
              SettingsPopoverView::minimumHeight);
    fixture.view->show();
    QScrollArea* scroll = fixture.view->scrollArea();
    QWidget* quit = fixture.view->control(QStringLiteral("Quit Orrilo"));
    ASSERT_NE(quit, nullptr);
    // At each height, the scroll area fills the whole view. Scrolled to the bottom, it must show
    // the Quit button entirely inside the viewport.
    for (const int height : {SettingsPopoverView::height, 300, SettingsPopoverView::minimumHeight}) {
        SCOPED_TRACE(height);
        fixture.view->resize(SettingsPopoverView::width, height);
        QApplication::processEvents();
        EXPECT_EQ(scroll->geometry(), fixture.view->rect());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QApplication::processEvents();
        const QRect shown(quit->mapTo(scroll->viewport(), QPoint(0, 0)), quit->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
            << "Quit at " << shown.y() << "+" << shown.height() << " in " << scroll->viewport()->height();
    }
}

TEST(SettingsPopover, EveryTabStopShowsWhereItIsFromTheFirstControlToQuit)
{
    SettingsFixture fixture;
    // Timed mode is set so that the Duration row is visible and has to appear among the tab stops.
    fixture.settings->setIslandDurationMode(IslandDurationMode::timed);
    fixture.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.view.get()));
    QApplication::processEvents();
    // The page scrolls, but its scroll area is no stop of its own: the keyboard starts on the
    // first control and comes round after Quit.
    EXPECT_EQ(KeyboardFocus::invisibleTabStops(fixture.view.get()), QStringList());
    QWidget* first = fixture.control<QCheckBox>(QStringLiteral("Enable Orrilo"));
    // With focus on the first control, the list KeyboardFocus gives must start at Quit, the stop
    // the keyboard comes round from.
    first->setFocus(Qt::TabFocusReason);
    const QList<QWidget*> stops = KeyboardFocus::tabStops(fixture.view.get(), true);
    ASSERT_FALSE(stops.isEmpty());
    EXPECT_EQ(stops.front(), fixture.view->control(QStringLiteral("Quit Orrilo")));
    EXPECT_TRUE(stops.contains(fixture.view->control(QStringLiteral("Duration"))));
}

TEST(SettingsPopover, TheHistoryStepperTakesTheKeyboardAndStepsWithUpAndDown)
{
    SettingsFixture fixture;
    fixture.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.view.get()));
    auto* stepper = fixture.control<StepperControl>(QStringLiteral("Max history"));
    // Starting at 99 lets one Up reach the limit. The steps then run 99 → 100 → 100 (clamped) → 99
    // → 98.
    fixture.settings->setMaxHistory(99);
    QApplication::processEvents();

    // Tab goes from the switches above it to the stepper.
    fixture.control<QCheckBox>(QStringLiteral("Launch at login"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(stepper->hasFocus());
    struct Step
    {
        Qt::Key key;
        qint64 expected;
    };
    // Up stops at 100; Down steps by one.
    for (const Step& step :
         {Step{Qt::Key_Up, 100}, Step{Qt::Key_Up, 100}, Step{Qt::Key_Down, 99}, Step{Qt::Key_Down, 98}}) {
        QTest::keyClick(stepper, step.key);
        EXPECT_EQ(fixture.settings->maxHistory(), step.expected);
    }
    // Three Down presses from 2 give 1, then 1, then 1 again. The clamped value is also what ends
    // up in the store.
    fixture.settings->setMaxHistory(2);
    QApplication::processEvents();
    for (int press = 0; press < 3; ++press)
        QTest::keyClick(stepper, Qt::Key_Down);
    EXPECT_EQ(fixture.settings->maxHistory(), 1);
    EXPECT_EQ(fixture.defaults.integerForKey(QStringLiteral("settings.maxHistory")), 1);
}

TEST(SettingsPopover, EveryLineOfTheCurrentFolderShowsWholeForEveryPathLength)
{
    SettingsFixture fixture;
    QScrollBar* scroll = fixture.view->scrollArea()->verticalScrollBar();
    auto* label = fixture.view->findChild<TwoLineLabel*>();
    ASSERT_NE(label, nullptr);
    const qreal lineSpacing = QFontMetricsF(label->font()).lineSpacing();
    // From one short line to a path cut on its second line, each length in turn, as the popover
    // opens with the folder of the moment.
    int twoLines = 0;
    // The lengths run 1, 4, … 139, which is 47 paths. Each path is "/home/" plus the x's plus
    // "/home/Desktop", so from 20 to 158 characters.
    for (int length = 1; length <= 140; length += 3) {
        fixture.folder = QStringLiteral("/home/") + QString(length, QLatin1Char('x')) + QStringLiteral("/home/Desktop");
        SCOPED_TRACE(fixture.folder.toStdString());
        fixture.view->show();
        // Several passes of the event loop let the relayout that follows show() settle before
        // anything is measured.
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
        const QStringList lines = label->visibleLines();
        ASSERT_GE(lines.size(), 1);
        twoLines += lines.size() == 2 ? 1 : 0;
        // Each visible line needs a full line spacing, rounded up. A label shorter than that would
        // cut off part of a line.
        EXPECT_GE(label->height(), int(std::ceil(lines.size() * lineSpacing)));
        const QStringList clipped = clippedWidgets(fixture.view.get());
        EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();
        // For the one length of 100, the bottom of the page is rendered in light and dark for
        // people to look at. Afterwards the appearance is set back to light so later lengths are
        // measured the same way as earlier ones.
        if (length == 100) {
            scroll->setValue(scroll->maximum());
            QApplication::processEvents();
            for (bool dark : {false, true}) {
                fixture.view->setDarkAppearance(dark, false);
                QApplication::processEvents();
                EXPECT_TRUE(RenderOutput::save(RenderOutput::onBackdrop(RenderOutput::grab(fixture.view.get()), dark),
                                               dark ? QStringLiteral("settings-current-folder-two-lines-dark")
                                                    : QStringLiteral("settings-current-folder-two-lines-light")));
            }
            fixture.view->setDarkAppearance(false, false);
        }
        fixture.view->hide();
    }
    EXPECT_GT(twoLines, 10);
}

// The arrows' position is taken at 100, which has the most digits. It must stay the same for every
// value down to 1, so the label's width must never push the arrows around.
TEST(SettingsPopover, TheHistoryArrowsStayInPlaceForEveryValue)
{
    SettingsFixture fixture;
    fixture.view->show();
    QApplication::processEvents();
    auto* stepper = fixture.control<StepperControl>(QStringLiteral("Max history"));
    const auto arrowsAt = [&] {
        QApplication::processEvents();
        return stepper->arrows()->mapTo(fixture.view.get(), QPoint());
    };
    fixture.settings->setMaxHistory(100);
    const QPoint where = arrowsAt();
    for (qint64 value = 100; value >= 1; --value) {
        fixture.settings->setMaxHistory(value);
        SCOPED_TRACE(value);
        EXPECT_EQ(arrowsAt(), where);
    }
    EXPECT_EQ(clippedWidgets(fixture.view.get()), QStringList());
}
