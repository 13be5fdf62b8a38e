// Processor time of a screenshot folder of 10,000 files when nothing changes in it: starts, side by
// side on the session's X server, Orrilo.app in its real configuration (a tick of its location poll
// every 5 s) without the folder's change events (the user's inotify instances all taken: a user
// namespace allows it none), the same with events, and a minimal Qt program that lists the folder
// with each entry's kind every 5 s. Each one's processor time is the sum of its threads' time on a
// CPU over 50 s, from 10 s after launch (a thread that ends meanwhile is not counted). Prints every round, then the
// medians with their spread and the ratios of the medians.
//
//   scripts/test-session build/bench/folder_poll_benchmark [rounds] [Orrilo.app folder]

#include "InstalledHome.h"
#include "Median.h"
#include "NamespaceLaunch.h"
#include "ProcessCpuTime.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>

namespace {

constexpr int settleSeconds = 10;
constexpr int measuredSeconds = 50;
constexpr int folderFileCount = 10000;

void stop(QProcess& process)
{
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(2000);
}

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
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 3;
    const QString bundleSource = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(ORRILO_BUNDLE_DIR);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        out << "No X display: run it under scripts/test-session.\n";
        return 1;
    }
    if (!NamespaceLaunch::isAvailable()) {
        out << "This machine makes no user namespaces: Orrilo cannot be run without file events.\n";
        return 1;
    }

    // Two users with the same folder: one Orrilo per home.
    QTemporaryDir withoutEventsHome;
    QTemporaryDir withEventsHome;
    if (!prepareInstalledHome(withoutEventsHome.path(), bundleSource, folderFileCount)
        || !prepareInstalledHome(withEventsHome.path(), bundleSource, folderFileCount)) {
        out << "Cannot prepare the homes from " << bundleSource << ".\n";
        return 1;
    }
    const QString folder = withoutEventsHome.path() + QStringLiteral("/Pictures/Screenshots");
    NamespaceLaunch withoutEvents;
    withoutEvents.withoutFileEvents = true;

    out << "CPU time in ms over " << measuredSeconds << " s, from " << settleSeconds << " s after launch, "
        << folderFileCount << " files\n";
    out << "round  orrilo without events  orrilo with events  minimal lister  without/lister  without/with\n";
    out.flush();
    QList<double> without;
    QList<double> with;
    QList<double> lister;
    for (int round = 0; round < rounds; ++round) {
        QProcess processes[3];
        processes[0].setProcessEnvironment(installedHomeEnvironment(withoutEventsHome.path()));
        processes[0].setStandardOutputFile(QProcess::nullDevice());
        processes[0].start(NamespaceLaunch::launcher(),
                           withoutEvents.arguments(installedExecutable(withoutEventsHome.path()), {}));
        processes[1].setProcessEnvironment(installedHomeEnvironment(withEventsHome.path()));
        processes[1].setStandardOutputFile(QProcess::nullDevice());
        processes[1].setStandardErrorFile(QProcess::nullDevice());
        processes[1].start(installedExecutable(withEventsHome.path()), {});
        processes[2].setStandardOutputFile(QProcess::nullDevice());
        processes[2].setStandardErrorFile(QProcess::nullDevice());
        processes[2].start(QStringLiteral(ORRILO_MINIMAL_FOLDER_LISTER), {folder});
        for (QProcess& process : processes)
            process.waitForStarted();
        QThread::sleep(settleSeconds);
        QHash<qint64, qint64> before[3];
        for (int index = 0; index < 3; ++index)
            before[index] = threadCpuNanoseconds(processes[index].processId());
        QThread::sleep(measuredSeconds);
        double milliseconds[3];
        for (int index = 0; index < 3; ++index)
            milliseconds[index] = double(cpuNanosecondsSince(processes[index].processId(), before[index])) / 1e6;
        for (QProcess& process : processes)
            stop(process);
        // The figure holds only where Orrilo went without events: it says so in its log.
        const QByteArray log = processes[0].readAllStandardError();
        if (!log.contains("Failed to create FSEvent stream for "))
            out << "round " << round + 1 << ": Orrilo without events still had them:\n" << log << "\n";
        without.append(milliseconds[0]);
        with.append(milliseconds[1]);
        lister.append(milliseconds[2]);
        out << QStringLiteral("%1  %2  %3  %4  %5  %6\n")
                   .arg(round + 1, 5)
                   .arg(milliseconds[0], 21, 'f', 1)
                   .arg(milliseconds[1], 18, 'f', 1)
                   .arg(milliseconds[2], 14, 'f', 1)
                   .arg(milliseconds[0] / milliseconds[2], 14, 'f', 2)
                   .arg(milliseconds[0] / milliseconds[1], 12, 'f', 2);
        out.flush();
    }
    out << "median (spread) ms: orrilo without events " << QString::number(median(without), 'f', 1) << " ("
        << spread(without) << "), orrilo with events " << QString::number(median(with), 'f', 1) << " (" << spread(with)
        << "), minimal lister " << QString::number(median(lister), 'f', 1) << " (" << spread(lister) << ")\n";
    out << "ratio of medians: without events/minimal lister "
        << QString::number(median(without) / median(lister), 'f', 2) << ", without events/with events "
        << QString::number(median(without) / median(with), 'f', 2) << "\n";
    return 0;
}
