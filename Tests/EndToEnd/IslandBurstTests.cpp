/*
 * Runs the real bundle on a private display, pinned to one processor that a busy loop also uses,
 * and copies bursts of solid-colour screenshots into the home Pictures folder. After each burst it
 * waits until every file is detected. It then captures the screen and checks that the island's
 * preview and the first strip cell show the colour of the selected screenshot. SelectionPoints
 * places those sample points with the app's own layout code for the island's default size, offset
 * by the island frame found on screen.
 */
#include "AppProcess.h"
#include "BusyLoop.h"
#include "DBusDaemon.h"
#include "Models/SettingsTable.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "PrivateDisplay.h"
#include "Services/ScreenshotStore.h"
#include "UI/Island/IslandRootLayout.h"
#include "UI/Island/Strip/ThumbnailStrip.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <sched.h>

namespace {

const QString island = QStringLiteral("Island");

// Each of red, green and blue may differ by up to 24, and alpha is ignored. For example, (200, 30,
// 30) is near (220, 50, 10), but (200, 30, 30) is not near (230, 30, 30).
bool near(const QColor& seen, const QColor& expected)
{
    constexpr int tolerance = 24;
    return std::abs(seen.red() - expected.red()) <= tolerance && std::abs(seen.green() - expected.green()) <= tolerance
           && std::abs(seen.blue() - expected.blue()) <= tolerance;
}

// Where the island at `frame` (its default size) shows the selected screenshot: the preview's
// middle, and three points across the picture in the strip's first cell with the row at its start:
// the newest screenshot's cell, which must be wholly in view.
struct SelectionPoints
{
    QPoint preview;
    QList<QPoint> firstCell;

    static SelectionPoints at(const QRect& frame)
    {
        const IslandSize size = SettingsTable::islandSize.defaultValue();
        const IslandLayoutMetrics metrics = IslandLayoutMetrics::forSize(size);
        const IslandRootLayout layout = IslandRootLayout::compute(metrics, panelSide(size), true);
        const ThumbnailCell::Geometry cell = ThumbnailCell::Geometry::forMetrics(metrics);
        // The strip's rectangle is relative to the island, so the island frame's top-left is added
        // to place it on screen.
        const QPointF origin = frame.topLeft() + layout.thumbnailStrip.topLeft();
        // The first cell starts after the strip's content inset. Its centre is half a cell width
        // further, at the strip's vertical middle.
        const QPointF centre =
            origin + QPointF(ThumbnailStrip::contentInset + cell.cellWidth / 2, layout.thumbnailStrip.height() / 2);
        // The well shows the library's thumbnail as wide as its height allows; a wide picture fills
        // the thumbnail's width.
        const double reach = std::min(cell.imageWidth, cell.imageHeight * ScreenshotStore::thumbnailWidth
                                                           / ScreenshotStore::thumbnailHeight)
                                 / 2
                             - 3;
        SelectionPoints points;
        points.preview = (frame.topLeft() + layout.preview.center()).toPoint();
        // Left edge, middle and right edge of the picture: a cell scrolled partly out of view
        // fails at one of its edges.
        for (const double dx : {-reach, 0.0, reach})
            points.firstCell.append((centre + QPointF(dx, 0)).toPoint());
        return points;
    }
};

} // namespace

