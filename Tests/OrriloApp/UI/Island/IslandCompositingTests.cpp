/*
 * Checks on an X display that the island fades and slides into its corner while a compositing
 * manager runs, and slides and fades out when hidden. Without one, it shows and hides at once.
 * Compositor runs xcompmgr while it lives. After starting and stopping it, the test waits for
 * FloatingPanel::isCompositing to follow, rather than relying on the process state.
 */
#include "IslandFixture.h"

#include <QAbstractAnimation>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A compositing manager on the test display while it lives.
class Compositor
{
public:
    Compositor()
    {
        // The compositor's error output is discarded.
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("xcompmgr"), {});
        // Waits up to 10 seconds for the process to start; the test then waits for compositing to
        // be reported.
        m_process.waitForStarted(10000);
    }
    ~Compositor()
    {
        m_process.terminate();
        // terminate asks the process to exit; after 5 seconds it is killed, and the last wait
        // collects it.
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
};

} // namespace

TEST(IslandOnX11, SlidesInAndOutWhereTheDesktopCompositesAndAppearsAtOnceElsewhere)
{
    // Runs only on the xcb platform with xcompmgr on the PATH.
    if (QGuiApplication::platformName() != QLatin1String("xcb")
        || QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
        GTEST_SKIP() << "needs an X display and xcompmgr";
    IslandFixture fixture;
    // neverHide keeps the island from hiding itself on a timer during the waits.
    fixture.library.settings.setIslandDurationMode(IslandDurationMode::neverHide);
    IslandOverlayController& controller = fixture.makeController();
    // The frame that every settled position and geometry is compared against.
    const QRect corner = IslandFixture::cornerFrame(232);
    {
        Compositor compositor;
        ASSERT_TRUE(QTest::qWaitFor([] { return FloatingPanel::isCompositing(); }));
        controller.show(std::nullopt);
        // It starts transparent, 6 points low, and settles in its corner.
        EXPECT_LT(fixture.panel().windowOpacity(), 0.5);
        EXPECT_EQ(fixture.panel().pos(), corner.topLeft() + QPoint(0, 6));
        // The fade-in must end at full opacity within 2 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.panel().windowOpacity() == 1.0; }, 2000));
        EXPECT_EQ(fixture.panel().geometry(), corner);

        // Hiding slides it 8 points down as it fades, then orders it out.
        controller.hide(true, IslandOverlayController::hideDuration, true);
        EXPECT_TRUE(fixture.panel().isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.panel().isVisible(); }, 2000));
        EXPECT_EQ(fixture.panel().pos(), corner.topLeft() + QPoint(0, 8));
        // Once the slide-out has hidden the panel, opacity is back at 1.0 while the position stays
        // 8 points lower.
        EXPECT_EQ(fixture.panel().windowOpacity(), 1.0);

        // Shown again during its slide-out, the island stays.
        controller.show(std::nullopt);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.panel().windowOpacity() == 1.0; }, 2000));
        controller.hide(true, IslandOverlayController::hideDuration, true);
        // Show right after hide: the island must end in its corner, fully opaque, with no
        // animation still running.
        controller.show(std::nullopt);
        EXPECT_EQ(fixture.panel().geometry(), corner);
        EXPECT_EQ(fixture.panel().windowOpacity(), 1.0);
        // No slide-out is left to order it out when it ends.
        for (const QAbstractAnimation* animation : controller.findChildren<QAbstractAnimation*>())
            EXPECT_NE(animation->state(), QAbstractAnimation::Running);
        EXPECT_TRUE(fixture.panel().isVisible());
        controller.hide(false, IslandOverlayController::hideDuration, true);
    }
    // The compositor's destructor stopped xcompmgr at the end of the scope; this waits until the
    // panel reports no compositing.
    ASSERT_TRUE(QTest::qWaitFor([] { return !FloatingPanel::isCompositing(); }));
    controller.show(std::nullopt);
    EXPECT_EQ(fixture.panel().windowOpacity(), 1.0);
    EXPECT_EQ(fixture.panel().geometry(), corner);
    // The same hide call now leaves the panel hidden at once.
    controller.hide(true, IslandOverlayController::hideDuration, true);
    EXPECT_FALSE(fixture.panel().isVisible());
}
