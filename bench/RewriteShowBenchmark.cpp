// The real Orrilo.app watching a test folder, its island kept up, and screenshots written into the
// folder by this program. For each of 12 rounds: a new screenshot of one colour, then the same file
// written again in place with another colour, as an image editor saves over it. Measured: the time
// from each file's close to its colour in the island's preview, read back from the X server. The
// new screenshot is the yardstick: a picture written again should reach the island as soon as a new
// one does. Reports the medians, their ratio, and how many rewrites showed within a second.
//
//   build/bench/rewrite_show_benchmark [--load]
//
// With --load, one busy-looping process per processor the benchmark may use runs beside it.
#include "AppProcess.h"
#include "Backdrop.h"
#include "BusyLoad.h"
#include "CloseTimes.h"
#include "DBusDaemon.h"
#include "IslandPoints.h"
#include "Median.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "PrivateDisplay.h"
#include "TestPictures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <csignal>
#include <optional>

namespace {

constexpr int rounds = 12;
const QString island = QStringLiteral("Island");

QString milliseconds(double value) { return QString::number(value, 'f', 0) + QStringLiteral(" ms"); }

} // namespace

int main(int argc, char** argv)
{
    // Reading the screen and timing closes needs no display of the benchmark's own.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTextStream out(stdout);
    TestEnvironment environment;
    PrivateDisplay display;
    DBusDaemon bus;
    Backdrop backdrop(display.name());
    if (display.name().isEmpty() || bus.address().isEmpty() || !backdrop.isValid()) {
        out << "could not start Xvfb or the session bus\n";
        return 1;
    }
    const QString folder = environment.path(QStringLiteral("Screenshots"));
    QDir().mkpath(folder);
    CloseTimes closeTimes(folder);
    AppProcess app(environment);
    UserDefaults::suite(app.defaultsSuite())->set(QStringLiteral("onboarding.floatingThumbnail.v1.completed"), true);
    UserDefaults::suite(app.defaultsSuite())
        ->set(QStringLiteral("settings.islandDurationMode"), QStringLiteral("neverHide"));
    app.environment = display.environment(app.environment);
    app.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    app.environment.insert(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), folder);
    app.start();
    if (!app.waitUntilReady()) {
        out << "Orrilo did not start\n";
        return 1;
    }
    display.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("40")});
    const BusyLoad load(application.arguments().contains(QStringLiteral("--load")));
    out << load.processes() << " busy loops; " << rounds << " rounds\n";
    out.flush();

    // The time from the file's close to its colour in the preview; none when it did not show.
    std::optional<IslandPoints> points;
    const auto writeAndTime = [&](const QString& path, const QColor& color) -> std::optional<double> {
        const qint64 closedBefore = closeTimes.closed().value(QFileInfo(path).fileName(), -1);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return std::nullopt;
        file.write(TestPictures::solidPng(color, QSize(640, 400)));
        file.close();
        qint64 closedAt = -1;
        qint64 shownAt = -1;
        QTest::qWaitFor(
            [&] {
                if (closedAt < 0) {
                    const qint64 closed = closeTimes.closed().value(QFileInfo(path).fileName(), -1);
                    if (closed != closedBefore)
                        closedAt = closed;
                }
                if (!points)
                    if (const std::optional<QRect> frame = display.visibleFrame(island))
                        points = IslandPoints::at(*frame);
                if (points && Backdrop::near(backdrop.pixel(points->preview), color))
                    shownAt = closeTimes.now();
                return closedAt >= 0 && shownAt >= 0;
            },
            30000);
        if (closedAt < 0 || shownAt < 0)
            return std::nullopt;
        return double(shownAt - closedAt);
    };

    QList<double> fresh;
    QList<double> rewritten;
    for (int round = 0; round < rounds; ++round) {
        const QString path =
            folder + QStringLiteral("/Screenshot 2026-12-18 at 11.00.%1.png").arg(round, 2, 10, QLatin1Char('0'));
        const std::optional<double> shown = writeAndTime(path, QColor::fromHsv(round * 360 / rounds, 255, 230));
        const std::optional<double> again =
            writeAndTime(path, QColor::fromHsv((round * 360 / rounds + 180) % 360, 255, 150));
        if (!shown || !again) {
            out << "round " << round + 1 << ": not seen\n";
            continue;
        }
        fresh.append(*shown);
        rewritten.append(*again);
        out << "round " << round + 1 << ": new " << milliseconds(*shown) << ", written again " << milliseconds(*again)
            << "\n";
        out.flush();
    }
    app.stop(SIGTERM);
    if (fresh.size() < 3) {
        out << "too few rounds seen\n";
        return 1;
    }
    const auto withinASecond =
        std::count_if(rewritten.cbegin(), rewritten.cend(), [](double value) { return value <= 1000; });
    out << "\nnew screenshot, median: " << milliseconds(median(fresh))
        << "\nwritten again, median: " << milliseconds(median(rewritten)) << "; worst "
        << milliseconds(*std::max_element(rewritten.cbegin(), rewritten.cend())) << "; " << withinASecond << " of "
        << rewritten.size() << " within a second\nwritten again / new (medians): "
        << QString::number(median(rewritten) / median(fresh), 'f', 2) << " (aim at most 1.2)\n";
    return 0;
}
