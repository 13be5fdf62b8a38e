// gnome-screenshot on a loaded machine, as the test ScreenshotsUnderLoad drives it, with the real
// Orrilo.app watching where a GNOME user's screenshots go and, beside it, the least a Qt program does
// to show each new screenshot (minimal_screenshot_watcher). Busy loops take Orrilo's processor, the
// yardstick's and the tool's. For each of 12 screenshots, each taken once the island has hidden
// again (a second after it showed): the time from the tool closing its file to its picture on the
// screen, in the island's preview and in the yardstick's window, read back from the X server. Reports Orrilo's first
// screenshot of the run against the median of its later ones, and Orrilo's times against the yardstick's, as ratios.
//
//   build/bench/screenshot_show_benchmark [--bundle EXECUTABLE]
//
// --bundle starts another build's executable (an earlier one, for a figure from before a change).
#include "AppProcess.h"
#include "Backdrop.h"
#include "BusyLoop.h"
#include "CloseTimes.h"
#include "DBusDaemon.h"
#include "IslandPoints.h"
#include "Median.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "PrivateDisplay.h"
#include "ProgramRun.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <csignal>

namespace {

constexpr int shots = 12;
const QString island = QStringLiteral("Island");
const QString yardstickTitle = QStringLiteral("Minimal watcher");

QString milliseconds(double value) { return QString::number(value, 'f', 0) + QStringLiteral(" ms"); }

} // namespace

