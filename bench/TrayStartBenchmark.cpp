// Start to tray icon: on an X server of its own with a tray of its own (XEmbedTrayHost), starts in
// turn Orrilo.app in its real configuration (installed under a private home's Applications folder,
// onboarding done, analytics pointed at a closed loopback port) and a minimal Qt 6 tray program,
// and times each from its start until its icon shows something drawn in the tray. Prints every
// round, the medians and their ratio.
//
//   scripts/test-session build/bench/tray_start_benchmark [--load] [--rounds N] [--bundle FOLDER]
//
// With --load, one busy-looping process per processor the benchmark may use runs beside it, at
// nice 0. --bundle times another build's Orrilo.app (an earlier one, for a figure from before a
// change).

#include "BusyLoad.h"
#include "Median.h"
#include "PrivateDisplay.h"
#include "XEmbedTrayHost.h"

#include "OrriloPlatform/Storage/PropertyListSerialization.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <csignal>

namespace {

// A home where Orrilo was installed and its onboarding done.
bool prepareHome(const QString& home, const QString& bundleSource)
{
    const QString applications = home + QStringLiteral("/Applications");
    QDir().mkpath(applications);
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), bundleSource, applications}) != 0)
        return false;
    const QString preferences = home + QStringLiteral("/.config/Orrilo/Preferences");
    QDir().mkpath(preferences);
    QFile defaults(preferences + QStringLiteral("/" ORRILO_BUNDLE_IDENTIFIER ".plist"));
    if (!defaults.open(QIODevice::WriteOnly))
        return false;
    defaults.write(PropertyListSerialization::write(
        QVariantMap{{QStringLiteral("onboarding.quick.v3.completed"), true},
                    {QStringLiteral("onboarding.progressState"), QStringLiteral("completed")}}));
    QDir().mkpath(home + QStringLiteral("/Desktop"));
    return true;
}

// Starts the program and times it to its drawn icon, in milliseconds; none when it did not show.
std::optional<double> timeToIcon(XEmbedTrayHost& tray, const QString& program, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    const std::optional<qint64> drawn = tray.waitForDrawnIcon(clock, 30000);
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(10000))
        process.kill();
    process.waitForFinished(2000);
    if (!drawn)
        return std::nullopt;
    return double(*drawn) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const QStringList arguments = application.arguments();
    const bool load = arguments.contains(QStringLiteral("--load"));
    const qsizetype roundsAt = arguments.indexOf(QStringLiteral("--rounds"));
    const int rounds = roundsAt > 0 ? std::max(1, arguments.value(roundsAt + 1).toInt()) : 12;
    const qsizetype bundleAt = arguments.indexOf(QStringLiteral("--bundle"));
    const QString bundleSource = bundleAt > 0 ? arguments.value(bundleAt + 1) : QStringLiteral(ORRILO_BUNDLE_DIR);

    PrivateDisplay display;
    if (display.name().isEmpty()) {
        out << "no X server: " << display.failure() << "\n";
        return 1;
    }
    XEmbedTrayHost tray(display.name());
    if (!tray.isReady()) {
        out << "cannot own the tray selection\n";
        return 1;
    }
    QTemporaryDir home;
    if (!prepareHome(home.path(), bundleSource)) {
        out << "cannot install the bundle into the private home\n";
        return 1;
    }
    QProcessEnvironment environment = display.environment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral(".local/state")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The launch post goes over TLS as in real use, to a closed port on this machine.
    environment.insert(QStringLiteral("ORRILO_API_BASE_URL"), QStringLiteral("https://127.0.0.1:9"));
    const QString orrilo = home.filePath(QStringLiteral("Applications/Orrilo.app/Contents/MacOS/orrilo"));
    const QString minimal = QStringLiteral(ORRILO_MINIMAL_TRAY_PROGRAM);

    const BusyLoad busy(load);
    out << (load ? QStringLiteral("with %1 busy loops beside it\n").arg(busy.processes())
                 : QStringLiteral("on a quiet machine\n"));
    // Once each first: the first start of a program reads its files from the disk.
    timeToIcon(tray, orrilo, environment);
    timeToIcon(tray, minimal, environment);

    QList<double> orriloTimes;
    QList<double> minimalTimes;
    out << "round  Orrilo ms  minimal ms  ratio\n";
    for (int round = 0; round < rounds; ++round) {
        const std::optional<double> orriloTime = timeToIcon(tray, orrilo, environment);
        const std::optional<double> minimalTime = timeToIcon(tray, minimal, environment);
        if (!orriloTime || !minimalTime) {
            out << QStringLiteral("%1  no icon from %2\n").arg(round + 1, 5).arg(orriloTime ? "minimal" : "Orrilo");
            return 1;
        }
        orriloTimes.append(*orriloTime);
        minimalTimes.append(*minimalTime);
        out << QStringLiteral("%1  %2  %3  %4\n")
                   .arg(round + 1, 5)
                   .arg(*orriloTime, 9, 'f', 1)
                   .arg(*minimalTime, 10, 'f', 1)
                   .arg(*orriloTime / *minimalTime, 5, 'f', 2);
        out.flush();
    }
    const double orriloMedian = median(orriloTimes);
    const double minimalMedian = median(minimalTimes);
    out << "median start to tray icon: Orrilo " << QString::number(orriloMedian, 'f', 1) << " ms, minimal "
        << QString::number(minimalMedian, 'f', 1) << " ms: " << QString::number(orriloMedian / minimalMedian, 'f', 2)
        << "x\n";
    return 0;
}
