/*
 * Tests DispatchQueue, a serial queue that runs work on its own thread named after the queue. Work
 * runs in submission order. A nested sync from inside the queue runs inline instead of waiting on
 * itself. asyncAfter waits at least its delay. threadsNamed counts kernel threads through /proc,
 * which shows the thread starting only with the first work of each kind and never for a queue that
 * got none.
 */
#include "OrriloPlatform/Runtime/DispatchQueue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

TEST(DispatchQueue, RunsWorkInOrderOnItsOwnNamedThread)
{
    DispatchQueue queue(QStringLiteral("Orrilo.Test"));
    QList<int> order;
    QString threadName;
    for (int i = 0; i < 50; ++i)
        queue.async([&order, i] { order.append(i); });
    // Because the queue is serial, this sync runs only after all 50 async blocks, so `order` is
    // complete when it returns.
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
        // Without the inline run this inner sync would wait for the very block that is running it
        // and never return.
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
    // One millisecond of slack below the 80 ms delay.
    EXPECT_GE(ranAfter.load(), 79);
}

namespace {

// The threads of this process that bear the name.
int threadsNamed(const QString& name)
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        // The kernel keeps at most 15 characters of a thread name, so the label is cut the same
        // way before comparing. 'Orrilo.Lazy1' is 12 and fits.
        if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).trimmed() == name.left(15))
            ++count;
    }
    return count;
}

} // namespace

// A queue made at launch costs no thread until it is given work, and one never given any ends
// without waiting for a thread.
TEST(DispatchQueue, StartsItsThreadWithTheFirstWork)
{
    const struct
    {
        const char* name;
        std::function<void(const DispatchQueue&)> firstWork;
    } cases[] = {
        {"async", [](const DispatchQueue& queue) { queue.async([] {}); }},
        {"sync", [](const DispatchQueue& queue) { queue.sync([] {}); }},
        {"asyncAfter", [](const DispatchQueue& queue) { queue.asyncAfter(1, [] {}); }},
        {"work posted to its context",
         [](const DispatchQueue& queue) {
             QMetaObject::invokeMethod(
                 queue.context(), [] {}, Qt::QueuedConnection);
         }},
    };
    int caseNumber = 0;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // A label of its own: an ended queue's thread can stay listed by the kernel for a moment.
        const QString label = QStringLiteral("Orrilo.Lazy%1").arg(++caseNumber);
        {
            // A queue that never got work must have no thread, and leaving this scope must not
            // hang on one.
            DispatchQueue idle(label);
            EXPECT_EQ(threadsNamed(label), 0);
        }
        DispatchQueue queue(label);
        EXPECT_EQ(threadsNamed(label), 0);
        each.firstWork(queue);
        // Exactly one thread, however the first work arrived; the async below shows the thread
        // keeps serving work.
        EXPECT_TRUE(QTest::qWaitFor([&] { return threadsNamed(label) == 1; }, 5000));
        std::atomic<bool> ran = false;
        queue.async([&] { ran = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return ran.load(); }, 5000));
    }
}
