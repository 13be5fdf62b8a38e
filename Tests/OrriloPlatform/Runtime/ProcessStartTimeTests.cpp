#include "OrriloPlatform/Runtime/ProcessStartTime.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

// A process learns when it started, not when it asks: a child that asks a while after it was made
// answers with the moment of its making, to the kernel's clock tick.
TEST(ProcessStartTime, IsWhenTheProcessWasMadeNotWhenItAsks)
{
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const pid_t child = ::fork();
    if (child == 0) {
        ::usleep(300'000);
        const std::optional<QDateTime> started = ProcessStartTime::current();
        const qint64 milliseconds = started ? started->toMSecsSinceEpoch() : -1;
        ::write(channel[1], &milliseconds, sizeof milliseconds);
        ::_exit(0);
    }
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    ASSERT_GT(child, 0);
    ::close(channel[1]);
    qint64 started = -1;
    const ssize_t count = ::read(channel[0], &started, sizeof started);
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    ASSERT_EQ(count, ssize_t(sizeof started));
    ASSERT_GE(started, 0) << "no start time";
    // The clock tick is 10 ms; the conversions round down by less than a millisecond each.
    constexpr qint64 tick = 10 + 2;
    EXPECT_GE(started, before - tick);
    EXPECT_LE(started, after + tick);
}
