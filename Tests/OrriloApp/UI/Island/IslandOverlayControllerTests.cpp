/*
 * Exercises IslandOverlayController through IslandFixture. The tests cover building its panel
 * hidden, preparing the first show ahead of time, where it shows and at what size, how the
 * enabled, size, duration and pin settings arm or cancel the hide, dragging and the positions
 * stored per display, the countdown ring driven by the fixture's clock, the close button, the
 * screenshot folder report, and the desktop appearance. Most tests make a controller, add a
 * screenshot, call show(std::nullopt), and then read the panel's geometry or the presentation
 * state. A setting changed while the island shows takes effect on it at once, as the checks right
 * after each setter show.
 */
#include "IslandFixture.h"
#include "OrriloPlatform/Desktop/Screens.h"
#include "UI/Island/IslandWarmUp.h"
#include "UI/Island/Toolbar/CloseToolbarButton.h"
#include "UI/Island/Toolbar/ToolbarRow.h"
#include "Utilities/ScreenUtilities.h"

#include <QApplication>
#include <QBackingStore>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(IslandOverlayController, BuildsItsPanelHiddenWithThePresentationDefaults)
{
    IslandFixture fixture;
    IslandOverlayController& controller = fixture.makeController();
    EXPECT_FALSE(fixture.panel().isVisible());
    // 232 is the side of a freshly built panel. The same side goes into cornerFrame(232)
    // throughout these tests.
    EXPECT_EQ(fixture.panel().size(), QSize(232, 232));
    const IslandOverlayPresentationState& state = controller.presentationState();
    // 1.0 is a full ring with nothing of the countdown used up.
    EXPECT_EQ(state.dismissProgress(), 1.0);
    EXPECT_FALSE(state.showDismissProgress());
    EXPECT_EQ(state.appearanceStyle(), IslandAppearanceStyle::light);
    EXPECT_FALSE(state.increaseContrast());
    EXPECT_EQ(state.renameRequestToken(), 0);
    // Before the first show the folder counts as readable, so no folder card shows early.
    EXPECT_TRUE(state.screenshotFolderReadable());
    EXPECT_EQ(state.screenshotFolderPath(), QString());
    EXPECT_FALSE(controller.hasPendingHide());
}

// What the first show needs, built ahead of it: nothing shows, nothing of the library changes, no
// window is left behind but the island's own, and the first show then shows the island as ever.
TEST(IslandOverlayController, PreparingTheFirstShowShowsNothingAndLeavesTheLibraryAlone)
{
    IslandFixture fixture;
    fixture.library.makeStore();
    const QWidgetList before = QApplication::topLevelWidgets();
    IslandWarmUp::warm(fixture.store(), fixture.library.settings, true);
    // Warming the store creates no top-level widget and adds or selects no item.
    EXPECT_EQ(QApplication::topLevelWidgets(), before);
    EXPECT_TRUE(fixture.store().items().isEmpty());
    EXPECT_FALSE(fixture.store().selectedItem().has_value());

    IslandOverlayController& controller = fixture.makeController();
    // Creates the panel's native window but leaves it hidden, with its corner geometry, its
    // backing store and the folder path already set. A later show then only has to map it.
    controller.prepareFirstShow();
    EXPECT_FALSE(fixture.panel().isVisible());
    EXPECT_TRUE(fixture.panel().testAttribute(Qt::WA_WState_Created));
    EXPECT_EQ(controller.presentationState().screenshotFolderPath(), fixture.library.folder);
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible()) << widget->metaObject()->className();
    // Hidden in the place the first show gives it, with the backing store its first paint needs.
    EXPECT_EQ(fixture.panel().geometry(), IslandFixture::cornerFrame(232));
    ASSERT_NE(fixture.panel().backingStore(), nullptr);
    EXPECT_EQ(fixture.panel().backingStore()->size(), QSize(232, 232));

    fixture.addScreenshot(QStringLiteral("Screenshot 2026-12-14 at 10.00.00.png"));
    controller.show(std::nullopt);
    EXPECT_TRUE(fixture.panel().isVisible());
    EXPECT_EQ(fixture.panel().geometry(), IslandFixture::cornerFrame(232));
    // A preparation while the island shows changes nothing.
    const QRect frame = fixture.panel().geometry();
    // Calling it a second time while the island shows neither hides nor moves it.
    controller.prepareFirstShow();
    EXPECT_TRUE(fixture.panel().isVisible());
    EXPECT_EQ(fixture.panel().geometry(), frame);
}

