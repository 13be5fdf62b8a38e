// Ingests 100 screenshots of 2880 x 1800 pixels into a library whose history limit is 100, asks
// for every thumbnail as if all were on screen, and prints the time until every one is decoded and
// the process's peak memory. Beside it, in the
// same run: a tight loop that makes the same thumbnails with as many threads as the library uses,
// and the ratio of the two.
//
//   build/bench/library_ingest_benchmark [count]

#include "BlockingWait.h"
#include "Models/AppSettings.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "Services/AnalyticsTracker.h"
#include "Services/BackendConfiguration.h"
#include "Services/ScreenshotStore.h"
#include "Services/ThumbnailRenderQueue.h"
#include "Utilities/AppVersion.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <sys/resource.h>

namespace {

long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Something like a desktop: gradients, panels and text, so the files compress like screenshots.
QImage syntheticScreenshot(int index)
{
    QImage image(2880, 1800, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient background(0, 0, 2880, 1800);
    background.setColorAt(0, QColor::fromHsv((index * 37) % 360, 120, 200));
    background.setColorAt(1, QColor::fromHsv((index * 37 + 120) % 360, 160, 90));
    painter.fillRect(image.rect(), background);
    for (int window = 0; window < 6; ++window) {
        const QRect frame(120 + window * 380, 140 + window * 160, 1100, 760);
        painter.fillRect(frame, QColor(250, 250, 250));
        painter.fillRect(frame.adjusted(0, 0, 0, -frame.height() + 60), QColor(225, 225, 230));
        painter.setPen(Qt::black);
        for (int line = 0; line < 30; ++line)
            painter.drawText(frame.adjusted(24, 80 + line * 22, -24, 0),
                             QStringLiteral("Line %1 of window %2 in shot %3").arg(line).arg(window).arg(index));
    }
    return image;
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
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100;
    QTextStream out(stdout);

    const QString folder = home.filePath(QStringLiteral("Screenshots"));
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path =
            folder + QStringLiteral("/Screenshot 2026-12-14 at 10.%1.00.png").arg(i, 3, 10, QLatin1Char('0'));
        syntheticScreenshot(i).save(path);
        paths.append(path);
    }
    const long baseline = peakResidentKilobytes();
    out << "files: " << count << " PNG screenshots of 2880x1800, written\n";
    out << "peak memory before ingest: " << baseline / 1024 << " MiB\n";
    out.flush();

    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("bench"));
    AppSettings settings(defaults, std::nullopt, MainBundle(home.path(), home.path() + QStringLiteral("/orrilo"), {}));
    settings.setMaxHistory(100);
    OrriloReleaseTestDiagnostics diagnostics{OrriloReleaseTestConfiguration({})};
    // Ingesting reports no usage event.
    AnalyticsTracker tracker(BackendConfiguration::current(), AppVersion::current(),
                             [] { return QStringLiteral("benchmark"); });
    ScreenshotStore store(settings, diagnostics, tracker, home.filePath(QStringLiteral("support")));

    // The comparator: the same thumbnails, decoded back to back on as many threads.
    QThreadPool loopPool;
    // The library decodes pictures someone waits for on all but one of its threads.
    loopPool.setMaxThreadCount(ThumbnailRenderQueue::maximumConcurrentRenders() - 1);
    QElapsedTimer clock;
    clock.start();
    QtConcurrent::blockingMap(&loopPool, paths, [](const QString& path) { ScreenshotStore::makeThumbnail(path); });
    const qint64 loopMilliseconds = clock.elapsed();

    clock.restart();
    for (const QString& path : std::as_const(paths))
        store.ingestScreenshot(path, std::nullopt);
    const qint64 ingestMilliseconds = clock.elapsed();
    // Every picture asked for at once, as if every cell were on screen.
    QList<QUuid> ids;
    for (const ScreenshotItem& item : store.items())
        ids.append(item.id);
    store.thumbnails().setWanted(ids, {});
    auto allStored = [&] {
        for (const QUuid& id : std::as_const(ids))
            if (store.thumbnails().state(id) == ThumbnailCache::State::pending)
                return false;
        return true;
    };
    // Each stored thumbnail arrives as an event on this thread.
    const bool stored = waitUntil(allStored, 300000);
    const qint64 totalMilliseconds = clock.elapsed();

    out << "decode loop on " << loopPool.maxThreadCount() << " threads, " << paths.size()
        << " thumbnails: " << loopMilliseconds << " ms\n";
    out << "ingest calls on the GUI thread: " << ingestMilliseconds << " ms\n";
    out << "all " << store.items().size() << " thumbnails stored after: " << totalMilliseconds << " ms"
        << (stored ? "" : " (gave up waiting)") << "\n";
    out << "ratio, library / decode loop: "
        << QString::number(double(totalMilliseconds) / double(std::max<qint64>(1, loopMilliseconds)), 'f', 2) << "\n";
    out << "peak memory of the process: " << peakResidentKilobytes() / 1024 << " MiB\n";
    return stored ? 0 : 1;
}
