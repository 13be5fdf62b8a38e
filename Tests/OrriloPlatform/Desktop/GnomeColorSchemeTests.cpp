#include "DBusDaemon.h"
#include "OrriloPlatform/Desktop/Appearance.h"
#include "OrriloPlatform/Desktop/GnomeColorScheme.h"
#include "OrriloPlatform/Storage/DconfDatabase.h"
#include "ProgramRun.h"
#include "TestEnvironment.h"

#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// A session bus that starts dconf's own writer, and a connection of the test's to it.
struct DconfBus
{
    DBusDaemon daemon{QStringList{QStringLiteral("ca.desrt.dconf")}};
    QDBusConnection connection =
        QDBusConnection::connectToBus(daemon.address(), QStringLiteral("gnome-scheme-") + QString::number(++count));
    static inline int count = 0;

    ~DconfBus()
    {
        QDBusConnection::disconnectFromBus(connection.name());
        // The writer the bus started ends with the test.
        for (const qint64 process : daemon.clientProcessIds())
            ::kill(pid_t(process), SIGTERM);
    }

    // The user's setting, as GNOME's Appearance panel (or gsettings) writes it: through dconf's
    // writer, which has written the database and told the bus once this returns.
    ProgramRun setColorScheme(const TestEnvironment& environment, const QString& scheme) const
    {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), daemon.address());
        variables.insert(QStringLiteral("HOME"), environment.home());
        variables.insert(QStringLiteral("XDG_CONFIG_HOME"), environment.configHome());
        return runProgram(QStringLiteral("gsettings"),
                          {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.interface"),
                           QStringLiteral("color-scheme"), scheme},
                          variables);
    }
};

QString databaseOf(const TestEnvironment& environment)
{
    return environment.configHome() + QStringLiteral("/dconf/user");
}

} // namespace

// GNOME's Dark style, set and reset through dconf's own writer, is followed; with no portal to ask
// it makes the appearance dark.
TEST(GnomeColorScheme, FollowsTheDarkStyleAsDconfWritesIt)
{
    TestEnvironment environment;
    DconfBus bus;
    ASSERT_TRUE(bus.connection.isConnected());
    GnomeColorScheme scheme(databaseOf(environment), bus.connection);
    Appearance appearance(bus.connection, nullptr, nullptr, &scheme);
    QSignalSpy changes(&scheme, &GnomeColorScheme::changed);
    QSignalSpy appearanceChanges(&appearance, &Appearance::effectiveAppearanceChanged);
    EXPECT_EQ(scheme.prefersDark(), std::nullopt);
    EXPECT_FALSE(appearance.isDark());

    const struct
    {
        const char* scheme;
        bool dark;
    } steps[] = {{"prefer-dark", true}, {"default", false}, {"prefer-dark", true}, {"prefer-light", false}};
    int expectedChanges = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.scheme);
        const ProgramRun set = bus.setColorScheme(environment, QString::fromLatin1(step.scheme));
        ASSERT_EQ(set.exitCode, 0) << set.standardError.toStdString();
        ++expectedChanges;
        ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() == expectedChanges; }, 10000));
        EXPECT_EQ(scheme.prefersDark(), step.dark);
        EXPECT_EQ(appearance.isDark(), step.dark);
    }
    EXPECT_EQ(appearanceChanges.size(), expectedChanges);

    // Read at start: a new one knows the setting before anything is written.
    GnomeColorScheme atStart(databaseOf(environment), bus.connection);
    EXPECT_EQ(atStart.prefersDark(), false);
}

// Any program on the bus can send dconf's notice, a thousand times a second: the database is read
// a few times a second at most, the last read after the last notice.
TEST(GnomeColorScheme, AFloodOfNoticesIsReadAFewTimes)
{
    TestEnvironment environment;
    DconfBus bus;
    ASSERT_TRUE(bus.connection.isConnected());
    ASSERT_EQ(bus.setColorScheme(environment, QStringLiteral("default")).exitCode, 0);
    const int opens = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(opens, 0);
    ASSERT_GE(::inotify_add_watch(opens,
                                  QFile::encodeName(environment.configHome() + QStringLiteral("/dconf")).constData(),
                                  IN_OPEN | IN_CLOSE),
              0);
    const auto openCount = [&] {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = ::read(opens, buffer, sizeof buffer)) > 0;) {
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                if (event->mask & IN_OPEN)
                    ++count;
                offset += ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
            }
        }
        return count;
    };
    GnomeColorScheme scheme(databaseOf(environment), bus.connection);
    EXPECT_EQ(openCount(), 1);
    QSignalSpy rereads(&scheme, &GnomeColorScheme::reread);

    constexpr int flood = 1000;
    QElapsedTimer sending;
    sending.start();
    for (int index = 0; index < flood; ++index) {
        QDBusMessage notice = QDBusMessage::createSignal(QStringLiteral("/ca/desrt/dconf/Writer/user"),
                                                         QString::fromLatin1(GnomeColorScheme::writerInterface),
                                                         QStringLiteral("Notify"));
        notice << QStringLiteral("/org/gnome/desktop/interface/") << QStringList{QStringLiteral("color-scheme")}
               << QStringLiteral("tag");
        ASSERT_TRUE(bus.connection.send(notice));
    }
    // The read after the last notice: none is wanted once it is in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rereads.isEmpty(); }, 10000));
    const auto settled = [&] {
        const qsizetype before = rereads.size();
        QTest::qWait(3 * GnomeColorScheme::minimumReadInterval);
        return rereads.size() == before;
    };
    ASSERT_TRUE(QTest::qWaitFor(settled, 30000));
    const qint64 floodMilliseconds = sending.elapsed();
    const int reads = openCount();
    EXPECT_GE(reads, 1);
    EXPECT_LE(reads, 2 + floodMilliseconds / GnomeColorScheme::minimumReadInterval + 1)
        << "over " << floodMilliseconds << " ms";

    // Then the user picks the Dark style: followed.
    QSignalSpy changes(&scheme, &GnomeColorScheme::changed);
    ASSERT_EQ(bus.setColorScheme(environment, QStringLiteral("prefer-dark")).exitCode, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes.size() == 1; }, 10000));
    EXPECT_EQ(scheme.prefersDark(), true);
    ::close(opens);
}
