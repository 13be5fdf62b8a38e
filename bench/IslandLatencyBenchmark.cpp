// Starts the real Orrilo.app on an X server of its own and measures the island:
// - the time from a screenshot file's completion to the island panel being mapped, over 20 files
//   of 2880 x 1800 (the island hides itself after one second between them), the first show of the
//   run against the median of the later ones, and the same over 5 fresh launches (4 files each);
// - the memory of the process with the island shown holding 10 such screenshots, against the same
//   process idle before its first screenshot;
// - the processor time of an idle stretch before the first screenshot and of one with the island
//   hidden again.
//
// The benchmark sleeps while it waits: on the X server's connection and, through inotify, on the
// event log.
//
//   build/bench/island_latency_benchmark [--load] [--launches N] [--first-shows] [--bundle EXECUTABLE]
//
// --first-shows measures only the first shows against the later ones, over N fresh launches
// (5 unless given). --bundle starts another build's executable (an earlier one, for a figure from
// before a change) in place of this build's.
// With --load, one busy-looping process per processor the benchmark may use runs beside it, at
// nice 0: `taskset -c 0,1 build/bench/island_latency_benchmark --load`.

#include "BundleEnvironment.h"
#include "BundleRun.h"
#include "BusyLoad.h"
#include "FolderChangeWait.h"
#include "Median.h"
#include "PrivateDisplay.h"
#include "ProcessSettle.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// Watches the X server for the island's window being mapped and unmapped.
class MapWatcher
{
public:
    explicit MapWatcher(const QString& display) : m_connection(xcb_connect(display.toLatin1().constData(), nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~MapWatcher() { xcb_disconnect(m_connection); }

    // Waits for the island to be mapped (or unmapped); the clock's time when it was seen.
    std::optional<qint64> waitFor(bool mapped, const QElapsedTimer& clock, int timeoutMilliseconds)
    {
        QElapsedTimer deadline;
        deadline.start();
        while (deadline.elapsed() < timeoutMilliseconds) {
            xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
            if (!event) {
                pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
                ::poll(&descriptor, 1, int(std::max<qint64>(1, timeoutMilliseconds - deadline.elapsed())));
                continue;
            }
            const qint64 seenAt = clock.nsecsElapsed();
            const quint8 type = event->response_type & ~0x80;
            xcb_window_t window = 0;
            if (type == XCB_MAP_NOTIFY && mapped)
                window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
            if (type == XCB_UNMAP_NOTIFY && !mapped)
                window = reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window;
            std::free(event);
            if (window && isIsland(window))
                return seenAt;
        }
        return std::nullopt;
    }

private:
    bool isIsland(xcb_window_t window)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64), nullptr);
        const bool island =
            reply
            && QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply))
                   == "Island";
        std::free(reply);
        return island;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
};

