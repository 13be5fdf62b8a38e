#pragma once

// Progress of the onboarding's first-screenshot step.
enum class FirstScreenshotState {
    // Nothing awaited yet.
    idle,
    // A capture is awaited.
    waiting,
    // A screenshot was detected; final.
    success,
    // The wait for a capture ran out.
    timeout,
};
