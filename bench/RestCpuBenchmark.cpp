// Processor time at rest: starts, side by side on the session's X server with a tray host (trayer,
// started here when the display has none), Orrilo.app in its real configuration with an empty
// screenshot folder, Orrilo.app with 2,000 images in that folder, and a minimal Qt 6 tray program.
// Each one's processor time is the sum of its threads' time on a CPU (/proc/<pid>/task/*/schedstat)
// over 30 s, from 10 s after launch. Prints every round, then the medians with their spread and the
// ratios of the medians.
//
//   scripts/test-session build/bench/rest_cpu_benchmark [rounds] [Orrilo.app folder]

#include "InstalledHome.h"
#include "Median.h"
#include "ProcessCpuTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>

namespace {

// Launch work is left to finish for this many seconds before the first reading, so the window
// measures the programs at rest.
constexpr int settleSeconds = 10;
constexpr int measuredSeconds = 30;
constexpr int folderFileCount = 2000;

// Asks the process to end with terminate(), gives it 5 s, then kills it and waits up to 2 s more,
// so no program from one round is still running when the next round starts.
void stop(QProcess& process)
{
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(2000);
}

// Takes the values by copy, so sorting here leaves the caller's round order alone; returns
// lowest–highest with one decimal, e.g. {12.3, 9.87, 15} gives "9.9–15.0". It needs at least one
// value, which holds because each round appends one and there is at least one round.
QString spread(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return QStringLiteral("%1–%2").arg(values.first(), 0, 'f', 1).arg(values.last(), 0, 'f', 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    // A count that does not parse gives 0 and a negative one stays below 1, so both become a
    // single round: "abc" and "-3" each give 1; with no argument, 5.
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    const QString bundleSource = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(ORRILO_BUNDLE_DIR);
    // Every program measured is a tray program and needs an X server, so without a display nothing
    // could be measured.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        out << "No X display: run it under scripts/test-session.\n";
        return 1;
    }

    QTemporaryDir emptyHome;
    QTemporaryDir fullHome;
    if (!prepareInstalledHome(emptyHome.path(), bundleSource, 0)
        || !prepareInstalledHome(fullHome.path(), bundleSource, folderFileCount)) {
        out << "Cannot prepare the homes from " << bundleSource << ".\n";
        return 1;
    }

    QProcess trayHost;
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    // Without trayer on the path no host is started here, and the programs use whatever tray the
    // display already has; the 500 ms pause gives trayer time to come up before the programs look
    // for a tray.
    if (!trayer.isEmpty()) {
        trayHost.start(trayer, {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                                QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                                QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--heighttype"),
                                QStringLiteral("pixel"), QStringLiteral("--height"), QStringLiteral("32")});
        trayHost.waitForStarted();
        QThread::msleep(500);
    }

    out << "CPU time in ms over " << measuredSeconds << " s, from " << settleSeconds << " s after launch\n";
    out << "round  orrilo empty  orrilo 2000 files  minimal tray  empty/minimal  2000/empty\n";
    out.flush();
    QList<double> empty;
    QList<double> full;
    QList<double> minimal;
    for (int round = 0; round < rounds; ++round) {
        // Three fresh processes each round, started together, so all three run under the same load
        // and the same tray host.
        QProcess processes[3];
        const QString programs[3] = {installedExecutable(emptyHome.path()), installedExecutable(fullHome.path()),
                                     QStringLiteral(ORRILO_MINIMAL_TRAY_PROGRAM)};
        // The minimal tray program reads no screenshot folder, so the empty home is enough for it.
        const QString homes[3] = {emptyHome.path(), fullHome.path(), emptyHome.path()};
        for (int index = 0; index < 3; ++index) {
            processes[index].setProcessEnvironment(installedHomeEnvironment(homes[index]));
            processes[index].setStandardOutputFile(QProcess::nullDevice());
            processes[index].setStandardErrorFile(QProcess::nullDevice());
            processes[index].start(programs[index], {});
        }
        for (QProcess& process : processes)
            process.waitForStarted();
        QThread::sleep(settleSeconds);
        qint64 before[3];
        // The first reading comes after the settle time; the same per-process total read 30 s
        // later, minus this one, is the time at rest.
        for (int index = 0; index < 3; ++index)
            before[index] = cpuNanoseconds(processes[index].processId());
        QThread::sleep(measuredSeconds);
        double milliseconds[3];
        for (int index = 0; index < 3; ++index)
            milliseconds[index] = double(cpuNanoseconds(processes[index].processId()) - before[index]) / 1e6;
        for (QProcess& process : processes)
            stop(process);
        empty.append(milliseconds[0]);
        full.append(milliseconds[1]);
        minimal.append(milliseconds[2]);
        out << QStringLiteral("%1  %2  %3  %4  %5  %6\n")
                   .arg(round + 1, 5)
                   .arg(milliseconds[0], 12, 'f', 1)
                   .arg(milliseconds[1], 17, 'f', 1)
                   .arg(milliseconds[2], 12, 'f', 1)
                   .arg(milliseconds[0] / milliseconds[2], 13, 'f', 2)
                   .arg(milliseconds[1] / milliseconds[0], 10, 'f', 2);
        out.flush();
    }
    out << "median (spread) ms: orrilo empty " << QString::number(median(empty), 'f', 1) << " (" << spread(empty)
        << "), orrilo 2000 files " << QString::number(median(full), 'f', 1) << " (" << spread(full)
        << "), minimal tray " << QString::number(median(minimal), 'f', 1) << " (" << spread(minimal) << ")\n";
    out << "ratio of medians: empty/minimal " << QString::number(median(empty) / median(minimal), 'f', 2)
        << ", 2000 files/empty " << QString::number(median(full) / median(empty), 'f', 2) << ", 2000 files/minimal "
        << QString::number(median(full) / median(minimal), 'f', 2) << "\n";
    // The tray host runs only when trayer was found and started above, so it is stopped only in
    // that case.
    if (trayHost.state() == QProcess::Running)
        stop(trayHost);
    return 0;
}