int main(int argc, char** argv)
{
    // Reading the screen and timing closes needs no display of the benchmark's own.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTextStream out(stdout);
    const auto processors = BusyLoop::processors(4);
    if (!processors || QStandardPaths::findExecutable(QStringLiteral("gnome-screenshot")).isEmpty()) {
        out << "needs four processors and gnome-screenshot\n";
        return 1;
    }
    const int appProcessor = processors->at(0);
    const int yardstickProcessor = processors->at(1);
    const int toolProcessor = processors->at(2);

    TestEnvironment environment;
    PrivateDisplay display;
    DBusDaemon bus;
    AppProcess app(environment);
    if (const QStringList arguments = application.arguments(); arguments.contains(QStringLiteral("--bundle")))
        app.executable = arguments.value(arguments.indexOf(QStringLiteral("--bundle")) + 1);
    Backdrop backdrop(display.name());
    if (display.name().isEmpty() || bus.address().isEmpty() || !backdrop.isValid()) {
        out << "could not start Xvfb or the session bus\n";
        return 1;
    }
    QProcessEnvironment session = display.environment(app.environment);
    session.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    session.remove(QStringLiteral("QT_QPA_PLATFORM"));
    runProgram(QStringLiteral("xdg-user-dirs-update"), {}, session);
    const QString pictures = environment.home() + QStringLiteral("/Pictures");
    // The tool's first run on a new bus starts the desktop portal; later runs find it up.
    if (runProgram(QStringLiteral("gnome-screenshot"), {}, session, 60000).exitCode != 0
        || !QFileInfo(pictures).isDir()) {
        out << "gnome-screenshot does not run here\n";
        return 1;
    }
    CloseTimes closeTimes(pictures);

    UserDefaults::suite(app.defaultsSuite())->set(QStringLiteral("onboarding.floatingThumbnail.v1.completed"), true);
    // The island hides a second after it showed: each screenshot shows it anew.
    UserDefaults::suite(app.defaultsSuite())->set(QStringLiteral("settings.islandDurationSeconds"), 1.0);
    app.environment = display.environment(app.environment);
    app.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    app.environment.remove(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"));
    app.environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    BusyLoop::startPinned(appProcessor, [&] { app.start(); });
    if (!app.waitUntilReady()) {
        out << "Orrilo did not start\n";
        return 1;
    }
    QProcess yardstick;
    yardstick.setProcessEnvironment(session);
    BusyLoop::startPinned(yardstickProcessor,
                          [&] { yardstick.start(QStringLiteral(ORRILO_MINIMAL_SCREENSHOT_WATCHER), {pictures}); });
    QTest::qWaitFor([&] { return display.visibleWindows(yardstickTitle).size() == 1; }, 30000);
    const std::optional<QRect> yardstickFrame = display.visibleFrame(yardstickTitle);
    if (!yardstickFrame) {
        out << "the yardstick did not show\n";
        return 1;
    }
    display.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("40")});

    const BusyLoop::Pin own(processors->at(3));
    BusyLoop appLoad(appProcessor);
    BusyLoop yardstickLoad(yardstickProcessor);
    BusyLoop toolLoad(toolProcessor);
    out << "busy loops on processors " << appProcessor << ", " << yardstickProcessor << " and " << toolProcessor << "; "
        << shots << " screenshots\n";
    out.flush();

    QList<double> orrilo;
    QList<double> minimal;
    std::optional<IslandPoints> points;
    for (int shot = 0; shot < shots; ++shot) {
        QTest::qWaitFor([&] { return display.visibleWindows(island).isEmpty(); }, 30000);
        const QColor color = QColor::fromHsv(shot * 360 / shots, 255, 230);
        backdrop.fill(color);
        const QHash<QString, qint64> closedBefore = closeTimes.closed();
        QProcess tool;
        tool.setProcessEnvironment(session);
        tool.setWorkingDirectory(environment.home());
        tool.start(QStringLiteral("taskset"),
                   {QStringLiteral("-c"), QString::number(toolProcessor), QStringLiteral("gnome-screenshot")});
        qint64 closedAt = -1;
        qint64 orriloAt = -1;
        qint64 minimalAt = -1;
        QTest::qWaitFor(
            [&] {
                if (closedAt < 0) {
                    const QHash<QString, qint64> closed = closeTimes.closed();
                    for (auto it = closed.cbegin(); it != closed.cend(); ++it)
                        if (it.key().endsWith(QStringLiteral(".png")) && closedBefore.value(it.key(), -1) != it.value())
                            closedAt = it.value();
                    if (closedAt < 0)
                        return false;
                    // The picture is taken: from now on the screen behind the windows no longer shows
                    // its colour, nor does an island not yet painted or hidden.
                    backdrop.fill(Qt::black);
                }
                if (!points)
                    if (const std::optional<QRect> frame = display.visibleFrame(island))
                        points = IslandPoints::at(*frame);
                const qint64 now = closeTimes.now();
                if (orriloAt < 0 && points && Backdrop::near(backdrop.pixel(points->preview), color))
                    orriloAt = now;
                if (minimalAt < 0 && Backdrop::near(backdrop.pixel(yardstickFrame->center()), color))
                    minimalAt = now;
                return closedAt >= 0 && orriloAt >= 0 && minimalAt >= 0;
            },
            30000);
        tool.waitForFinished(30000);
        if (closedAt < 0 || orriloAt < 0 || minimalAt < 0) {
            out << "screenshot " << shot + 1 << ": not seen\n";
            continue;
        }
        orrilo.append(double(orriloAt - closedAt));
        minimal.append(double(minimalAt - closedAt));
        out << "screenshot " << shot + 1 << ": Orrilo " << milliseconds(orrilo.last()) << ", yardstick "
            << milliseconds(minimal.last()) << "\n";
        out.flush();
    }
    ::kill(pid_t(yardstick.processId()), SIGTERM);
    yardstick.waitForFinished(5000);
    app.stop(SIGTERM);
    if (orrilo.size() < 3) {
        out << "too few screenshots seen\n";
        return 1;
    }

    const double first = orrilo.first();
    const double later = median(orrilo.mid(1));
    const double yardstickMedian = median(minimal);
    const auto withinASecond =
        std::count_if(orrilo.cbegin(), orrilo.cend(), [](double value) { return value <= 1000; });
    out << "\nOrrilo, first screenshot of the run: " << milliseconds(first) << "; median of the later ones "
        << milliseconds(later) << "; first / later: " << QString::number(first / later, 'f', 2) << " (aim 1.2)\n";
    out << "Orrilo, median of all: " << milliseconds(median(orrilo)) << "; worst "
        << milliseconds(*std::max_element(orrilo.cbegin(), orrilo.cend())) << "; " << withinASecond << " of "
        << orrilo.size() << " within a second\n";
    out << "yardstick, median: " << milliseconds(yardstickMedian) << "; first " << milliseconds(minimal.first())
        << "\nOrrilo / yardstick (medians): " << QString::number(median(orrilo) / yardstickMedian, 'f', 2)
        << "; first screenshots: " << QString::number(first / minimal.first(), 'f', 2) << "\n";
    return 0;
}