TEST(IslandOverlayController, ShowsInTheCornerOfTheScreenAndFollowsTheSizeSetting)
{
    IslandFixture fixture;
    IslandOverlayController& controller = fixture.makeController();
    fixture.addScreenshot(QStringLiteral("Screenshot 2026-12-14 at 10.00.00.png"));

    // A display that is not connected: the screen under the pointer.
    controller.show(quint32(12345));
    ASSERT_TRUE(fixture.panel().isVisible());
    EXPECT_EQ(fixture.panel().geometry(), IslandFixture::cornerFrame(232));
    EXPECT_EQ(controller.lastPresentedDisplayID(), ScreenUtilities::displayID(ScreenUtilities::activeScreen()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.panel().isKeyWindow(); }));
    EXPECT_EQ(fixture.panel().contentView()->size(), QSize(232, 232));

    // Up through every size, then down again.
    QList<IslandSize> sizes = allCases<IslandSize>();
    // The cases followed by their reverse, so for a, b, c the loop sets a, b, c, c, b, a. Each
    // setter resizes the shown panel at once and keeps it in its corner.
    sizes.append(QList<IslandSize>(sizes.crbegin(), sizes.crend()));
    for (const IslandSize size : sizes) {
        SCOPED_TRACE(toRawValue(size).toStdString());
        fixture.library.settings.setIslandSize(size);
        const int side = int(panelSide(size));
        EXPECT_EQ(fixture.panel().geometry(), IslandFixture::cornerFrame(side));
        EXPECT_EQ(fixture.panel().contentView()->size(), QSize(side, side));
    }

    // Hidden, a size change waits for the next show.
    controller.hide(false, IslandOverlayController::hideDuration, true);
    fixture.library.settings.setIslandSize(IslandSize::small);
    // Hidden, the panel keeps its old size; the next show places it at cornerFrame(266).
    EXPECT_NE(fixture.panel().size(), QSize(266, 266));
    controller.show(std::nullopt);
    EXPECT_EQ(fixture.panel().geometry(), IslandFixture::cornerFrame(266));
}

TEST(IslandOverlayController, TheIslandSettingDecidesWhetherItShows)
{
    IslandFixture fixture;
    // While the island is disabled, a show maps nothing but the screenshot still reaches the
    // store.
    fixture.library.settings.setIslandEnabled(false);
    IslandOverlayController& controller = fixture.makeController();
    fixture.addScreenshot(QStringLiteral("Screenshot 2026-12-14 at 10.00.00.png"));
    controller.show(std::nullopt);
    EXPECT_FALSE(fixture.panel().isVisible());
    EXPECT_EQ(fixture.store().items().size(), 1);

    fixture.library.settings.setIslandEnabled(true);
    // Turning the setting on shows the island at once in its corner. Turning it off hides it and
    // leaves no hide pending.
    EXPECT_TRUE(fixture.panel().isVisible());
    EXPECT_EQ(fixture.panel().geometry(), IslandFixture::cornerFrame(232));
    fixture.library.settings.setIslandEnabled(false);
    EXPECT_FALSE(fixture.panel().isVisible());
    EXPECT_FALSE(controller.hasPendingHide());
}

TEST(IslandOverlayController, ADragMovesThePanelWithinTheScreenAndKeepsItsOriginPerDisplay)
{
    IslandFixture fixture;
    UserDefaults defaults = fixture.library.defaults;
    // A stored value that does not decode stays until a drag stores positions.
    defaults.set(QStringLiteral("settings.displayPositions"), QByteArray("not json"));
    IslandOverlayController& controller = fixture.makeController();
    // A finished drag while the island is hidden, followed by a show and a hide, leaves this value
    // untouched.
    controller.dragPanel(QSizeF(-10, -10), true);
    controller.show(std::nullopt);
    controller.hide(false, IslandOverlayController::hideDuration, true);
    EXPECT_EQ(defaults.dataForKey(QStringLiteral("settings.displayPositions")), QByteArray("not json"));

    controller.show(std::nullopt);
    const QRect corner = IslandFixture::cornerFrame(232);
    // A drag that has not ended moves the panel by the translation from its start, and it cancels
    // any pending hide.
    controller.dragPanel(QSizeF(-300, -200), false);
    EXPECT_TRUE(controller.isWindowDragging());
    EXPECT_FALSE(controller.hasPendingHide());
    EXPECT_EQ(fixture.panel().pos(), corner.topLeft() + QPoint(-300, -200));
    // Translations add up from where the drag began.
    controller.dragPanel(QSizeF(-320, -210), true);
    const QPoint dropped = corner.topLeft() + QPoint(-320, -210);
    EXPECT_EQ(fixture.panel().pos(), dropped);
    EXPECT_FALSE(controller.isWindowDragging());
    EXPECT_TRUE(controller.hasPendingHide());

    const QScreen* screen = QGuiApplication::primaryScreen();
    const QString display = QString::number(Screens::displayID(screen));
    const QJsonObject stored =
        QJsonDocument::fromJson(*defaults.dataForKey(QStringLiteral("settings.displayPositions"))).object();
    ASSERT_TRUE(stored.contains(display)) << display.toStdString();
    // Stored from the screen's bottom-left corner, y upwards.
    EXPECT_EQ(stored.value(display).toObject().value(QStringLiteral("x")).toDouble(), dropped.x());
    // Stored from the bottom: on a screen 1080 high, a drop at y 500 is stored as 1080 - 500 - 232
    // = 348.
    EXPECT_EQ(stored.value(display).toObject().value(QStringLiteral("y")).toDouble(),
              screen->geometry().height() - dropped.y() - 232);

    // Never off the screen.
    controller.dragPanel(QSizeF(5000, 5000), true);
    const QRect area = IslandFixture::availableArea();
    // A translation far beyond the screen is clamped, so the panel's right and bottom edges sit on
    // the available area's edges.
    EXPECT_EQ(fixture.panel().pos(), QPoint(area.right() + 1 - 232, area.bottom() + 1 - 232));

    // Every show returns the island to its corner.
    controller.show(std::nullopt);
    // The stored position does not carry over: each show places the island in its corner.
    EXPECT_EQ(fixture.panel().geometry(), corner);
}

