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
#include "FolderChangeWait.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <csignal>

namespace {

// Follows the event log as it grows and notes when each detected path first appears.
class EventLogFollower
{
public:
    explicit EventLogFollower(QString path) : m_path(std::move(path)) {}

    // Reads only what was appended since the last call and stamps each detection with the caller's
    // clock at the moment this poll sees it, so latencies share the clock used for the writes and
    // include the time until the poll ran.
    void poll(const QElapsedTimer& clock)
    {
        QFile file(m_path);
        // A missing file or one that has not grown since the last read leaves everything as it
        // was.
        if (!file.open(QIODevice::ReadOnly) || file.size() <= m_offset)
            return;
        file.seek(m_offset);
        const QByteArray added = file.readAll();
        m_offset += added.size();
        m_pending += added;
        qsizetype end;
        // Each record is taken to end with a closing brace alone on its line: with "\n}\n" found
        // at index 10, bytes 0 to 11 are parsed and 13 bytes are dropped, so that the final
        // newline goes too, and any partial record stays in m_pending for the next poll.
        while ((end = m_pending.indexOf("\n}\n")) >= 0) {
            const QJsonObject record = QJsonDocument::fromJson(m_pending.left(end + 2)).object();
            m_pending.remove(0, end + 3);
            if (record.value(QStringLiteral("name")).toString() == QLatin1String("screenshot_detected"))
                m_detectedAt.insert(
                    record.value(QStringLiteral("metadata")).toObject().value(QStringLiteral("path")).toString(),
                    clock.nsecsElapsed());
            else if (record.value(QStringLiteral("name")).toString() == QLatin1String("release_test_request_check"))
                m_ready = true;
        }
    }

    // Becomes true once a "release_test_request_check" record has been read; main waits for this
    // before it writes any screenshot.
    bool isReady() const { return m_ready; }
    // Empty while the path has no "screenshot_detected" record yet.
    std::optional<qint64> detectedAt(const QString& path) const
    {
        auto it = m_detectedAt.constFind(path);
        return it == m_detectedAt.cend() ? std::nullopt : std::optional<qint64>(*it);
    }

private:
    QString m_path;
    // Bytes of the log already read; the next read starts here.
    qint64 m_offset = 0;
    QByteArray m_pending;
    QHash<QString, qint64> m_detectedAt;
    bool m_ready = false;
};

// A 1440 x 900 PNG of one colour whose hue moves 23 degrees per index, wrapping at 360: index 20
// gives 460 % 360 = 100.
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

// Takes the list by value because it sorts it.
void report(QTextStream& out, const char* title, QList<double> milliseconds)
{
    if (milliseconds.isEmpty()) {
        out << title << ": none reported\n";
        return;
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    // With an odd count this is the middle value; with 50 values it is the mean of the values at
    // indices 24 and 25.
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
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    const QString folder = root.filePath(QStringLiteral("Screenshots"));
    const QString diagnostics = root.filePath(QStringLiteral("diagnostics"));
    QDir().mkpath(home);
    QDir().mkpath(folder);
    QDir().mkpath(diagnostics);
    // Made before the app starts, so the app's first writes to the diagnostics folder already wake
    // the waits below.
    FolderChangeWait logChanges(diagnostics);

    // Home, config and data folders all point into the temporary root, so the app runs on a
    // private profile.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), folder);
    environment.insert(QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), diagnostics);
    environment.insert(QStringLiteral("ORRILO_TEST_DEFAULTS_SUITE"), QStringLiteral("orrilo.bench"));
    environment.insert(QStringLiteral("ORRILO_API_BASE_URL"), QStringLiteral("http://127.0.0.1:9"));
    QProcess app;
    app.setProcessEnvironment(environment);
    app.setStandardErrorFile(QProcess::nullDevice());
    app.start(QStringLiteral(ORRILO_BUNDLE_EXECUTABLE), {});
    if (!app.waitForStarted()) {
        out << "could not start " << ORRILO_BUNDLE_EXECUTABLE << "\n";
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    EventLogFollower events(diagnostics + QStringLiteral("/events.jsonl"));
    // Waits at most 20 s in all, each wait bounded by what remains; if the app never reports
    // ready, the run goes on anyway.
    for (events.poll(clock); !events.isReady() && clock.elapsed() < 20000; events.poll(clock))
        logChanges.wait(int(20000 - clock.elapsed()));
    // All files are encoded before timing begins, so PNG encoding never counts toward a latency.
    QList<QByteArray> contents;
    for (int i = 0; i < 100; ++i)
        contents.append(screenshotBytes(i));

    // The index is padded to three digits, so 7 gives "09.007.00"; the completion time is taken
    // after close.
    auto write = [&](int index) {
        const QString path =
            folder + QStringLiteral("/Screenshot 2026-12-14 at 09.%1.00.png").arg(index, 3, 10, QLatin1Char('0'));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(contents[index]);
        file.close();
        return std::pair<QString, qint64>(path, clock.nsecsElapsed());
    };
    // One 30 s deadline covers the whole list. A file not seen in time adds no latency, which
    // lowers the reported count and makes the exit code 1.
    auto waitFor = [&](const QList<std::pair<QString, qint64>>& written, QList<double>& latencies) {
        QElapsedTimer deadline;
        deadline.start();
        for (const auto& [path, completedAt] : written) {
            for (events.poll(clock); !events.detectedAt(path) && deadline.elapsed() < 30000; events.poll(clock))
                logChanges.wait(int(std::max<qint64>(1, 30000 - deadline.elapsed())));
            if (const auto detectedAt = events.detectedAt(path))
                latencies.append((*detectedAt - completedAt) / 1e6);
        }
    };

    QList<double> sequential;
    for (int i = 0; i < 50; ++i) {
        // Each file is waited for before the pause and the next write, so detections never overlap
        // here.
        waitFor({write(i)}, sequential);
        QThread::msleep(100);
    }
    // All 50 are written back to back before any waiting, and each latency runs from that file's
    // own completion.
    QList<std::pair<QString, qint64>> burst;
    for (int i = 50; i < 100; ++i)
        burst.append(write(i));
    QList<double> burstLatencies;
    waitFor(burst, burstLatencies);

    report(out, "one after another", sequential);
    report(out, "burst of 50 at once", burstLatencies);
    out << "reported: " << sequential.size() + burstLatencies.size() << " of 100\n";
    ::kill(pid_t(app.processId()), SIGTERM);
    app.waitForFinished(10000);
    // Succeeds only when every one of the 100 files was detected.
    return sequential.size() + burstLatencies.size() == 100 ? 0 : 1;
}
