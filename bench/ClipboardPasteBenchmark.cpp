// One paste of an 8K screenshot (a PNG of some 30 MB) by `xclip -o -t image/png`, served by the real
// bundle after Ctrl+C on its island, against `xclip -i` serving the same file, in alternating rounds
// of the same run: the time from the paste's start to its end, the median of each side over the
// rounds, and the ratio of the medians (the goal: no more than 1.2). Each side has read the file
// before its paste begins; every paste is checked to be the file's bytes.
//
// Needs Xvfb, xdotool and xclip; run it in a session of its own:
//   scripts/test-session build/bench/clipboard_paste_benchmark [--load] [--rounds N]
// With --load, one busy-looping process per processor the benchmark may use runs beside it.
#include "BundleEnvironment.h"
#include "BundleRun.h"
#include "BusyLoad.h"
#include "Median.h"
#include "PrivateDisplay.h"
#include "ScreenshotPicture.h"

#include "OrriloPlatform/Storage/UserDefaults.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <optional>

namespace {

const QString island = QStringLiteral("Island");

// Waits, sleeping between looks, until `condition` holds; whether it did within the time.
template <typename Condition>
bool waitFor(Condition condition, int milliseconds = 20000)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > milliseconds)
            return false;
        QThread::msleep(50);
    }
    return true;
}

class Paste
{
public:
    explicit Paste(const PrivateDisplay& display) : m_display(display) {}

    QByteArray targets() const
    {
        return m_display.runRaw(QStringLiteral("xclip"),
                                {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                 QStringLiteral("TARGETS"), QStringLiteral("-o")});
    }
    // Milliseconds from the paste's start to its end; none when it failed or brought other bytes.
    std::optional<double> timed(const QString& output, const QByteArray& expected) const
    {
        QFile::remove(output);
        QProcess xclip;
        xclip.setProcessEnvironment(m_display.environment());
        xclip.setStandardOutputFile(output);
        QElapsedTimer clock;
        clock.start();
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                              QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-o")});
        if (!xclip.waitForFinished(120000) || xclip.exitCode() != 0)
            return std::nullopt;
        const double milliseconds = clock.nsecsElapsed() / 1e6;
        QFile pasted(output);
        if (!pasted.open(QIODevice::ReadOnly) || pasted.readAll() != expected)
            return std::nullopt;
        return milliseconds;
    }

private:
    const PrivateDisplay& m_display;
};

} // namespace

int main(int argc, char** argv)
{
    // Drawing the screenshot needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTextStream out(stdout);
    const QStringList arguments = application.arguments();
    const int roundsAt = int(arguments.indexOf(QStringLiteral("--rounds")));
    const int rounds = roundsAt > 0 ? std::max(1, arguments.value(roundsAt + 1).toInt()) : 9;

    QTemporaryDir scratch;
    const QString home = scratch.filePath(QStringLiteral("home"));
    const QString folder = home + QStringLiteral("/Screenshots");
    const QString diagnostics = scratch.filePath(QStringLiteral("diagnostics"));
    QDir().mkpath(folder);
    QDir().mkpath(diagnostics);
    // The island stays up between the rounds' copies.
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    UserDefaults::suite(QStringLiteral("orrilo.bench"))
        ->set(QStringLiteral("settings.islandDurationMode"), QStringLiteral("neverHide"));

    out << "preparing the screenshot...\n";
    out.flush();
    const QString source = scratch.filePath(QStringLiteral("8k.png"));
    QImageWriter(source, "png").write(eightKScreenshotPicture());
    QFile sourceFile(source);
    sourceFile.open(QIODevice::ReadOnly);
    const QByteArray file = sourceFile.readAll();
    out << "7680 x 4320 screenshot, PNG of " << QString::number(file.size() / 1048576.0, 'f', 1) << " MB\n";

    PrivateDisplay display;
    if (display.name().isEmpty()) {
        out << "needs Xvfb: " << display.failure() << "\n";
        return 1;
    }
    const BusyLoad load(arguments.contains(QStringLiteral("--load")));
    out << "parallel load: " << load.processes() << " busy-looping processes\n";
    QProcessEnvironment environment =
        bundleEnvironment(display.environment(), home, diagnostics, QStringLiteral("xcb"));
    environment.insert(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), folder);
    BundleRun bundle(environment, diagnostics);
    const QString shot = folder + QStringLiteral("/Screenshot 2026-12-14 at 10.00.00.png");
    if (!bundle.isStarted() || !bundle.waitUntilReady(60000) || !QFile::copy(source, shot)
        || !bundle.waitForDetection(shot, 60000)
        || !waitFor([&] { return display.visibleFrame(island).has_value(); })) {
        out << "the bundle did not show the screenshot\n";
        return 1;
    }
    const QPoint centre = display.visibleFrame(island)->center();
    display.run(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())});

    const Paste paste(display);
    // Ctrl+C on the island, once it holds the keyboard; the bundle owns the clipboard once it
    // offers the file beside the picture.
    auto copyInOrrilo = [&] {
        return waitFor([&] { return display.holdsKeyboard(island); })
               && (display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+c")}), true)
               && waitFor([&] { return paste.targets().split('\n').contains("text/uri-list"); });
    };
    // xclip reads the file, then serves it from the background until another program copies.
    auto copyInXclip = [&] {
        int exitCode = -1;
        display.run(QStringLiteral("xclip"),
                    {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                     QStringLiteral("image/png"), QStringLiteral("-i"), source},
                    &exitCode);
        return exitCode == 0 && waitFor([&] {
                   const QList<QByteArray> targets = paste.targets().split('\n');
                   return targets.contains("image/png") && !targets.contains("text/uri-list");
               });
    };

    const QString output = scratch.filePath(QStringLiteral("pasted.png"));
    QList<double> orrilo;
    QList<double> xclip;
    bool allRight = true;
    for (int round = 0; round < rounds; ++round) {
        // Alternately first, so that neither side always follows the other.
        for (const bool orriloSide : {round % 2 == 0, round % 2 != 0}) {
            const bool copied = orriloSide ? copyInOrrilo() : copyInXclip();
            // The bundle reads the file's bytes off the GUI thread once copied.
            QThread::msleep(500);
            const std::optional<double> milliseconds = copied ? paste.timed(output, file) : std::nullopt;
            if (!milliseconds) {
                out << "round " << round + 1 << ": the paste from " << (orriloSide ? "Orrilo" : "xclip -i")
                    << " failed or brought other bytes\n";
                allRight = false;
                continue;
            }
            (orriloSide ? orrilo : xclip).append(*milliseconds);
        }
        out << "round " << round + 1 << ": Orrilo " << QString::number(orrilo.value(orrilo.size() - 1), 'f', 1)
            << " ms, xclip -i " << QString::number(xclip.value(xclip.size() - 1), 'f', 1) << " ms\n";
        out.flush();
    }
    const double ratio = median(orrilo) / median(xclip);
    out << "\none paste of the 8K screenshot, median of " << rounds << " rounds: Orrilo "
        << QString::number(median(orrilo), 'f', 1) << " ms, xclip -i " << QString::number(median(xclip), 'f', 1)
        << " ms: " << QString::number(ratio, 'f', 2) << "x xclip -i (goal: at most 1.2x)"
        << (ratio <= 1.2 ? "" : " -- ABOVE THE GOAL") << "\n";
    out << "every paste brought the file's bytes: " << (allRight ? "yes" : "NO") << "\n";
    return allRight ? 0 : 1;
}
