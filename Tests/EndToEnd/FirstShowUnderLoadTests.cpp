#include "Backdrop.h"
#include "BusyLoop.h"
#include "DesktopRun.h"
#include "IslandPoints.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

// A screen's worth of one colour with a window drawn on its edge, as a PNG.
QByteArray screenshotOf(const QColor& color)
{
    QImage image(1280, 800, QImage::Format_RGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 1280, 28), QColor(40, 40, 44));
    painter.setPen(Qt::white);
    painter.drawText(QRect(12, 4, 600, 20), Qt::AlignLeft, QStringLiteral("Terminal - %1").arg(color.name()));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Put into the folder whole, as a tool that renames its finished file into place.
bool placeScreenshot(const QString& folder, const QString& name, const QColor& color)
{
    const QString staged = folder + QStringLiteral("/.") + name + QStringLiteral(".part");
    writeFile(staged, screenshotOf(color));
    return QFile::rename(staged, folder + QLatin1Char('/') + name);
}

} // namespace

// The real bundle, with a busy loop on every processor of the machine: each new screenshot shows
// the island, hidden until then, with the screenshot's own picture in the strip's first cell from
// the island's first frame on, never the empty well, and the picture goes on to the preview. The
// screen behind the island is black, so a window not yet drawn shows black there.
TEST(FirstShowUnderLoad, TheIslandComesUpWithThePictureNotAnEmptyWell)
{
    const std::optional<QList<int>> processors = BusyLoop::processors(QThread::idealThreadCount());
    ASSERT_TRUE(processors) << "the test cannot tell the processors it may run on";
    DesktopRun run;
    Backdrop backdrop(run.display.name());
    ASSERT_TRUE(backdrop.isValid());
    backdrop.fill(Qt::black);

    // A returning user in the default mode whose island hides a second after it showed: each
    // screenshot shows it anew.
    run.suite.removeObject(QStringLiteral("settings.islandDurationMode"));
    run.suite.set(QStringLiteral("settings.islandDurationSeconds"), 1.0);
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    ASSERT_TRUE(run.pointAt(QPoint(40, 40)));

    // The first screenshot of the run brings the strip in with a fade: the ones after it are looked
    // at. Every show puts the island in the same place.
    ASSERT_TRUE(placeScreenshot(run.folder, QStringLiteral("Screenshot 2026-12-14 at 10.00.00.png"), Qt::darkGray));
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(DesktopRun::island).size() == 1; }, 30000))
        << "reported: "
        << run.app.eventPaths(QStringLiteral("screenshot_detected")).join(QLatin1Char(' ')).toStdString() << " in "
        << QDir(run.folder).entryList(QDir::AllEntries | QDir::Hidden).join(QLatin1Char(',')).toStdString() << " state "
        << (run.app.state() ? run.app.state()->screenshotCount : -1) << "\n"
        << run.app.standardError().toStdString();
    const std::optional<QRect> frame = run.display.visibleFrame(DesktopRun::island);
    ASSERT_TRUE(frame);
    const IslandPoints points = IslandPoints::at(*frame);

    std::vector<std::unique_ptr<BusyLoop>> load;
    for (const int processor : *processors)
        load.push_back(std::make_unique<BusyLoop>(processor));

    constexpr int shots = 6;
    for (int shot = 1; shot <= shots; ++shot) {
        SCOPED_TRACE(shot);
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(DesktopRun::island).isEmpty(); }, 30000))
            << "the island did not hide";
        const QColor color = QColor::fromHsv(shot * 360 / (shots + 1), 255, 220);
        ASSERT_TRUE(placeScreenshot(
            run.folder, QStringLiteral("Screenshot 2026-12-14 at 10.00.%1.png").arg(shot, 2, 10, QLatin1Char('0')),
            color));

        // The island's first frame: the first sighting of its cell's pixel that is not the screen's
        // black. Whatever it shows then must be the picture.
        QColor firstFrame;
        ASSERT_TRUE(run.app.waitFor(
            [&] {
                const QColor seen = backdrop.pixel(points.cells.first());
                if (!seen.isValid() || Backdrop::near(seen, Qt::black))
                    return false;
                firstFrame = seen;
                return true;
            },
            30000))
            << "the island did not show";
        EXPECT_TRUE(Backdrop::near(firstFrame, color))
            << "the first frame's cell shows " << Backdrop::describe(firstFrame).toStdString() << " instead of "
            << color.name().toStdString();
        EXPECT_TRUE(run.app.waitFor([&] { return Backdrop::near(backdrop.pixel(points.preview), color); }, 10000))
            << "the preview never showed the picture";
    }
    load.clear();
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}