QByteArray screenshotBytes(int index)
{
    QImage image(2880, 1800, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 2880, 1800);
    gradient.setColorAt(0, QColor::fromHsv((index * 37) % 360, 120, 230));
    gradient.setColorAt(1, QColor::fromHsv((index * 37 + 140) % 360, 160, 120));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    for (int line = 0; line < 60; ++line)
        painter.drawText(100, 100 + line * 28, QStringLiteral("Screenshot %1, line %2").arg(index).arg(line));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// When the application's "screenshot_detected" record for the path appears in its event log.
std::optional<qint64> waitForDetection(FolderChangeWait& changes, const QString& events, const QString& path,
                                       const QElapsedTimer& clock, int timeoutMilliseconds)
{
    // Slashes may come escaped: look for the file name.
    const QByteArray needle = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toUtf8();
    QElapsedTimer deadline;
    deadline.start();
    while (deadline.elapsed() < timeoutMilliseconds) {
        QFile file(events);
        if (file.open(QIODevice::ReadOnly)) {
            // The only record that names a new screenshot's path.
            if (file.readAll().contains(needle))
                return clock.nsecsElapsed();
        }
        changes.wait(int(std::max<qint64>(1, timeoutMilliseconds - deadline.elapsed())));
    }
    return std::nullopt;
}

qint64 residentKilobytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

QString summary(QList<double> values)
{
    if (values.isEmpty())
        return QStringLiteral("none");
    std::sort(values.begin(), values.end());
    return QStringLiteral("%1 files, median %2 ms, worst %3 ms")
        .arg(values.size())
        .arg(median(values), 0, 'f', 1)
        .arg(values.last(), 0, 'f', 1);
}

constexpr int showsPerLaunch = 4;

double idleProcessorMilliseconds(qint64 pid, int seconds)
{
    const double before = processorMilliseconds(pid);
    QThread::sleep(seconds);
    return processorMilliseconds(pid) - before;
}

// The first show of a run against the later ones, over fresh launches of the application, each
// left to settle (its processor idle) before its first screenshot.
void compareFirstShows(QTextStream& out, const QString& executable, const QString& display,
                       const QProcessEnvironment& environment, const QString& root, const QList<QByteArray>& contents,
                       int launches)
{
    const QString diagnostics = environment.value(QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"));
    FolderChangeWait logChanges(diagnostics);
    QList<double> firstDetections;
    QList<double> laterDetections;
    MapWatcher watcher(display);
    QElapsedTimer clock;
    clock.start();
    QList<double> firstShows;
    QList<double> laterShows;
    for (int launch = 0; launch < launches; ++launch) {
        const QString launchFolder = root + QStringLiteral("/Launch %1").arg(launch);
        QDir().mkpath(launchFolder);
        QProcessEnvironment launchEnvironment = environment;
        launchEnvironment.insert(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), launchFolder);
        QProcess run;
        run.setProcessEnvironment(launchEnvironment);
        run.setStandardErrorFile(QProcess::nullDevice());
        run.start(executable, {});
        run.waitForStarted();
        waitUntilSettled(run.processId());
        for (int shot = 0; shot < showsPerLaunch; ++shot) {
            const QString path = launchFolder
                                 + QStringLiteral("/Screenshot 2026-12-15 at 1%1.00.%2.png")
                                       .arg(launch)
                                       .arg(shot, 2, 10, QLatin1Char('0'));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(contents[shot]);
            file.close();
            const qint64 completedAt = clock.nsecsElapsed();
            if (const auto mappedAt = watcher.waitFor(true, clock, 10000))
                (shot == 0 ? firstShows : laterShows).append((*mappedAt - completedAt) / 1e6);
            if (const auto detectedAt =
                    waitForDetection(logChanges, diagnostics + QStringLiteral("/events.jsonl"), path, clock, 10000))
                (shot == 0 ? firstDetections : laterDetections).append((*detectedAt - completedAt) / 1e6);
            watcher.waitFor(false, clock, 10000);
        }
        ::kill(pid_t(run.processId()), SIGTERM);
        run.waitForFinished(10000);
    }
    if (firstShows.isEmpty() || laterShows.isEmpty())
        return;
    out << "over " << launches << " fresh launches: first shows " << summary(firstShows) << "; later shows "
        << summary(laterShows)
        << "; first / later (medians): " << QString::number(median(firstShows) / median(laterShows), 'f', 2)
        << " (aim 1.2)\n";
    out << "  \"screenshot_detected\" seen: first " << summary(firstDetections) << "; later "
        << summary(laterDetections) << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing the screenshots needs fonts, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTextStream out(stdout);
    PrivateDisplay display;
    const BusyLoad load(application.arguments().contains(QStringLiteral("--load")));
    out << "parallel load: " << load.processes() << " busy-looping processes\n";
    if (display.name().isEmpty()) {
        out << "could not start Xvfb\n";
        return 1;
    }
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    const QString folder = root.filePath(QStringLiteral("Screenshots"));
    const QString diagnostics = root.filePath(QStringLiteral("diagnostics"));
    QDir().mkpath(home);
    QDir().mkpath(folder);
    QDir().mkpath(diagnostics);
    FolderChangeWait logChanges(diagnostics);
    const QString defaults = home + QStringLiteral("/.config/Orrilo/Preferences");
    QDir().mkpath(defaults);
    // The island hides itself one second after it appeared.
    QFile suite(defaults + QStringLiteral("/orrilo.bench.plist"));
    suite.open(QIODevice::WriteOnly);
    suite.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                "\t<key>settings.islandDurationSeconds</key>\n\t<real>1</real>\n</dict>\n</plist>\n");
    suite.close();

    out << "preparing 21 screenshots of 2880 x 1800...\n";
    out.flush();
    QList<QByteArray> contents;
    for (int i = 0; i < 21; ++i)
        contents.append(screenshotBytes(i));

    QProcessEnvironment environment =
        bundleEnvironment(display.environment(), home, diagnostics, QStringLiteral("xcb"));
    environment.insert(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), folder);
    const QStringList arguments = application.arguments();
    const int launches = arguments.contains(QStringLiteral("--launches"))
                             ? arguments.value(arguments.indexOf(QStringLiteral("--launches")) + 1).toInt()
                             : 5;
    const QString executable = arguments.contains(QStringLiteral("--bundle"))
                                   ? arguments.value(arguments.indexOf(QStringLiteral("--bundle")) + 1)
                                   : QStringLiteral(ORRILO_BUNDLE_EXECUTABLE);
    out << "application: " << executable << "\n";
    if (arguments.contains(QStringLiteral("--first-shows"))) {
        compareFirstShows(out, executable, display.name(), environment, root.path(), contents, launches);
        return 0;
    }
    std::optional<BundleRun> bundle(std::in_place, environment, diagnostics, executable);
    if (!bundle->isStarted()) {
        out << "could not start " << executable << "\n";
        return 1;
    }
    const qint64 pid = bundle->processId();
    // Settled after its launch, before any screenshot.
    QThread::sleep(3);
    const qint64 idleKilobytes = residentKilobytes(pid);
    const double idleBefore = idleProcessorMilliseconds(pid, 20);

    MapWatcher watcher(display.name());
    QElapsedTimer clock;
    clock.start();
    QList<double> latencies;
    QList<double> detections;
    for (int i = 0; i < 20; ++i) {
        const QString path =
            folder + QStringLiteral("/Screenshot 2026-12-14 at 09.00.%1.png").arg(i, 2, 10, QLatin1Char('0'));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(contents[i]);
        file.close();
        const qint64 completedAt = clock.nsecsElapsed();
        if (const auto mappedAt = watcher.waitFor(true, clock, 10000))
            latencies.append((*mappedAt - completedAt) / 1e6);
        // The record is written right after the island was asked to show.
        if (const auto detectedAt =
                waitForDetection(logChanges, diagnostics + QStringLiteral("/events.jsonl"), path, clock, 10000))
            detections.append((*detectedAt - completedAt) / 1e6);
        watcher.waitFor(false, clock, 10000);
    }

    // The island shown with the ten newest screenshots, their thumbnails and preview read.
    QFile last(folder + QStringLiteral("/Screenshot 2026-12-14 at 09.01.00.png"));
    last.open(QIODevice::WriteOnly);
    last.write(contents[20]);
    last.close();
    watcher.waitFor(true, clock, 10000);
    QThread::msleep(700);
    const qint64 shownKilobytes = residentKilobytes(pid);
    watcher.waitFor(false, clock, 10000);
    const double idleAfter = idleProcessorMilliseconds(pid, 20);

    out << "panel mapped after file completion: " << summary(latencies) << ", "
        << std::count_if(latencies.cbegin(), latencies.cend(), [](double value) { return value > 150; })
        << " over 150 ms\n";
    if (latencies.size() > 1) {
        // The first show of the run builds what every later one reuses.
        const QList<double> later = latencies.mid(1);
        const double laterMedian = median(later);
        out << "first show " << QString::number(latencies.first(), 'f', 1) << " ms, later shows " << summary(later)
            << "; first / later median: " << QString::number(latencies.first() / laterMedian, 'f', 2) << " (aim 1.2)\n";
    }
    out << "\"screenshot_detected\" seen after file completion: " << summary(detections) << "\n";
    out << "resident memory: idle " << idleKilobytes / 1024.0 << " MB, island shown with 10 screenshots "
        << shownKilobytes / 1024.0 << " MB, added "
        << QString::number((shownKilobytes - idleKilobytes) / 1024.0, 'f', 1) << " MB\n";
    out << "processor time over 20 s idle: before any screenshot " << QString::number(idleBefore, 'f', 0)
        << " ms, with the island hidden again " << QString::number(idleAfter, 'f', 0) << " ms\n";
    // The first shows are measured on fresh launches of their own.
    bundle.reset();
    compareFirstShows(out, executable, display.name(), environment, root.path(), contents, launches);
    return latencies.size() == 20 ? 0 : 1;
}
