// Starts the real Orrilo.app on a private test folder, writes screenshots into the watched folder
// and measures the time from each file's completion to its "screenshot_detected" record: 50 files
// one after another, then a burst of 50 files at once (every one of which must be reported). The
// benchmark sleeps while it waits: it follows the event log through inotify.
//
//   build/bench/detection_latency_benchmark [--load]
//
// With --load, one busy-looping process per processor the benchmark may use runs beside it, at
// nice 0: `taskset -c 0,1 build/bench/detection_latency_benchmark --load`.

#include "BusyLoad.h"
#include "WatchedFolderApp.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTextStream>
#include <QThread>

#include <algorithm>

namespace {

QByteArray screenshotBytes(int index)
{
    QImage image(1440, 900, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((index * 23) % 360, 90, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

constexpr double aimMilliseconds = 150;

void report(QTextStream& out, const char* title, QList<double> milliseconds)
{
    if (milliseconds.isEmpty()) {
        out << title << ": none reported\n";
        return;
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    const double median = milliseconds.size() % 2
                              ? milliseconds[milliseconds.size() / 2]
                              : (milliseconds[milliseconds.size() / 2 - 1] + milliseconds[milliseconds.size() / 2]) / 2;
    const auto late =
        std::count_if(milliseconds.cbegin(), milliseconds.cend(), [](double value) { return value > aimMilliseconds; });
    out << title << ": " << milliseconds.size() << " files, median " << QString::number(median, 'f', 1) << " ms, worst "
        << QString::number(milliseconds.last(), 'f', 1) << " ms, " << late << " over " << aimMilliseconds << " ms\n";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const BusyLoad load(application.arguments().contains(QStringLiteral("--load")));
    out << "parallel load: " << load.processes() << " busy-looping processes\n";
    WatchedFolderApp app;
    if (!app.start()) {
        out << "could not start " << ORRILO_BUNDLE_EXECUTABLE << "\n";
        return 1;
    }
    const QString folder = app.folder();
    QList<QByteArray> contents;
    for (int i = 0; i < 100; ++i)
        contents.append(screenshotBytes(i));

    auto write = [&](int index) {
        const QString path =
            folder + QStringLiteral("/Screenshot 2026-12-14 at 09.%1.00.png").arg(index, 3, 10, QLatin1Char('0'));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(contents[index]);
        file.close();
        return std::pair<QString, qint64>(path, app.nanoseconds());
    };
    auto waitFor = [&](const QList<std::pair<QString, qint64>>& written, QList<double>& latencies) {
        QElapsedTimer deadline;
        deadline.start();
        for (const auto& [path, completedAt] : written) {
            if (const auto detectedAt =
                    app.waitForDetection(path, int(std::max<qint64>(1, 30000 - deadline.elapsed()))))
                latencies.append((*detectedAt - completedAt) / 1e6);
        }
    };

    QList<double> sequential;
    for (int i = 0; i < 50; ++i) {
        waitFor({write(i)}, sequential);
        QThread::msleep(100);
    }
    QList<std::pair<QString, qint64>> burst;
    for (int i = 50; i < 100; ++i)
        burst.append(write(i));
    QList<double> burstLatencies;
    waitFor(burst, burstLatencies);

    report(out, "one after another", sequential);
    report(out, "burst of 50 at once", burstLatencies);
    out << "reported: " << sequential.size() + burstLatencies.size() << " of 100\n";
    return sequential.size() + burstLatencies.size() == 100 ? 0 : 1;
}