TEST(IslandOverlayController, TheCountdownRingFollowsTheClock)
{
    IslandFixture fixture;
    fixture.library.settings.setIslandDurationSeconds(8);
    IslandOverlayController& controller = fixture.makeController();
    fixture.addScreenshot(QStringLiteral("Screenshot 2026-12-14 at 10.00.00.png"));
    // Counts changes of showDismissProgress, which the countdown's start and its restarts produce.
    QSignalSpy rearms(&controller.presentationState(), &IslandOverlayPresentationState::showDismissProgressChanged);
    controller.show(std::nullopt);
    EXPECT_TRUE(controller.hasPendingHide());
    EXPECT_TRUE(controller.isCountdownRunning());
    EXPECT_TRUE(controller.presentationState().showDismissProgress());
    EXPECT_EQ(controller.presentationState().dismissProgress(), 1.0);
    // Shortly after a show the pointer is looked at once more, which starts the countdown afresh.
    const qsizetype atShow = rearms.count();
    // Waits for at least two changes beyond those of the show itself, which is what the restart by
    // the later pointer check produces.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rearms.count() >= atShow + 2; }));

    // The fixture's clock, not real time, drives the ring. Two of eight seconds gone gives 1 - 2/8
    // = 0.75; the wait is only for the next tick to read it.
    fixture.now += 2;
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.presentationState().dismissProgress() < 1.0; }));
    EXPECT_DOUBLE_EQ(controller.presentationState().dismissProgress(), 0.75);
    // At the end the ring stops at nothing left; the hide of its own clock follows.
    fixture.now += 8;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isCountdownRunning(); }));
    EXPECT_EQ(controller.presentationState().dismissProgress(), 0.0);
    EXPECT_TRUE(controller.hasPendingHide());
}

TEST(IslandOverlayController, ATimedIslandHidesAfterAtLeastASecondAndThenRunsNoTimers)
{
    IslandFixture fixture;
    // Half a second is asked for, yet the hide comes after at least about a second. The check
    // allows 990 ms for timer slack.
    fixture.library.settings.setIslandDurationSeconds(0.5);
    IslandOverlayController& controller = fixture.makeController();
    fixture.addScreenshot(QStringLiteral("Screenshot 2026-12-14 at 10.00.00.png"));
    QElapsedTimer shown;
    shown.start();
    controller.show(std::nullopt);
    EXPECT_TRUE(controller.isCountdownRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.panel().isVisible(); }, 10000));
    EXPECT_GE(shown.elapsed(), 990);
    EXPECT_FALSE(controller.hasPendingHide());
    EXPECT_FALSE(controller.isCountdownRunning());
    // After the hide, the ring is off and the progress is back at full.
    EXPECT_FALSE(controller.presentationState().showDismissProgress());
    EXPECT_EQ(controller.presentationState().dismissProgress(), 1.0);
}