// The real bundle watching a fresh user's Pictures folder, sharing its processor with a busy loop.
// Bursts of 3, 5 and 8 screenshots copied into the folder at once: after each, the island's preview
// shows the selected screenshot, the newest, and so does the strip's first cell, wholly in view at
// the start of the row, as the screen shows it.
TEST(IslandBursts, AfterEachBurstTheSelectedCellShowsWhollyInView)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("taskset")).isEmpty());
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
        << "ImageMagick's import is missing: scripts/install-deps --tests installs it";
    TestEnvironment environment;
    PrivateDisplay display;
    DBusDaemon bus;
    AppProcess app(environment);
    ASSERT_FALSE(display.name().isEmpty());
    ASSERT_FALSE(bus.address().isEmpty());
    const QString pictures = environment.home() + QStringLiteral("/Pictures");
    const QString staging = environment.path(QStringLiteral("staging"));
    ASSERT_TRUE(QDir().mkpath(pictures) && QDir().mkpath(staging));

    // A returning user, Orrilo in its own configuration.
    UserDefaults::suite(app.defaultsSuite())->set(QStringLiteral("onboarding.floatingThumbnail.v1.completed"), true);
    app.environment = display.environment(app.environment);
    app.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    app.environment.remove(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"));
    app.environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    // Uses the processor the busy loop helper offers, or processor 0 when it offers none.
    const int processor = BusyLoop::processors(1).value_or(QList<int>{0}).first();
    app.executable = QStringLiteral("taskset");
    // taskset -c pins the app to the same processor the busy loop spins on, so the two compete for
    // it.
    app.start({QStringLiteral("-c"), QString::number(processor), QStringLiteral(ORRILO_BUNDLE_EXECUTABLE)});
    ASSERT_TRUE(app.waitUntilReady()) << app.standardError().toStdString();
    display.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("40"), QStringLiteral("40")});
    BusyLoop load(processor);
    ASSERT_TRUE(load.isRunning());

    // The shot number runs on across bursts, so every file name and colour is unique in the whole
    // test.
    int shot = 0;
    int reported = 0;
    for (const int count : {3, 5, 8}) {
        SCOPED_TRACE(count);
        QHash<QString, QColor> colors;
        QStringList staged;
        for (int i = 0; i < count; ++i, ++shot) {
            // Two-digit, zero-padded numbers, so shot 7 is "07" and names stay distinct up to 99.
            const QString name =
                QStringLiteral("Screenshot from 2026-12-14 10-00-%1.png").arg(shot, 2, 10, QChar(u'0'));
            QImage image(1440, 900, QImage::Format_RGB32);
            // Hue steps of 43 degrees modulo 360. 43 shares no factor with 360, so the 16 shots
            // get 16 different hues, e.g. shot 8 gives 344 and shot 9 gives 387 - 360 = 27.
            const QColor color = QColor::fromHsv((shot * 43) % 360, 220, 220);
            image.fill(color);
            // The pictures are written outside Pictures first, so the watched folder sees each
            // burst arrive in one copy and not one file at a time as it is encoded.
            ASSERT_TRUE(image.save(staging + QLatin1Char('/') + name));
            staged.append(staging + QLatin1Char('/') + name);
            colors.insert(pictures + QLatin1Char('/') + name, color);
        }
        QProcess copy;
        copy.start(QStringLiteral("cp"), staged + QStringList{pictures});
        ASSERT_TRUE(copy.waitForFinished(30000) && copy.exitCode() == 0);
        // Detections add up across bursts, so the wait needs at least the running total of events.
        reported += count;
        ASSERT_TRUE(
            app.waitFor([&] { return app.events(QStringLiteral("screenshot_detected")).size() >= reported; }, 30000));

        std::optional<SelectionPoints> points;
        QColor selected;
        QImage screen;
        const bool shown = QTest::qWaitFor(
            [&] {
                const auto state = app.state();
                // Passes only once the app has selected one of this burst's files; the colour to
                // look for comes from that file.
                if (!state || !state->selectedScreenshotPath || !colors.contains(*state->selectedScreenshotPath))
                    return false;
                selected = colors.value(*state->selectedScreenshotPath);
                const std::optional<QRect> frame = display.visibleFrame(island);
                if (!frame)
                    return false;
                points = SelectionPoints::at(*frame);
                // Captures the whole root window as PNG, because the island's frame is in root
                // coordinates.
                screen = QImage::fromData(
                    display.runRaw(QStringLiteral("import"),
                                   {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")}));
                // The preview is checked first. All three cell points must then match before the
                // burst counts as shown.
                if (screen.isNull() || !near(screen.pixelColor(points->preview), selected))
                    return false;
                return std::all_of(points->firstCell.cbegin(), points->firstCell.cend(),
                                   [&](const QPoint& point) { return near(screen.pixelColor(point), selected); });
            },
            20000);
        // Reports the colours actually seen, but only when a frame was found and a capture exists
        // to read them from.
        if (!shown && points && !screen.isNull()) {
            QStringList seen;
            for (const QPoint& point : points->firstCell)
                seen.append(screen.pixelColor(point).name());
            ADD_FAILURE() << "the first cell shows " << seen.join(u' ').toStdString() << " instead of "
                          << selected.name().toStdString() << "; the preview "
                          << screen.pixelColor(points->preview).name().toStdString();
        }
        ASSERT_TRUE(shown);
    }
    EXPECT_EQ(app.stop(SIGTERM), 0);
}
