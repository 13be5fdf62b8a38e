/*
 * Exercises DistributedNotificationCenter over the D-Bus session bus. An Observer registers a
 * callback for one name through defaultCenter() and records each delivery, including whether it
 * ran on the GUI thread. Tests post through DistributedNotificationCenter::post, through raw
 * signals built from the center's path, interface and member, or through the gdbus tool. Every
 * test draws fresh names from uniqueName, so concurrent runs on the same bus cannot cross.
 * Deliveries arrive through the event loop, so tests wait with Observer::waitForCount before
 * checking what was received.
 */
#include "OrriloPlatform/Desktop/DistributedNotificationCenter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

struct Received
{
    QString name;
    QVariantMap userInfo;
    // True when the callback ran on qApp's thread, which the first test requires.
    bool onGuiThread = false;
};

// Notifications for one observer, with the token that registered it.
class Observer
{
public:
    explicit Observer(const QString& name)
    {
        // The token is kept so that the destructor removes exactly this registration; each call
        // appends to this Observer's list.
        token = DistributedNotificationCenter::defaultCenter().addObserver(
            name, [this](const QString& receivedName, const QVariantMap& userInfo) {
                received.append({receivedName, userInfo, QThread::currentThread() == qApp->thread()});
            });
    }
    ~Observer() { DistributedNotificationCenter::defaultCenter().removeObserver(token); }

    bool waitForCount(qsizetype count) const
    {
        // qWaitFor keeps processing events while it polls, which is how deliveries reach the
        // callback; it gives up after ten seconds and returns false.
        return QTest::qWaitFor([&] { return received.size() >= count; }, 10000);
    }

    quint64 token = 0;
    QList<Received> received;
};

// Tests of other processes share the session bus: every test uses names of its own.
QString uniqueName(const char* what)
{
    return QStringLiteral("app.orrilo.test.%1.%2")
        .arg(QLatin1String(what), QUuid::createUuid().toString(QUuid::WithoutBraces));
}

class DistributedNotificationCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no D-Bus session bus (run under scripts/test-session)";
    }

    // Emits a signal with the center's object path, interface and member but arbitrary arguments,
    // feeding the receiver shapes that post does not produce.
    static bool sendRaw(const QList<QVariant>& arguments)
    {
        QDBusMessage signal = QDBusMessage::createSignal(DistributedNotificationCenter::objectPath(),
                                                         DistributedNotificationCenter::interfaceName(),
                                                         DistributedNotificationCenter::memberName());
        signal.setArguments(arguments);
        return QDBusConnection::sessionBus().send(signal);
    }
};

} // namespace

TEST_F(DistributedNotificationCenterTest, APostReachesTheObserversOfItsNameWithPlainValues)
{
    const QString name = uniqueName("post");
    Observer observer(name);
    Observer other(uniqueName("other"));
    ASSERT_NE(observer.token, 0u);

    const QVariantMap userInfo{
        {QStringLiteral("path"), QStringLiteral("/tmp/Screenshot 2024-05-01 at 10.15.30.png")},
        {QStringLiteral("count"), 3},
        {QStringLiteral("nested"), QVariantMap{{QStringLiteral("key"), QStringLiteral("value")}}},
    };
    ASSERT_TRUE(DistributedNotificationCenter::post(name, userInfo));
    ASSERT_TRUE(observer.waitForCount(1));

    const Received& received = observer.received.first();
    EXPECT_EQ(received.name, name);
    EXPECT_TRUE(received.onGuiThread);
    // The path must arrive as a QString itself, not wrapped in some other type.
    EXPECT_EQ(received.userInfo.value(QStringLiteral("path")).metaType(), QMetaType::fromType<QString>());
    EXPECT_EQ(received.userInfo, userInfo);
    // Handlers of one signal run together: had the other name matched, it would have run by now.
    EXPECT_TRUE(other.received.isEmpty());
}

