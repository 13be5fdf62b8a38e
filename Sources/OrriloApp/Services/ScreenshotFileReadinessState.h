#pragma once

#include <QtGlobal>
#include <optional>

// Progress of the wait until a new file is completely written.
struct ScreenshotFileReadinessState
{
    std::optional<qint64> lastObservedFileSize;
    int stableObservationCount = 0;

    bool operator==(const ScreenshotFileReadinessState&) const = default;

    // The state after one more reading of the size; ready after two equal non-zero readings in a row.
    static ScreenshotFileReadinessState observing(const std::optional<ScreenshotFileReadinessState>& previous,
                                                  qint64 size)
    {
        int count = 1;
        if (size <= 0)
            count = 0;
        else if (previous && previous->lastObservedFileSize == size)
            count = previous->stableObservationCount + 1;
        return ScreenshotFileReadinessState{size, count};
    }

    bool isReady() const { return stableObservationCount >= 2; }
};
