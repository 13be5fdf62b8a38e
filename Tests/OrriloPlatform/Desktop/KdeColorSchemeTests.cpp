#include "DBusDaemon.h"
#include "HostileFiles.h"
#include "KdeSettingsNotice.h"
#include "OrriloPlatform/Desktop/Appearance.h"
#include "OrriloPlatform/Desktop/KdeColorScheme.h"
#include "StandardErrorCapture.h"
#include "TestEnvironment.h"

#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The user's configuration folder and the system's, each with or without a kdeglobals.
struct ConfigFolders
{
    QTemporaryDir root;
    QString user = root.filePath(QStringLiteral("user"));
    QString system = root.filePath(QStringLiteral("system"));

    ConfigFolders()
    {
        QDir().mkpath(user);
        QDir().mkpath(system);
    }
    QStringList folders() const { return {user, system}; }
    QString userFile() const { return user + QStringLiteral("/kdeglobals"); }
    QString systemFile() const { return system + QStringLiteral("/kdeglobals"); }
};

QDBusConnection noBus() { return QDBusConnection(QStringLiteral("not-connected")); }

// Counts the announcements of kdeglobals. Made after the scheme, it hears each one after the scheme
// has handled it.
class AnnouncementCounter : public QObject
{
    Q_OBJECT

public:
    explicit AnnouncementCounter(QDBusConnection bus)
    {
        bus.connect(QString(), QStringLiteral("/kdeglobals"), QStringLiteral("org.kde.kconfig.notify"),
                    QStringLiteral("ConfigChanged"), this, SLOT(count(QDBusMessage)));
    }
    int heard = 0;
    QStringList signatures;

private slots:
    void count(const QDBusMessage& message)
    {
        ++heard;
        signatures.append(message.signature());
    }
};

} // namespace

