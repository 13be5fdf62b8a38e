// Memory and processor use at rest: starts Orrilo.app in its real configuration (installed under
// a private home's Applications folder, onboarding done, analytics pointed at a closed loopback
// port) beside a minimal Qt 6 tray program, both on the session's X server with a tray host
// (trayer, started here when the display has none), and prints each one's resident memory after
// 5 s and processor time over the next 10 s, with Orrilo's figures relative to the minimal one.
//
//   scripts/test-session build/bench/memory_at_rest_benchmark [rounds] [Orrilo.app folder]

#include "OrriloPlatform/Storage/PropertyListSerialization.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <unistd.h>

namespace {

// One process's figures from one round; the memory figures are kilobytes from /proc divided by
// 1024, and cpuSeconds is only the time used during the 10 s window, not since start.
struct Figures
{
    double residentMegabytes = 0;
    // Proportional set size from smaps_rollup: each shared page is split among the processes that
    // map it, so shared Qt libraries count only in part, unlike the resident figure.
    double proportionalMegabytes = 0;
    double cpuSeconds = 0;
};

double statusKilobytes(qint64 pid, const QByteArray& file, const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/%1/%2").arg(pid).arg(QString::fromLatin1(file)));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The colon appended to the field keeps "Pss" from matching a line such as "Pss_Anon:".
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble();
    return 0;
}

// Sums user and system time from /proc/<pid>/stat, in seconds; 0 if the process is gone.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // Fields after the command name: state is the 3rd, utime the 14th, stime the 15th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Cutting at the last ')' keeps a command name with spaces or parentheses from shifting
    // fields, and the +2 skips ") ", so index 0 is the 3rd field and indexes 11 and 12 are the
    // 14th and 15th. Ticks become seconds, e.g. 250 ticks at 100 per second is 2.5 s; missing
    // fields count as 0.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

// Starts both, waits 5 s, reads memory, then processor time over 10 s.
std::pair<Figures, Figures> measure(QProcess& orrilo, QProcess& minimal)
{
    // The caller must already have started both processes; this lets them settle before anything
    // is read.
    QThread::sleep(5);
    std::pair<Figures, Figures> result;
    const auto memory = [](QProcess& process, Figures& figures) {
        figures.residentMegabytes = statusKilobytes(process.processId(), "status", "VmRSS") / 1024;
        figures.proportionalMegabytes = statusKilobytes(process.processId(), "smaps_rollup", "Pss") / 1024;
    };
    memory(orrilo, result.first);
    memory(minimal, result.second);
    // Processor time is sampled only after the memory reads, so the difference covers just the
    // following 10 s at rest.
    const double orriloBefore = cpuSeconds(orrilo.processId());
    const double minimalBefore = cpuSeconds(minimal.processId());
    QThread::sleep(10);
    result.first.cpuSeconds = cpuSeconds(orrilo.processId()) - orriloBefore;
    result.second.cpuSeconds = cpuSeconds(minimal.processId()) - minimalBefore;
    return result;
}

// Asks politely, then kills after 5 s, then waits again so the QProcess is not destroyed while its
// child still runs.
void stop(QProcess& process)
{
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(2000);
}

bool copyFolder(const QString& from, const QString& to)
{
    // "cp -a" keeps modes, including the executable bit, and links inside the bundle; any non-zero
    // result, including a failure to start cp, counts as failure.
    return QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), from, to}) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    // A missing or non-numeric count gives 0, raised to one round.
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 3;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        out << "No X display: run it under scripts/test-session.\n";
        return 1;
    }

    QTemporaryDir home;
    const QString applications = home.filePath(QStringLiteral("Applications"));
    QDir().mkpath(applications);
    const QString bundle = applications + QStringLiteral("/Orrilo.app");
    // A second argument replaces the built-in bundle folder as the copy source.
    const QString bundleSource = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(ORRILO_BUNDLE_DIR);
    if (!copyFolder(bundleSource, bundle)) {
        out << "Cannot copy the bundle.\n";
        return 1;
    }
    // A returning user: the onboarding is done.
    const QString preferences = home.filePath(QStringLiteral(".config/Orrilo/Preferences"));
    QDir().mkpath(preferences);
    // Adjacent literals join, so the file is named after the bundle identifier with ".plist".
    QFile defaults(preferences + QStringLiteral("/" ORRILO_BUNDLE_IDENTIFIER ".plist"));
    defaults.open(QIODevice::WriteOnly);
    defaults.write(PropertyListSerialization::write(
        QVariantMap{{QStringLiteral("onboarding.quick.v3.completed"), true},
                    {QStringLiteral("onboarding.progressState"), QStringLiteral("completed")}}));
    defaults.close();
    QDir().mkpath(home.filePath(QStringLiteral("Desktop")));

    // Both programs get the private home and XDG folders, so neither reads or writes the real
    // user's settings.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral(".local/state")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The launch post goes over TLS as in real use, to a closed port on this machine.
    environment.insert(QStringLiteral("ORRILO_API_BASE_URL"), QStringLiteral("https://127.0.0.1:9"));

    QProcess trayHost;
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    // The tray host runs only if trayer is on the PATH; the 500 ms pause gives it time to come up
    // before the tray programs start.
    if (!trayer.isEmpty()) {
        trayHost.start(trayer, {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                                QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                                QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--heighttype"),
                                QStringLiteral("pixel"), QStringLiteral("--height"), QStringLiteral("32")});
        trayHost.waitForStarted();
        QThread::msleep(500);
    }

    out << "round  orrilo RSS MB  minimal RSS MB  ratio  orrilo PSS MB  minimal PSS MB  orrilo CPU s/10s  "
           "minimal CPU s/10s\n";
    QList<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        QProcess orrilo;
        QProcess minimal;
        orrilo.setProcessEnvironment(environment);
        minimal.setProcessEnvironment(environment);
        orrilo.setStandardOutputFile(QProcess::nullDevice());
        orrilo.setStandardErrorFile(QProcess::nullDevice());
        // Orrilo is launched from inside the copied bundle, as an installed one would be.
        orrilo.start(bundle + QStringLiteral("/Contents/MacOS/orrilo"), {});
        minimal.start(QStringLiteral(ORRILO_MINIMAL_TRAY_PROGRAM), {});
        orrilo.waitForStarted();
        minimal.waitForStarted();
        const auto [orriloFigures, minimalFigures] = measure(orrilo, minimal);
        const double ratio = orriloFigures.residentMegabytes / minimalFigures.residentMegabytes;
        ratios.append(ratio);
        out << QStringLiteral("%1  %2  %3  %4  %5  %6  %7  %8\n")
                   .arg(round + 1, 5)
                   .arg(orriloFigures.residentMegabytes, 13, 'f', 1)
                   .arg(minimalFigures.residentMegabytes, 14, 'f', 1)
                   .arg(ratio, 5, 'f', 2)
                   .arg(orriloFigures.proportionalMegabytes, 13, 'f', 1)
                   .arg(minimalFigures.proportionalMegabytes, 14, 'f', 1)
                   .arg(orriloFigures.cpuSeconds, 16, 'f', 2)
                   .arg(minimalFigures.cpuSeconds, 17, 'f', 2);
        out.flush();
        stop(orrilo);
        stop(minimal);
    }
    // Takes the element at size/2 after sorting: with 4 rounds that is the third value, not the
    // mean of the middle two as in the median helper; rounds is at least 1, so the list is never
    // empty.
    std::sort(ratios.begin(), ratios.end());
    out << "median resident-memory ratio: " << QString::number(ratios.at(ratios.size() / 2), 'f', 2) << "\n";
    // The tray host is stopped only if it was started and is still running.
    if (trayHost.state() == QProcess::Running)
        stop(trayHost);
    return 0;
}
