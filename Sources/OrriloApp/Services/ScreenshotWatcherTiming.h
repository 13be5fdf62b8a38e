#pragma once

#include <QDateTime>
#include <chrono>
#include <optional>

// When the watcher takes files as new, and how long it waits for a writer.
struct ScreenshotWatcherTiming
{
    // When the process started: the first restart takes the files created since as new ones rather
    // than as the folder's old contents. None: every file then present is old.
    std::optional<QDateTime> launchedAt;
    // A file held open, or closed empty, whose writer does nothing for this long is given up.
    std::chrono::milliseconds writerWaitLimit = std::chrono::minutes(10);
};
