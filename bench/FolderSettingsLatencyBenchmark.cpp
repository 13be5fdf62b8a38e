// Starts the real Orrilo.app as on an Xfce desktop, where it watches the folder xfce4-screenshooter's
// settings name, and measures how soon a screenshot shows after the user told the tool to save
// elsewhere: each round moves the tool's folder (its settings file replaced, as the tool writes it),
// saves a screenshot there at once and times it from the file's close to its "screenshot_detected"
// record (made once the island shows it); then, as the comparator, a later screenshot in the same
// folder. It prints both and their ratio. The benchmark sleeps while it waits: it follows the event
// log through inotify.
//
//   build/bench/folder_settings_latency_benchmark [--load]
//
// With --load, one busy-looping process per processor the benchmark may use runs beside it, at
// nice 0: `taskset -c 0,1 build/bench/folder_settings_latency_benchmark --load`.

#include "BundleEnvironment.h"
#include "BundleRun.h"
#include "BusyLoad.h"
#include "Median.h"
#include "PlainScreenshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <csignal>

namespace {

constexpr int rounds = 12;

QByteArray screenshotBytes(int index) { return plainScreenshot(QColor::fromHsv((index * 37) % 360, 120, 210)); }

// The file written and closed; when it was closed.
qint64 writeFile(const QString& path, const QByteArray& contents, const BundleRun& bundle)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(contents);
    file.close();
    return bundle.now();
}

void report(QTextStream& out, const char* title, QList<double> milliseconds)
{
    std::sort(milliseconds.begin(), milliseconds.end());
    out << title << ": " << milliseconds.size() << " of " << rounds << " shown, median "
        << QString::number(median(milliseconds), 'f', 1) << " ms, worst "
        << QString::number(milliseconds.last(), 'f', 1) << " ms\n";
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
    const QString configHome = home + QStringLiteral("/.config");
    const QString diagnostics = root.filePath(QStringLiteral("diagnostics"));
    const QString toolSettings = configHome + QStringLiteral("/xfce4/xfce4-screenshooter");
    QDir().mkpath(QFileInfo(toolSettings).path());
    QDir().mkpath(diagnostics);
    for (int round = 0; round < rounds; ++round)
        QDir().mkpath(home + QStringLiteral("/Shots-%1").arg(round));
    // As the tool writes its settings: a new file moved over the old one.
    const auto saveInto = [&](const QString& folder) {
        QFile staged(toolSettings + QStringLiteral(".new"));
        staged.open(QIODevice::WriteOnly);
        staged.write("screenshot_dir=file://" + QFile::encodeName(folder) + "\n");
        staged.close();
        ::rename(QFile::encodeName(staged.fileName()).constData(), QFile::encodeName(toolSettings).constData());
    };
    saveInto(home + QStringLiteral("/Shots-0"));

    QProcessEnvironment environment =
        bundleEnvironment(QProcessEnvironment::systemEnvironment(), home, diagnostics, QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("XFCE"));
    environment.remove(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"));
    BundleRun bundle(environment, diagnostics);
    if (!bundle.isStarted()) {
        out << "could not start " << ORRILO_BUNDLE_EXECUTABLE << "\n";
        return 1;
    }
    bundle.waitUntilReady(30000);
    // The milliseconds from the close to the record; none when it never came.
    const auto shownAfter = [&](const QString& path, qint64 closedAt) -> std::optional<double> {
        if (const auto detectedAt = bundle.waitForDetection(path, 30000))
            return (*detectedAt - closedAt) / 1e6;
        return std::nullopt;
    };

    QList<double> afterTheChange;
    QList<double> later;
    for (int round = 1; round <= rounds; ++round) {
        const QString folder = home + QStringLiteral("/Shots-%1").arg(round % rounds);
        saveInto(folder);
        const QString first =
            folder + QStringLiteral("/Screenshot 2026-12-14 at 10.%1.00.png").arg(round, 2, 10, QChar(u'0'));
        if (const auto shown = shownAfter(first, writeFile(first, screenshotBytes(2 * round), bundle)))
            afterTheChange.append(*shown);
        // Well past the moment of the change.
        QThread::msleep(1500);
        const QString second =
            folder + QStringLiteral("/Screenshot 2026-12-14 at 10.%1.30.png").arg(round, 2, 10, QChar(u'0'));
        if (const auto shown = shownAfter(second, writeFile(second, screenshotBytes(2 * round + 1), bundle)))
            later.append(*shown);
    }

    if (afterTheChange.isEmpty() || later.isEmpty()) {
        out << "screenshots not shown: " << rounds - afterTheChange.size() << " after a change, "
            << rounds - later.size() << " later\n";
        return 1;
    }
    report(out, "first screenshot after the folder moved", afterTheChange);
    report(out, "later screenshot in the same folder", later);
    out << "ratio of the medians (after the move / later): "
        << QString::number(median(afterTheChange) / median(later), 'f', 2) << "\n";
    return afterTheChange.size() == rounds && later.size() == rounds ? 0 : 1;
}
