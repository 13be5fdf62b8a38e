#include "AppProcess.h"
#include "Backdrop.h"
#include "BusyLoop.h"
#include "CloseTimes.h"
#include "DBusDaemon.h"
#include "IslandPoints.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "PrivateDisplay.h"
#include "ProgramRun.h"

#include <QColor>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString island = QStringLiteral("Island");

} // namespace

// gnome-screenshot on a loaded machine, seen by the real bundle watching where a GNOME user's
// screenshots go: with a busy loop on Orrilo's processor and another on the tool's, each of 20
// screenshots shows its own picture in the island's preview and in the strip's first cell, and the
// strip's other cells go on showing the earlier screenshots, none of them grey. How soon is
// bench/screenshot_show_benchmark's to measure; ten seconds is passed only by a hang.
TEST(ScreenshotsUnderLoad, EveryGnomeScreenshotShowsItsOwnPictureAndNoneGoesGrey)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-screenshot")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("taskset")).isEmpty())
        FAIL() << "gnome-screenshot or taskset is missing: scripts/install-deps --tests installs them";
    const auto processors = BusyLoop::processors(3);
    if (!processors)
        GTEST_SKIP() << "fewer than three processors";
    const int appProcessor = processors->at(0);
    const int toolProcessor = processors->at(1);
    const int testProcessor = processors->at(2);

    TestEnvironment environment;
    PrivateDisplay display;
    DBusDaemon bus;
    AppProcess app(environment);
    ASSERT_FALSE(display.name().isEmpty());
    ASSERT_FALSE(bus.address().isEmpty());
    Backdrop backdrop(display.name());
    ASSERT_TRUE(backdrop.isValid());

    QProcessEnvironment session = display.environment(app.environment);
    session.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    session.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const ProgramRun folders = runProgram(QStringLiteral("xdg-user-dirs-update"), {}, session);
    const QString pictures = environment.home() + QStringLiteral("/Pictures");
    ASSERT_TRUE(folders.exitCode == 0 && QFileInfo(pictures).isDir()) << folders.standardError.toStdString();
    // The tool's first run on a new bus starts the desktop portal, which waits long for a secret
    // service this test session does not give it; later runs find it up.
    const ProgramRun warmUp = runProgram(QStringLiteral("gnome-screenshot"), {}, session, 60000);
    ASSERT_EQ(warmUp.exitCode, 0) << warmUp.standardError.toStdString();
    CloseTimes closeTimes(pictures);
    ASSERT_TRUE(closeTimes.isValid());

    // A returning user: the onboarding window would stand in the middle of every screenshot.
    UserDefaults::suite(app.defaultsSuite())->set(QStringLiteral("onboarding.floatingThumbnail.v1.completed"), true);
    app.environment = display.environment(app.environment);
    app.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    app.environment.remove(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"));
    app.environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    ASSERT_TRUE(BusyLoop::startPinned(appProcessor, [&] { app.start(); }));
    ASSERT_TRUE(app.waitUntilReady()) << app.standardError().toStdString();
    display.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("40"), QStringLiteral("40")});

    // The test's own work (reading pixels, timing closes) keeps a processor of its own.
    const BusyLoop::Pin own(testProcessor);
    ASSERT_TRUE(own.isPinned());
    BusyLoop appLoad(appProcessor);
    BusyLoop toolLoad(toolProcessor);
    ASSERT_TRUE(appLoad.isRunning() && toolLoad.isRunning());

    constexpr int shots = 20;
    QList<QColor> colors;
    std::optional<IslandPoints> points;
    for (int shot = 0; shot < shots; ++shot) {
        SCOPED_TRACE(shot);
        const QColor color = QColor::fromHsv(shot * 360 / shots, 255, 230);
        colors.prepend(color);
        backdrop.fill(color);
        const QHash<QString, qint64> closedBefore = closeTimes.closed();

        QProcess tool;
        tool.setProcessEnvironment(session);
        tool.setWorkingDirectory(environment.home());
        tool.start(QStringLiteral("taskset"),
                   {QStringLiteral("-c"), QString::number(toolProcessor), QStringLiteral("gnome-screenshot")});
        ASSERT_TRUE(tool.waitForStarted(10000));

        // The file the tool closes for this shot, and when.
        QString name;
        qint64 closedAt = -1;
        qint64 previewAt = -1;
        qint64 firstCellAt = -1;
        QColor seen;
        QTest::qWaitFor(
            [&] {
                if (name.isEmpty()) {
                    const QHash<QString, qint64> closed = closeTimes.closed();
                    for (auto it = closed.cbegin(); it != closed.cend(); ++it) {
                        if (it.key().endsWith(QStringLiteral(".png"))
                            && closedBefore.value(it.key(), -1) != it.value()) {
                            name = it.key();
                            closedAt = it.value();
                        }
                    }
                }
                if (!points) {
                    const std::optional<QRect> frame = display.visibleFrame(island);
                    if (!frame)
                        return false;
                    points = IslandPoints::at(*frame);
                }
                const qint64 now = closeTimes.now();
                seen = backdrop.pixel(points->preview);
                if (previewAt < 0 && Backdrop::near(seen, color))
                    previewAt = now;
                if (firstCellAt < 0 && !points->cells.isEmpty()
                    && Backdrop::near(backdrop.pixel(points->cells.first()), color))
                    firstCellAt = now;
                return closedAt >= 0 && previewAt >= 0 && firstCellAt >= 0;
            },
            20000);
        ASSERT_FALSE(name.isEmpty()) << "gnome-screenshot wrote no file";
        ASSERT_TRUE(points) << "no island";
        ASSERT_GE(previewAt, 0) << "the preview shows " << Backdrop::describe(seen).toStdString() << " instead of "
                                << color.name().toStdString();
        ASSERT_GE(firstCellAt, 0) << "the strip's first cell never showed the picture";
        EXPECT_LE(previewAt - closedAt, 10000) << name.toStdString();
        EXPECT_LE(firstCellAt - closedAt, 10000) << name.toStdString();
        // The earlier screenshots stay in their cells, none of them grey.
        for (int cell = 1; cell < points->cells.size() && cell < colors.size(); ++cell) {
            const QColor shown = backdrop.pixel(points->cells[cell]);
            EXPECT_TRUE(Backdrop::near(shown, colors[cell]))
                << "cell " << cell << " shows " << Backdrop::describe(shown).toStdString() << " instead of "
                << colors[cell].name().toStdString();
        }
        ASSERT_TRUE(tool.state() == QProcess::NotRunning || tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }
    EXPECT_EQ(app.eventPaths(QStringLiteral("screenshot_detected")).size(), shots);
    EXPECT_EQ(app.stop(SIGTERM), 0);
}