TEST(IslandOverlayController, WhatArmsTheHideByModeHoverAndPins)
{
    IslandFixture fixture;
    IslandOverlayController& controller = fixture.makeController();
    const QString first = fixture.addScreenshot(QStringLiteral("Screenshot 2026-12-14 at 10.00.00.png"));
    controller.show(std::nullopt);
    ASSERT_TRUE(controller.isCountdownRunning());

    // "Never hide" stops a running countdown and arms nothing.
    fixture.library.settings.setIslandDurationMode(IslandDurationMode::neverHide);
    EXPECT_FALSE(controller.hasPendingHide());
    EXPECT_FALSE(controller.isCountdownRunning());

    // "When inactive": armed, without a ring.
    fixture.library.settings.setIslandDurationMode(IslandDurationMode::hideWhenInactive);
    EXPECT_TRUE(controller.hasPendingHide());
    EXPECT_FALSE(controller.presentationState().showDismissProgress());

    // The pointer on the island keeps it; leaving re-arms.
    QWidget* content = fixture.panel().contentView();
    // An enter event sent straight to the content view counts as hovering.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(content, &enter);
    EXPECT_TRUE(controller.isHovered());
    EXPECT_FALSE(controller.hasPendingHide());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(content, &leave);
    EXPECT_FALSE(controller.isHovered());
    EXPECT_TRUE(controller.hasPendingHide());

    // A window drag keeps it until released.
    fixture.library.settings.setIslandDurationMode(IslandDurationMode::timed);
    // A drag that has not ended disarms the hide; releasing it in timed mode arms the hide with a
    // running countdown.
    controller.dragPanel(QSizeF(-5, -5), false);
    EXPECT_FALSE(controller.hasPendingHide());
    controller.dragPanel(QSizeF(-5, -5), true);
    EXPECT_TRUE(controller.hasPendingHide());
    EXPECT_TRUE(controller.isCountdownRunning());

    // A pinned screenshot keeps it while pins keep it visible; otherwise it hides without a ring.
    controller.hide(false, IslandOverlayController::hideDuration, true);
    fixture.pin({first});
    fixture.library.makeStore();
    // A fresh store and controller, so that ingesting the file marks it as pinned from the stored
    // pins.
    IslandOverlayController& pinned = fixture.makeController();
    fixture.store().ingestScreenshot(first, std::nullopt);
    ASSERT_TRUE(fixture.store().items().first().isPinned);
    pinned.show(std::nullopt);
    EXPECT_FALSE(pinned.hasPendingHide());
    fixture.library.settings.setPinnedKeepsVisible(false);
    // Once pins no longer keep the island visible, asking again arms a hide with no countdown and
    // no ring.
    pinned.scheduleHideIfNeeded();
    EXPECT_TRUE(pinned.hasPendingHide());
    EXPECT_FALSE(pinned.isCountdownRunning());
    EXPECT_FALSE(pinned.presentationState().showDismissProgress());
}

TEST(IslandOverlayController, TheCloseControlHidesTheIsland)
{
    IslandFixture fixture;
    IslandOverlayController& controller = fixture.makeController();
    controller.show(std::nullopt);
    // The content view is cast to the root view to reach the toolbar's close button.
    auto* content = static_cast<IslandOverlayRootView*>(fixture.panel().contentView());
    CloseToolbarButton* close = content->toolbarRow()->closeButton();
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    // The click hides the island at once and leaves no hide pending.
    EXPECT_FALSE(fixture.panel().isVisible());
    EXPECT_FALSE(controller.hasPendingHide());
}

TEST(IslandOverlayController, ReportsWhetherTheScreenshotFolderCanBeRead)
{
    IslandFixture fixture;
    IslandOverlayController& controller = fixture.makeController();
    controller.show(std::nullopt);
    EXPECT_TRUE(controller.presentationState().screenshotFolderReadable());
    EXPECT_EQ(controller.presentationState().screenshotFolderPath(), fixture.library.folder);

    // Gone: the system's screenshots go to the Desktop, which this home does not have either.
    QDir(fixture.library.folder).removeRecursively();
    controller.show(std::nullopt);
    EXPECT_FALSE(controller.presentationState().screenshotFolderReadable());
    EXPECT_EQ(controller.presentationState().screenshotFolderPath(),
              fixture.library.environment.home() + QStringLiteral("/Desktop"));
}

TEST(IslandOverlayController, FollowsTheDesktopAppearanceAlsoWhileHidden)
{
    IslandFixture fixture;
    IslandOverlayController& controller = fixture.makeController();
    IslandOverlayPresentationState& state = controller.presentationState();
    QSignalSpy styleChanges(&state, &IslandOverlayPresentationState::appearanceStyleChanged);
    QSignalSpy contrastChanges(&state, &IslandOverlayPresentationState::increaseContrastChanged);

    fixture.portal->setAppearanceSetting(QStringLiteral("color-scheme"), 1);
    // A portal setting change reaches the state while the panel is hidden: color-scheme 1 leads
    // here to the dark style.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.appearanceStyle() == IslandAppearanceStyle::dark; }));
    fixture.portal->setAppearanceSetting(QStringLiteral("contrast"), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.increaseContrast(); }));
    EXPECT_FALSE(fixture.panel().isVisible());

    // Asked again with nothing changed, nothing is published.
    const qsizetype styles = styleChanges.count();
    const qsizetype contrasts = contrastChanges.count();
    // Applying the style again and showing, with the settings unchanged, emits neither change
    // signal.
    controller.applyAppearanceStyle(true);
    controller.show(std::nullopt);
    EXPECT_EQ(styleChanges.count(), styles);
    EXPECT_EQ(contrastChanges.count(), contrasts);
}