TEST(KdeColorScheme, IsDarkWhenTheWindowBackgroundIs)
{
    const struct
    {
        const char* name;
        QByteArray user;
        QByteArray system;
        std::optional<bool> dark;
    } cases[] = {
        {"Breeze Dark", KdeSettingsNotice::breezeGlobals(true), {}, true},
        {"Breeze", KdeSettingsNotice::breezeGlobals(false), {}, false},
        {"with alpha", "[Colors:Window]\nBackgroundNormal=32,35,38,255\n", {}, true},
        {"spaced", "[Colors:Window]\nBackgroundNormal= 239 , 240 , 241\n", {}, false},
        {"hex", "[Colors:Window]\nBackgroundNormal=#202326\n", {}, true},
        {"a mid grey just below half", "[Colors:Window]\nBackgroundNormal=127,127,127\n", {}, true},
        {"a mid grey at half", "[Colors:Window]\nBackgroundNormal=128,128,128\n", {}, false},
        {"a dark view in a light window",
         "[Colors:View]\nBackgroundNormal=0,0,0\n[Colors:Window]\n"
         "BackgroundNormal=239,240,241\n",
         {},
         false},
        {"a scheme's name alone", "[General]\nColorScheme=BreezeDark\n", {}, std::nullopt},
        {"no file", {}, {}, std::nullopt},
        {"two parts", "[Colors:Window]\nBackgroundNormal=32,35\n", {}, std::nullopt},
        {"out of range", "[Colors:Window]\nBackgroundNormal=32,35,300\n", {}, std::nullopt},
        {"words", "[Colors:Window]\nBackgroundNormal=dark\n", {}, std::nullopt},
        {"not hex", "[Colors:Window]\nBackgroundNormal=#zzzzzz\n", {}, std::nullopt},
        {"the system's defaults", {}, KdeSettingsNotice::breezeGlobals(true), true},
        {"the user's over the system's", KdeSettingsNotice::breezeGlobals(false),
         KdeSettingsNotice::breezeGlobals(true), false},
        {"the system's where the user's names no colour", "[General]\nColorScheme=Mine\n",
         KdeSettingsNotice::breezeGlobals(true), true},
        // KDE takes the user's entry, and a value it cannot read as its default: no word on the look.
        {"the user's unreadable entry", "[Colors:Window]\nBackgroundNormal=x\n", KdeSettingsNotice::breezeGlobals(true),
         std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ConfigFolders config;
        if (!row.user.isEmpty())
            writeFile(config.userFile(), row.user);
        if (!row.system.isEmpty())
            writeFile(config.systemFile(), row.system);
        const KdeColorScheme scheme(config.folders(), noBus());
        EXPECT_EQ(scheme.isDark(), row.dark);
    }
}

// A kdeglobals that is no file to read is passed over at once; the system's defaults then decide.
TEST(KdeColorScheme, PassesOverAUserFileThatIsNoFileToReadWithoutBlocking)
{
    const struct
    {
        const char* name;
        std::function<QString(const QString& path)> make;
    } cases[] = {
        {"a FIFO", [](const QString& path) { return HostileFiles::fifo(path); }},
        {"a link to /dev/zero", [](const QString& path) { return HostileFiles::linkToDevZero(path); }},
        {"a huge file", [](const QString& path) { return HostileFiles::sparseFile(path, 64LL * 1024 * 1024); }},
        {"a folder",
         [](const QString& path) {
             QDir().mkpath(path);
             return path;
         }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ConfigFolders config;
        writeFile(config.systemFile(), KdeSettingsNotice::breezeGlobals(true));
        const QString made = row.make(config.userFile());
        std::optional<bool> dark;
        EXPECT_TRUE(HostileFiles::returnsWithoutBlocking(
            [&] { dark = KdeColorScheme(config.folders(), noBus()).isDark(); }, {made}));
        EXPECT_EQ(dark, true);
    }
}

// KDE's settings rewrite kdeglobals and announce it: the scheme is read again and the appearance
// follows, while a palette read at start would not. Announcements that change nothing are quiet.
TEST(KdeColorScheme, FollowsTheAnnouncedChangesOfKdeglobals)
{
    DBusDaemon daemon;
    ASSERT_FALSE(daemon.address().isEmpty());
    const QDBusConnection bus = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("kde-scheme"));
    ASSERT_TRUE(bus.isConnected());
    ConfigFolders config;
    writeFile(config.userFile(), KdeSettingsNotice::breezeGlobals(true));

    KdeColorScheme scheme(config.folders(), bus);
    Appearance appearance(bus, nullptr, &scheme);
    AnnouncementCounter announcements(bus);
    QSignalSpy changes(&scheme, &KdeColorScheme::changed);
    QSignalSpy appearanceChanges(&appearance, &Appearance::effectiveAppearanceChanged);
    EXPECT_TRUE(appearance.isDark());

    writeFile(config.userFile(), KdeSettingsNotice::breezeGlobals(false));
    ASSERT_TRUE(KdeSettingsNotice::announceColorSchemeChange(bus));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() == 1; }));
    EXPECT_EQ(scheme.isDark(), false);
    EXPECT_FALSE(appearance.isDark());
    EXPECT_EQ(appearanceChanges.size(), 1);

    // Another entry of kdeglobals changes: the look stays, and nobody is told.
    ASSERT_TRUE(
        KdeSettingsNotice::announce(bus, QStringLiteral("kdeglobals"), {{QStringLiteral("KDE"), {"SingleClick"}}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return announcements.heard == 2; }));
    EXPECT_EQ(changes.size(), 1);
    // As KDE's configuration library sends it: the changed keys by group.
    EXPECT_EQ(announcements.signatures, QStringList({QStringLiteral("a{saay}"), QStringLiteral("a{saay}")}));
    writeFile(config.userFile(), KdeSettingsNotice::breezeGlobals(true));
    ASSERT_TRUE(KdeSettingsNotice::announceColorSchemeChange(bus));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() == 2; }));
    EXPECT_TRUE(appearance.isDark());
    EXPECT_EQ(appearanceChanges.size(), 2);

    // The file goes: the scheme names nothing, and the light palette decides.
    QFile::remove(config.userFile());
    ASSERT_TRUE(KdeSettingsNotice::announceColorSchemeChange(bus));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() == 3; }));
    EXPECT_EQ(scheme.isDark(), std::nullopt);
    EXPECT_FALSE(appearance.isDark());
    QDBusConnection::disconnectFromBus(bus.name());
}