TEST_F(DistributedNotificationCenterTest, SignalsOfAnotherShapeAreIgnored)
{
    const QString name = uniqueName("shape");
    Observer observer(name);
    // Each entry departs from a name followed by exactly one map: a number, nothing, a plain
    // string, a string list, and a map followed by an extra argument.
    const QList<QList<QVariant>> malformed{
        {name, 5},
        {name},
        {name, QStringLiteral("/tmp/a.png")},
        {name, QStringList{QStringLiteral("path"), QStringLiteral("/tmp/a.png")}},
        {name, QVariantMap{{QStringLiteral("path"), QStringLiteral("/tmp/a.png")}}, 1},
    };
    for (const QList<QVariant>& arguments : malformed)
        ASSERT_TRUE(sendRaw(arguments));
    // The bus keeps one sender's order: once this one arrives, the others have been handled.
    ASSERT_TRUE(DistributedNotificationCenter::post(name, {{QStringLiteral("path"), QStringLiteral("/tmp/ok.png")}}));
    ASSERT_TRUE(observer.waitForCount(1));
    ASSERT_EQ(observer.received.size(), 1);
    EXPECT_EQ(observer.received.first().userInfo.value(QStringLiteral("path")), QStringLiteral("/tmp/ok.png"));
}

TEST_F(DistributedNotificationCenterTest, AnotherProgramCanPostWithGdbus)
{
    const QString gdbus = QStandardPaths::findExecutable(QStringLiteral("gdbus"));
    if (gdbus.isEmpty())
        GTEST_SKIP() << "gdbus is not installed";
    const QString name = uniqueName("gdbus");
    Observer observer(name);
    const auto emitSignal = [&](const QStringList& arguments) {
        QProcess process;
        process.start(gdbus,
                      QStringList{QStringLiteral("emit"), QStringLiteral("--session"), QStringLiteral("--object-path"),
                                  DistributedNotificationCenter::objectPath(), QStringLiteral("--signal"),
                                  DistributedNotificationCenter::interfaceName() + QStringLiteral(".Post")}
                          + arguments);
        return process.waitForFinished(10000) && process.exitCode() == 0;
    };
    // The first emission carries an int32 instead of a map and must be dropped; only the second, a
    // dictionary of variants, counts.
    ASSERT_TRUE(emitSignal({QStringLiteral("'%1'").arg(name), QStringLiteral("int32 7")}));
    ASSERT_TRUE(emitSignal({QStringLiteral("'%1'").arg(name), QStringLiteral("{'path': <'/tmp/from gdbus.png'>}")}));
    ASSERT_TRUE(observer.waitForCount(1));
    ASSERT_EQ(observer.received.size(), 1);
    EXPECT_EQ(observer.received.first().userInfo,
              (QVariantMap{{QStringLiteral("path"), QStringLiteral("/tmp/from gdbus.png")}}));
}

TEST_F(DistributedNotificationCenterTest, RemovedObserversAreNotCalled)
{
    const QString name = uniqueName("remove");
    auto& center = DistributedNotificationCenter::defaultCenter();
    int removedCalls = 0;
    int selfRemovingCalls = 0;
    const quint64 removed = center.addObserver(name, [&](const QString&, const QVariantMap&) { ++removedCalls; });
    // Zero-initialised before the lambda is built, because the lambda captures it by reference and
    // reads the token only when called, after addObserver has returned and assigned it.
    quint64 selfRemoving = 0;
    selfRemoving = center.addObserver(name, [&](const QString&, const QVariantMap&) {
        ++selfRemovingCalls;
        DistributedNotificationCenter::defaultCenter().removeObserver(selfRemoving);
    });
    Observer remaining(name);
    // Removed before any post, so it must never be called; the self-removing observer unregisters
    // inside its own callback and so runs for the first post only.
    center.removeObserver(removed);

    ASSERT_TRUE(DistributedNotificationCenter::post(name, {}));
    ASSERT_TRUE(DistributedNotificationCenter::post(name, {}));
    // Waiting for the remaining observer's second call ensures both posts have been dispatched
    // before the counts are checked.
    ASSERT_TRUE(remaining.waitForCount(2));
    EXPECT_EQ(removedCalls, 0);
    EXPECT_EQ(selfRemovingCalls, 1);
}
