/*
 * Tests SingleInstance on a private D-Bus daemon. The first claim of the name returns
 * Claim::first. Later claims from other connections return Claim::handedOver and raise
 * activationRequested on the running instance. A claim without a connected bus returns
 * Claim::alone. Later launches run in claimElsewhere on their own thread, because the running
 * instance can answer only while the test thread's event loop keeps turning. The last test checks
 * how nameFor and objectPathFor build bus names and object paths.
 */
#include "DBusDaemon.h"
#include "OrriloPlatform/Desktop/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

const QString name = QStringLiteral("app.example.Tool.utest");

QDBusConnection connect(const DBusDaemon& bus)
{
    // Each connection gets a fresh unique name, since connectToBus returns the already open
    // connection when a name is reused.
    return QDBusConnection::connectToBus(bus.address(), QStringLiteral("instance-")
                                                            + QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// A later launch: another connection to the bus, claiming on a thread of its own while the test's
// thread keeps answering.
std::optional<SingleInstance::Claim> claimElsewhere(const DBusDaemon& bus)
{
    // -1 marks a launch that never stored a result. The claim travels between threads as an int
    // inside the atomic.
    std::atomic<int> result{-1};
    std::unique_ptr<QThread> launch(QThread::create([&] {
        QDBusConnection connection = connect(bus);
        {
            // The inner scope destroys the later instance before its connection is closed.
            SingleInstance later(name, connection);
            result = int(later.claim());
        }
        QDBusConnection::disconnectFromBus(connection.name());
    }));
    launch->start();
    // qWaitFor spins this thread's event loop so the running instance can answer. After 30 seconds
    // the launch counts as hung, and nullopt makes the caller's comparison fail.
    if (!QTest::qWaitFor([&] { return launch->isFinished(); }, 30000))
        return std::nullopt;
    return SingleInstance::Claim(result.load());
}

} // namespace

TEST(SingleInstance, ALaterLaunchHandsOverToTheRunningOneAndTheNextRunsOnceItHasGone)
{
    DBusDaemon bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection connection = connect(bus);
    {
        SingleInstance running(name, connection);
        QSignalSpy activations(&running, &SingleInstance::activationRequested);
        EXPECT_EQ(running.claim(), SingleInstance::Claim::first);

        EXPECT_EQ(claimElsewhere(bus), SingleInstance::Claim::handedOver);
        // Each hand-over must raise exactly one activation, so the count goes 1, then 2.
        EXPECT_EQ(activations.size(), 1);
        EXPECT_EQ(claimElsewhere(bus), SingleInstance::Claim::handedOver);
        EXPECT_EQ(activations.size(), 2);
    }
    // The running one has gone: the next launch runs.
    EXPECT_EQ(claimElsewhere(bus), SingleInstance::Claim::first);
    // The test's connection stays open until here. The third launch therefore ran because the
    // destroyed instance gave up the name, not because its connection closed.
    QDBusConnection::disconnectFromBus(connection.name());
}

// A holder of the name that does not answer still holds the session's place; without a bus each
// launch runs on its own.
TEST(SingleInstance, AHolderThatDoesNotAnswerKeepsItsPlaceAndNoBusRunsAlone)
{
    DBusDaemon bus;
    QDBusConnection holder = connect(bus);
    // This holder owns the name but exports nothing, so the later launch gets no answer and still
    // hands over.
    ASSERT_TRUE(holder.registerService(name));
    EXPECT_EQ(claimElsewhere(bus), SingleInstance::Claim::handedOver);
    QDBusConnection::disconnectFromBus(holder.name());

    // A connection under a name that was never opened is not connected, which is the no-bus case.
    SingleInstance alone(name, QDBusConnection(QStringLiteral("not-connected")));
    EXPECT_EQ(alone.claim(), SingleInstance::Claim::alone);
}

TEST(SingleInstance, NamesAreValidBusNamesOnePerConfigurationFolder)
{
    // Elements of letters, digits, "_" and "-", none starting with a digit, at least two.
    const QRegularExpression valid(QStringLiteral("^[A-Za-z_-][A-Za-z0-9_-]*(\\.[A-Za-z_-][A-Za-z0-9_-]*)+$"));
    const struct
    {
        const char* identifier;
        const char* expectedStart;
    } cases[] = {
        {"app.orrilo.Orrilo", "app.orrilo.Orrilo.u"},
        {"app.orrilo.Orrilo.dev", "app.orrilo.Orrilo.dev.u"},
        {"com.example.2tool", "com.example._2tool.u"},
        {"odd name+x", "odd_name_x.Application.u"},
        {"", "Application.Application.u"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.identifier);
        const QString made =
            SingleInstance::nameFor(QString::fromUtf8(row.identifier), QStringLiteral("/home/a/.config"));
        EXPECT_TRUE(valid.match(made).hasMatch()) << made.toStdString();
        EXPECT_TRUE(made.startsWith(QString::fromUtf8(row.expectedStart))) << made.toStdString();
        // 255 is the D-Bus limit on the length of a bus name.
        EXPECT_LE(made.size(), 255);
    }
    // The folder is taken in canonical form, so a trailing slash or a .. step gives the same name,
    // while another folder gives another name.
    EXPECT_EQ(SingleInstance::nameFor(QStringLiteral("a.b"), QStringLiteral("/home/a/.config/")),
              SingleInstance::nameFor(QStringLiteral("a.b"), QStringLiteral("/home/a/x/../.config")));
    EXPECT_NE(SingleInstance::nameFor(QStringLiteral("a.b"), QStringLiteral("/home/a/.config")),
              SingleInstance::nameFor(QStringLiteral("a.b"), QStringLiteral("/home/b/.config")));
    // Dots become slashes and hyphens become underscores, behind a leading slash.
    EXPECT_EQ(SingleInstance::objectPathFor(QStringLiteral("app.orrilo.Orrilo-x.u1")),
              QStringLiteral("/app/orrilo/Orrilo_x/u1"));
}
