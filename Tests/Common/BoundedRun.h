#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// Runs work in a child process of the test, so that work that would hang or take without end is
// stopped by a limit instead of stopping the test run: the child gets `seconds` of time and
// `extraMemory` bytes of address space beyond what the test process holds when it forks. The
// work should use only what it builds itself (no threads, no event loop).
struct BoundedRun
{
    // What the work returned, when the child finished within both limits.
    std::optional<QByteArray> output;
    // Why not, otherwise ("killed by signal 14", "ran out of memory", ...).
    QString failure;

    explicit operator bool() const { return output.has_value(); }
};

BoundedRun runBounded(const std::function<QByteArray()>& work, int seconds = 60,
                      qint64 extraMemory = 512LL * 1024 * 1024);
