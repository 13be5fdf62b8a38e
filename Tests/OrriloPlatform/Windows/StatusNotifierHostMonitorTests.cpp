/*
 * Checks that StatusNotifierHostMonitor, on its own named connection to a private test bus,
 * reports which connection owns the watcher name and whether that watcher has a host. It also
 * checks that the monitor switches to a new watcher once the old one's connection ends. The fake
 * watchers change their host state through setHostRegistered, and the monitor learns of it only
 * through the event loop, so each expectation polls with qWaitFor for up to 5000 ms.
 */
#include "DBusDaemon.h"
#include "FakeStatusNotifierWatcher.h"
#include "OrriloPlatform/Windows/StatusNotifierHostMonitor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// The tray's host comes and goes, and a watcher that ends is replaced by another: the monitor
// follows the host signals of whichever watcher holds the name now.
TEST(StatusNotifierHostMonitor, FollowsTheHostOfWhicheverWatcherHoldsTheName)
{
    DBusDaemon daemon;
    ASSERT_FALSE(daemon.address().isEmpty());
    const QString busName = QStringLiteral("host-monitor");
    {
        QDBusConnection bus = QDBusConnection::connectToBus(daemon.address(), busName);
        auto first = std::make_unique<FakeStatusNotifierWatcher>(daemon.address());
        ASSERT_TRUE(first->isRegistered());
        // Set directly, before the monitor exists, so the monitor's very first answer must already
        // be false.
        first->hostRegistered = false;
        StatusNotifierHostMonitor monitor(bus);
        EXPECT_FALSE(monitor.isHostAvailable());
        EXPECT_EQ(monitor.watcherOwner(), first->connection.baseService());

        first->setHostRegistered(true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return monitor.isHostAvailable(); }, 5000));
        first->setHostRegistered(false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !monitor.isHostAvailable(); }, 5000));

        // Destroying the watcher closes its connection, which leaves the name with no owner.
        first.reset();
        EXPECT_TRUE(QTest::qWaitFor([&] { return monitor.watcherOwner().isEmpty(); }, 5000));

        FakeStatusNotifierWatcher second(daemon.address());
        second.hostRegistered = false;
        ASSERT_TRUE(second.isRegistered());
        EXPECT_TRUE(QTest::qWaitFor([&] { return monitor.watcherOwner() == second.connection.baseService(); }, 5000));
        EXPECT_FALSE(monitor.isHostAvailable());
        second.setHostRegistered(true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return monitor.isHostAvailable(); }, 5000));
        second.setHostRegistered(false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !monitor.isHostAvailable(); }, 5000));
    }
    QDBusConnection::disconnectFromBus(busName);
}
