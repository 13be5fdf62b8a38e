// Memory at rest as the user's data grows, all in one run: the real bundle on the session's X
// server (the island shows and hides as for a user, a second after each screenshot), watching the
// folder the system's screen-capture settings name, started afresh for each of
//   - 1, 100 and 1,000 screenshots taken while it runs (history limit 1,000, as the preferences
//     file allows), and
//   - an empty folder and a folder that already holds 10,000 pictures when it starts;
// each one's resident memory once it has been at rest for a while. Prints the figures of each
// round, the differences the library adds (100 and 1,000 screenshots against one, 10,000 files
// against none) and the same as ratios, medians over the rounds. The benchmark sleeps while it
// waits: it follows the event log through inotify.
//
//   scripts/test-session build/bench/library_memory_benchmark [rounds] [--bundle EXECUTABLE]
//
// --bundle starts another build's executable (an earlier one, for the figures from before a change).

#include "BundleEnvironment.h"
#include "BundleRun.h"
#include "Median.h"
#include "OrriloPlatform/Storage/PropertyListSerialization.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>

namespace {

// How long a run rests before its memory is read: the island has hidden, what it let go is back.
constexpr int restSeconds = 8;

double residentMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// A screenshot of a window on a desktop of its own colour, as a screenshot tool writes it.
QByteArray screenshotBytes(int index)
{
    QImage image(1440, 900, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(index * 137 % 360, 120, 200));
    QPainter painter(&image);
    painter.fillRect(QRect(160, 110, 1120, 680), QColor(250, 250, 252));
    painter.fillRect(QRect(160, 110, 1120, 56), QColor(228, 228, 232));
    painter.setPen(Qt::black);
    for (int line = 0; line < 12; ++line)
        painter.drawText(QRect(200, 190 + line * 40, 1000, 30), Qt::AlignLeft,
                         QStringLiteral("Line %1 of screenshot %2").arg(line).arg(index));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString screenshotName(int index)
{
    return QStringLiteral("Screenshot 2026-12-14 at %1.%2.%3.png")
        .arg(index / 3600, 2, 10, QLatin1Char('0'))
        .arg(index / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(index % 60, 2, 10, QLatin1Char('0'));
}

struct Case
{
    const char* name;
    // Screenshots taken while it runs.
    int screenshots;
    // Pictures in the folder before it starts.
    int filesBefore;
};

const Case cases[] = {
    {"1 screenshot", 1, 0},
    {"100 screenshots", 100, 0},
    {"1,000 screenshots", 1000, 0},
    {"empty folder", 0, 0},
    {"10,000 files in the folder", 0, 10000},
};

// One fresh run of the bundle for the case; its resident memory at rest, or none.
std::optional<double> measure(const Case& c, const QString& executable, const QList<QByteArray>& screenshots,
                              QTextStream& out)
{
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    const QString folder = root.filePath(QStringLiteral("Screenshots"));
    const QString diagnostics = root.filePath(QStringLiteral("diagnostics"));
    for (const QString& path : {home, folder, diagnostics})
        QDir().mkpath(path);
    // A returning user whose island hides a second after it showed; the history as long as the
    // preferences file lets it be.
    const QString preferences = home + QStringLiteral("/.config/Orrilo/Preferences");
    QDir().mkpath(preferences);
    QFile defaults(preferences + QStringLiteral("/orrilo.bench.plist"));
    defaults.open(QIODevice::WriteOnly);
    defaults.write(PropertyListSerialization::write(
        QVariantMap{{QStringLiteral("onboarding.quick.v3.completed"), true},
                    {QStringLiteral("onboarding.progressState"), QStringLiteral("completed")},
                    {QStringLiteral("onboarding.floatingThumbnail.v1.completed"), true},
                    {QStringLiteral("settings.islandDurationSeconds"), 1.0},
                    {QStringLiteral("settings.maxHistory"), qint64(1000)}}));
    defaults.close();
    // The folder the user's screenshots go to, as the system's screen-capture settings name it.
    QFile capture(preferences + QStringLiteral("/com.apple.screencapture.plist"));
    capture.open(QIODevice::WriteOnly);
    capture.write(PropertyListSerialization::write(QVariantMap{{QStringLiteral("location"), folder}}));
    capture.close();
    // As many pictures as a folder kept for years holds; small ones: only their names are read.
    QImage tiny(64, 40, QImage::Format_RGB32);
    tiny.fill(Qt::darkCyan);
    QByteArray tinyBytes;
    QBuffer tinyBuffer(&tinyBytes);
    tinyBuffer.open(QIODevice::WriteOnly);
    tiny.save(&tinyBuffer, "PNG");
    for (int i = 0; i < c.filesBefore; ++i) {
        QFile file(folder + QStringLiteral("/Old picture %1.png").arg(i, 5, 10, QLatin1Char('0')));
        file.open(QIODevice::WriteOnly);
        file.write(tinyBytes);
    }

    QProcessEnvironment environment =
        bundleEnvironment(QProcessEnvironment::systemEnvironment(), home, diagnostics, QStringLiteral("xcb"));
    BundleRun bundle(environment, diagnostics, executable);
    if (!bundle.isStarted() || !bundle.waitUntilReady(60000)) {
        out << c.name << ": the bundle did not start\n";
        return std::nullopt;
    }
    QStringList taken;
    for (int i = 0; i < c.screenshots; ++i) {
        // Renamed into place whole, as a tool that writes its file beside the folder does.
        const QString staged = folder + QStringLiteral("/.staged.png");
        QFile file(staged);
        file.open(QIODevice::WriteOnly);
        file.write(screenshots.at(i % screenshots.size()));
        file.close();
        taken.append(folder + QLatin1Char('/') + screenshotName(i));
        QFile::rename(staged, taken.last());
    }
    for (const QString& path : std::as_const(taken)) {
        if (!bundle.waitForDetection(path, 120000)) {
            out << c.name << ": " << path << " was not reported\n";
            return std::nullopt;
        }
    }
    QThread::sleep(restSeconds);
    return residentMegabytes(bundle.processId());
}

} // namespace

int main(int argc, char** argv)
{
    // The bundle is told its own platform; the benchmark only draws its pictures.
    const bool hasDisplay = !qEnvironmentVariableIsEmpty("DISPLAY");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTextStream out(stdout);
    const QStringList arguments = application.arguments();
    const int rounds =
        argc > 1 && arguments.at(1) != QLatin1String("--bundle") ? std::max(1, arguments.at(1).toInt()) : 3;
    QString executable = QStringLiteral(ORRILO_BUNDLE_EXECUTABLE);
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--bundle")); at > 0 && at + 1 < arguments.size())
        executable = arguments.at(at + 1);
    if (!hasDisplay) {
        out << "No X display: run it under scripts/test-session.\n";
        return 1;
    }
    QList<QByteArray> screenshots;
    for (int i = 0; i < 40; ++i)
        screenshots.append(screenshotBytes(i));

    out << "bundle: " << executable << "\n";
    out << "round";
    for (const Case& c : cases)
        out << "  " << c.name << " (MB)";
    out << "\n";
    out.flush();
    QList<QList<double>> figures(std::size(cases));
    for (int round = 0; round < rounds; ++round) {
        out << round + 1;
        for (size_t i = 0; i < std::size(cases); ++i) {
            const std::optional<double> resident = measure(cases[i], executable, screenshots, out);
            if (!resident)
                return 1;
            figures[i].append(*resident);
            out << "  " << QString::number(*resident, 'f', 1);
            out.flush();
        }
        out << "\n";
    }
    const double one = median(figures[0]);
    const double hundred = median(figures[1]);
    const double thousand = median(figures[2]);
    const double empty = median(figures[3]);
    const double manyFiles = median(figures[4]);
    const auto line = [&](const char* what, double value, double base, double aim) {
        out << what << ": +" << QString::number(value - base, 'f', 1) << " MB (aim at most " << aim << " MB), ratio "
            << QString::number(value / base, 'f', 2) << "\n";
    };
    out << "\nmedians over " << rounds << " rounds\n";
    line("100 screenshots against 1", hundred, one, 8);
    line("1,000 screenshots against 1", thousand, one, 20);
    line("10,000 files against an empty folder", manyFiles, empty, 3);
    return 0;
}
