// Starts the real Orrilo.app on a private test folder and measures how much a hostile image file
// (64 MB made to cost a header walk as much as it can) delays a real screenshot written after it:
// for each kind, rounds of a screenshot alone (the comparator) and of the same screenshot written
// 2 s (and 0.2 s) after a hostile file, each timed from the file's close to its "screenshot_detected"
// record. Also the processor time Orrilo spends on one hostile file against one screenshot. The
// benchmark sleeps while it waits: it follows the event log through inotify.
//
//   build/bench/hostile_image_benchmark [--load] [--rounds N]
//
// With --load, one busy-looping process per processor the benchmark may use runs beside it, at
// nice 0: `taskset -c 0,1 build/bench/hostile_image_benchmark --load`.

#include "BundleEnvironment.h"
#include "BundleRun.h"
#include "BusyLoad.h"
#include "HostileImages.h"
#include "Median.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <unistd.h>

namespace {

constexpr qint64 hostileBytes = 64 * 1024 * 1024;

QByteArray screenshotBytes()
{
    QImage image(1440, 900, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) % 256, (x ^ y) % 256, (x + 3 * y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The processor time the process has used, in milliseconds.
double processorMilliseconds(qint64 processId)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!stat.open(QIODevice::ReadOnly))
        return qQNaN();
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 1).simplified().split(' ');
    if (fields.size() < 13)
        return qQNaN();
    return (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const QStringList arguments = application.arguments();
    const qsizetype roundsAt = arguments.indexOf(QStringLiteral("--rounds"));
    const int rounds = roundsAt >= 0 && roundsAt + 1 < arguments.size() ? arguments[roundsAt + 1].toInt() : 3;
    const BusyLoad load(arguments.contains(QStringLiteral("--load")));
    out << "parallel load: " << load.processes() << " busy-looping processes; " << rounds << " rounds\n";
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Screenshots"));
    const QString diagnostics = root.filePath(QStringLiteral("diagnostics"));
    QDir().mkpath(folder);
    QDir().mkpath(diagnostics);
    QProcessEnvironment environment =
        bundleEnvironment(QProcessEnvironment::systemEnvironment(), root.filePath(QStringLiteral("home")), diagnostics,
                          QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), folder);
    BundleRun app(environment, diagnostics);
    if (!app.isStarted() || !app.waitUntilReady(60000)) {
        out << "could not start " << ORRILO_BUNDLE_EXECUTABLE << "\n";
        return 1;
    }
    const QByteArray screenshot = screenshotBytes();
    int written = 0;
    bool allReported = true;
    // The screenshot's latency in milliseconds, written `gap` after a hostile file of the kind, or
    // alone; and the processor time the app spent from the hostile file to the report.
    auto shoot = [&](std::optional<HostileImages::Kind> kind, int gap, double& processor) {
        const double before = processorMilliseconds(app.processId());
        QString hostile;
        if (kind) {
            hostile = folder + QStringLiteral("/download-%1.").arg(written) + HostileImages::extension(*kind);
            HostileImages::write(*kind, hostile, hostileBytes);
            QThread::msleep(gap);
        }
        const QString path =
            folder + QStringLiteral("/Screenshot 2026-12-15 at 09.%1.png").arg(written++, 4, 10, QLatin1Char('0'));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(screenshot);
        file.close();
        const qint64 closedAt = app.now();
        const std::optional<qint64> detectedAt = app.waitForDetection(path, 120000);
        // The hostile file's own wait runs its course before the next round.
        QThread::msleep(2000);
        processor = processorMilliseconds(app.processId()) - before;
        if (!hostile.isEmpty())
            QFile::remove(hostile);
        allReported = allReported && detectedAt;
        return detectedAt ? (*detectedAt - closedAt) / 1e6 : qQNaN();
    };

    out << "kind | gap | screenshot alone (median ms) | after the hostile file (median ms) | delay (ms) | ratio | "
           "processor ms, alone | processor ms, with the hostile file\n";
    for (const HostileImages::Kind kind : HostileImages::kinds()) {
        for (const int gap : {2000, 200}) {
            QList<double> alone;
            QList<double> after;
            QList<double> processorAlone;
            QList<double> processorAfter;
            for (int round = 0; round < rounds; ++round) {
                double processor = 0;
                alone.append(shoot(std::nullopt, 0, processor));
                processorAlone.append(processor);
                after.append(shoot(kind, gap, processor));
                processorAfter.append(processor);
            }
            const double comparator = median(alone);
            const double measured = median(after);
            out << HostileImages::name(kind) << " | " << gap << " ms | " << QString::number(comparator, 'f', 1) << " | "
                << QString::number(measured, 'f', 1) << " | " << QString::number(measured - comparator, 'f', 1) << " | "
                << QString::number(measured / comparator, 'f', 2) << " | "
                << QString::number(median(processorAlone), 'f', 0) << " | "
                << QString::number(median(processorAfter), 'f', 0) << "\n";
            out.flush();
        }
    }
    out << (allReported ? "every screenshot was reported\n" : "some screenshots were not reported\n");
    return allReported ? 0 : 1;
}
