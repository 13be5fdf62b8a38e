// A burst of small screenshots written into the watched folder at once, taken in by the real
// watcher, intake and library in this process with a history limit of 10. Prints how long the GUI
// thread went without turning (the longest gap between ticks of a 1 ms timer), the resident
// memory before the burst, at its peak and once everything has settled, and how long it took
// until every file was handled.
//
//   build/bench/burst_benchmark [count]

#include "App/NewScreenshotIntake.h"
#include "BlockingWait.h"
#include "Models/AppSettings.h"
#include "OrriloPlatform/Storage/MainBundle.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "Services/AnalyticsTracker.h"
#include "Services/BackendConfiguration.h"
#include "Services/ScreenshotStore.h"
#include "Services/ScreenshotWatcher.h"
#include "Utilities/AppVersion.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <thread>

namespace {

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

QByteArray smallPng(int index)
{
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((index * 7) % 360, 120, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    QApplication application(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    QTextStream out(stdout);

    const QString folder = home.filePath(QStringLiteral("Screenshots"));
    QDir().mkpath(folder);
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("bench"));
    AppSettings settings(defaults, std::nullopt, MainBundle(home.path(), home.path() + QStringLiteral("/orrilo"), {}));
    settings.setMaxHistory(10);
    const OrriloReleaseTestConfiguration configuration({});
    OrriloReleaseTestDiagnostics diagnostics{configuration};
    AnalyticsTracker tracker(BackendConfiguration::current(), AppVersion::current(),
                             [] { return QStringLiteral("benchmark"); });
    ScreenshotStore store(settings, diagnostics, tracker, home.filePath(QStringLiteral("support")));
    // The first screenshot ever is already reported: no usage event is posted.
    defaults.set(QStringLiteral("analytics.firstScreenshotTracked"), true);
    NewScreenshotIntake intake(store, diagnostics, tracker, defaults);
    ScreenshotWatcher watcher(settings, configuration, QString(), [folder] { return folder; });
    QObject::connect(&watcher, &ScreenshotWatcher::onNewScreenshot, &intake, &NewScreenshotIntake::handleNewScreenshot);
    int handled = 0;
    QObject::connect(&intake, &NewScreenshotIntake::screenshotHandled, [&] { ++handled; });
    watcher.restartWatcher(false);
    watcher.watchedFolder(); // the restart has run

    // The GUI thread's pulse: the longest time between two ticks of a 1 ms timer.
    QElapsedTimer pulse;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, pulse.restart()); });
    runEventsFor(200);
    const double before = residentMegabytes();

    QList<QByteArray> contents;
    for (int i = 0; i < count; ++i)
        contents.append(smallPng(i));
    pulse.start();
    ticker.start(1);
    QElapsedTimer clock;
    clock.start();
    // Written by another thread, as another program would: the GUI thread only takes them in.
    std::thread writer([&] {
        for (int i = 0; i < count; ++i) {
            QFile file(folder
                       + QStringLiteral("/Screenshot 2026-12-14 at 10.00.%1.png").arg(i, 4, 10, QLatin1Char('0')));
            file.open(QIODevice::WriteOnly);
            file.write(contents.at(i));
        }
    });
    double peak = residentMegabytes();
    QTimer memorySampler;
    QObject::connect(&memorySampler, &QTimer::timeout, [&] { peak = std::max(peak, residentMegabytes()); });
    memorySampler.start(10);
    waitUntil([&] { return handled >= count; }, 120000);
    memorySampler.stop();
    peak = std::max(peak, residentMegabytes());
    const qint64 allHandled = clock.elapsed();
    writer.join();
    store.waitForThumbnailRendering();
    runEventsFor(1000);
    ticker.stop();

    out << "files: " << count << " PNG screenshots of 320x200 at once, history limit 10\n";
    out << "handled: " << handled << " of " << count << " after " << allHandled << " ms\n";
    out << "longest GUI-thread gap: " << longestGap << " ms\n";
    out << "resident memory: before " << QString::number(before, 'f', 1) << " MB, peak "
        << QString::number(peak, 'f', 1) << " MB, after " << QString::number(residentMegabytes(), 'f', 1) << " MB\n";
    out << "library: " << store.items().size() << " items\n";
    return handled == count ? 0 : 1;
}
