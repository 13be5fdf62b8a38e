// A program on the session bus announces a change of kdeglobals a thousand times, as fast as the bus
// takes it, while kdeglobals holds a megabyte of binary. Measured in this process, on a bus of its
// own, over five floods:
// - the longest stretch the GUI thread's event loop went without a turn while KDE's colour scheme
//   follows the announcements, and how many times it read the file;
// - beside it, in the same run, the same flood heard by a plain listener that does nothing with it:
//   what the bus traffic alone costs the event loop;
// - the first read, made on the GUI thread at start, of that file and of the kdeglobals KDE writes for
//   Breeze.
//
//   build/bench/kde_flood_benchmark
#include "DBusDaemon.h"
#include "EventLoopStall.h"
#include "KdeSettingsNotice.h"
#include "Median.h"
#include "OrriloPlatform/Desktop/KdeColorScheme.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>

namespace {

constexpr int runs = 5;
constexpr int flood = 1000;

// Hears each announcement and does nothing else; made after the scheme, it hears each one after
// the scheme has handled it.
class Listener : public QObject
{
    Q_OBJECT

public:
    explicit Listener(QDBusConnection bus)
    {
        bus.connect(QString(), QStringLiteral("/kdeglobals"), QStringLiteral("org.kde.kconfig.notify"),
                    QStringLiteral("ConfigChanged"), this, SLOT(hear(QDBusMessage)));
    }
    int heard = 0;

private slots:
    void hear(const QDBusMessage&) { ++heard; }
};

struct Flood
{
    double longestStall = 0;
    int reads = 0;
    double firstRead = 0;
};

// Sends the flood from a connection of its own and waits until the listener heard all of it, and
// any read it started has ended.
Flood runFlood(const QString& address, const QString& configFolder, bool withScheme)
{
    const QString name = QStringLiteral("listener-%1").arg(withScheme);
    QDBusConnection bus = QDBusConnection::connectToBus(address, name);
    Flood result;
    {
        std::unique_ptr<KdeColorScheme> scheme;
        if (withScheme) {
            QElapsedTimer firstRead;
            firstRead.start();
            scheme = std::make_unique<KdeColorScheme>(QStringList{configFolder}, bus);
            result.firstRead = double(firstRead.nsecsElapsed()) / 1e6;
        }
        int reads = 0;
        if (scheme)
            QObject::connect(scheme.get(), &KdeColorScheme::reread, [&reads] { ++reads; });
        Listener listener(bus);
        QThread sender;
        sender.start();
        QObject worker;
        worker.moveToThread(&sender);
        EventLoopStall stall;
        QMetaObject::invokeMethod(&worker, [address] {
            QDBusConnection from = QDBusConnection::connectToBus(address, QStringLiteral("sender"));
            for (int index = 0; index < flood; ++index)
                KdeSettingsNotice::announceColorSchemeChange(from);
            QDBusConnection::disconnectFromBus(QStringLiteral("sender"));
        });
        QElapsedTimer deadline;
        deadline.start();
        while (listener.heard < flood && deadline.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // The read after the last announcement.
        const int readsAtEnd = reads;
        QElapsedTimer settle;
        settle.start();
        while (scheme && settle.elapsed() < 3 * KdeColorScheme::minimumReadInterval && reads == readsAtEnd)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        result.longestStall = stall.longestMilliseconds();
        result.reads = reads;
        sender.quit();
        sender.wait();
    }
    QDBusConnection::disconnectFromBus(name);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    DBusDaemon daemon;
    if (daemon.address().isEmpty()) {
        out << "could not start a bus\n";
        return 1;
    }
    QTemporaryDir config;
    QByteArray binary(1024 * 1024, Qt::Uninitialized);
    for (qsizetype index = 0; index < binary.size(); ++index)
        binary[index] = char((index * 7919) % 251);
    QFile file(config.filePath(QStringLiteral("kdeglobals")));
    file.open(QIODevice::WriteOnly);
    file.write(binary);
    file.close();

    QTemporaryDir breeze;
    QFile breezeFile(breeze.filePath(QStringLiteral("kdeglobals")));
    breezeFile.open(QIODevice::WriteOnly);
    breezeFile.write(KdeSettingsNotice::breezeGlobals(false));
    breezeFile.close();

    QList<double> plain, followed, reads, firstReads, breezeReads;
    for (int run = 0; run < runs; ++run) {
        plain.append(runFlood(daemon.address(), config.path(), false).longestStall);
        const Flood flooded = runFlood(daemon.address(), config.path(), true);
        followed.append(flooded.longestStall);
        reads.append(flooded.reads);
        firstReads.append(flooded.firstRead);
        QElapsedTimer firstRead;
        firstRead.start();
        KdeColorScheme scheme(QStringList{breeze.path()}, QDBusConnection(QStringLiteral("none")));
        breezeReads.append(double(firstRead.nsecsElapsed()) / 1e6);
    }
    out << flood << " announcements of kdeglobals (1 MB of binary), " << runs << " floods each\n";
    out << "longest event-loop stall, a plain listener (ms):         median " << median(plain) << "\n";
    out << "longest event-loop stall, KDE's colour scheme (ms):      median " << median(followed) << "\n";
    out << "reads of kdeglobals per flood:                           median " << median(reads) << "\n";
    out << "first read at start, 1 MB of binary (ms):                median " << median(firstReads) << "\n";
    out << "first read at start, Breeze's kdeglobals (ms):           median " << median(breezeReads) << "\n";
    if (median(plain) > 0)
        out << "ratio of the medians, colour scheme / plain listener: "
            << QString::number(median(followed) / median(plain), 'f', 2)
            << " (aim at most 1.5; the stall itself at most 100 ms)\n";
    return 0;
}

#include "KdeFloodBenchmark.moc"