// Any program on the session bus can announce a change of kdeglobals, a thousand times a second.
// The file is read a few times a second at most, the last read after the last announcement, and a
// failure to read it is logged once, not at every read: an unreadable file (a FIFO) and a
// megabyte of binary. Once the flood is over, a real change is followed.
TEST(KdeColorScheme, AFloodOfAnnouncementsIsReadAFewTimesAndLoggedOnce)
{
    const struct
    {
        const char* name;
        std::function<void(const QString& path)> make;
        int failureLines;
    } cases[] = {
        {"a FIFO", [](const QString& path) { HostileFiles::fifo(path); }, 1},
        {"a megabyte of binary",
         [](const QString& path) {
             QByteArray bytes(1024 * 1024, Qt::Uninitialized);
             for (qsizetype index = 0; index < bytes.size(); ++index)
                 bytes[index] = char((index * 7919) % 251);
             writeFile(path, bytes);
         },
         0},
    };
    DBusDaemon daemon;
    ASSERT_FALSE(daemon.address().isEmpty());
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QDBusConnection bus = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("kde-flood"));
        ASSERT_TRUE(bus.isConnected());
        ConfigFolders config;
        writeFile(config.systemFile(), KdeSettingsNotice::breezeGlobals(false));
        row.make(config.userFile());
        // Every opening of a file in the user's folder is a read. Its closing is watched too: the
        // kernel merges an event with the same one just before it, never an opening with a closing.
        const int opens = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(opens, 0);
        ASSERT_GE(::inotify_add_watch(opens, QFile::encodeName(config.user).constData(), IN_OPEN | IN_CLOSE), 0);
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
        StandardErrorCapture log;
        {
            KdeColorScheme scheme(config.folders(), bus);
            EXPECT_EQ(scheme.isDark(), false);
            EXPECT_EQ(openCount(), 1);
            AnnouncementCounter announcements(bus);
            QSignalSpy rereads(&scheme, &KdeColorScheme::reread);

            constexpr int flood = 1000;
            QElapsedTimer sending;
            sending.start();
            for (int index = 0; index < flood; ++index)
                ASSERT_TRUE(KdeSettingsNotice::announceColorSchemeChange(bus));
            // Each announcement reached the scheme before it reached the counter.
            ASSERT_TRUE(QTest::qWaitFor([&] { return announcements.heard == flood; }, 60000));
            const qint64 floodMilliseconds = sending.elapsed();
            // The read after the last announcement: none is wanted once it is in.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !rereads.isEmpty(); }, 10000));
            const auto settled = [&] {
                const qsizetype before = rereads.size();
                QTest::qWait(3 * KdeColorScheme::minimumReadInterval);
                return rereads.size() == before;
            };
            ASSERT_TRUE(QTest::qWaitFor(settled, 30000));
            const int reads = openCount();
            EXPECT_GE(reads, 1);
            EXPECT_LE(reads, 2 + floodMilliseconds / KdeColorScheme::minimumReadInterval + 1)
                << "over " << floodMilliseconds << " ms";
            EXPECT_EQ(rereads.size(), reads);
            EXPECT_EQ(log.text().count("Failed to read the KDE colour scheme"), row.failureLines)
                << log.text().toStdString();

            // The user picks Breeze Dark: one announcement, one read.
            QFile::remove(config.userFile());
            writeFile(config.userFile(), KdeSettingsNotice::breezeGlobals(true));
            QSignalSpy changes(&scheme, &KdeColorScheme::changed);
            ASSERT_TRUE(KdeSettingsNotice::announceColorSchemeChange(bus));
            EXPECT_TRUE(QTest::qWaitFor([&] { return changes.size() == 1; }, 10000));
            EXPECT_EQ(scheme.isDark(), true);
        }
        ::close(opens);
        QDBusConnection::disconnectFromBus(bus.name());
    }
}

#include "KdeColorSchemeTests.moc"
