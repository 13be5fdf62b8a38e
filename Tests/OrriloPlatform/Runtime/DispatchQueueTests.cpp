#include "OrriloPlatform/Runtime/DispatchQueue.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

TEST(DispatchQueue, RunsWorkInOrderOnItsOwnNamedThread)
{
    DispatchQueue queue(QStringLiteral("Orrilo.Test"));
    QList<int> order;
    QString threadName;
    for (int i = 0; i < 50; ++i)
        queue.async([&order, i] { order.append(i); });
    queue.sync([&] { threadName = QThread::currentThread()->objectName(); });
    QList<int> expected;
    for (int i = 0; i < 50; ++i)
        expected.append(i);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(threadName, QStringLiteral("Orrilo.Test"));
    EXPECT_FALSE(queue.isCurrent());
}

TEST(DispatchQueue, SyncFromInsideTheQueueRunsInline)
{
    DispatchQueue queue(QStringLiteral("Orrilo.Nested"));
    QList<QString> steps;
    queue.sync([&] {
        steps.append(QStringLiteral("outer"));
        EXPECT_TRUE(queue.isCurrent());
        queue.sync([&] { steps.append(QStringLiteral("inner")); });
        steps.append(QStringLiteral("after"));
    });
    EXPECT_EQ(steps, (QList<QString>{QStringLiteral("outer"), QStringLiteral("inner"), QStringLiteral("after")}));
}

TEST(DispatchQueue, AsyncAfterWaitsAtLeastTheDelay)
{
    DispatchQueue queue(QStringLiteral("Orrilo.Later"));
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> ranAfter{-1};
    queue.asyncAfter(80, [&] { ranAfter = clock.elapsed(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ranAfter.load() >= 0; }, 5000));
    EXPECT_GE(ranAfter.load(), 79);
}
