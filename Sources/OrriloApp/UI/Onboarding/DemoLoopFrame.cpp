/*
 * Turns a wall-clock moment into a frame of the demo loop. The time becomes seconds since the
 * reference date, then their remainder by the loop length, then each value as a clamped linear
 * ramp over its own window of that phase.
 */
#include "UI/Onboarding/DemoLoopFrame.h"

#include <cmath>

namespace {

// 2001-01-01T00:00:00Z in seconds since the Unix epoch.
constexpr qint64 referenceDateUnixSeconds = 978307200;

double clamp(double value) { return value <= 0 ? 0 : (value > 1 ? 1 : value); }

} // namespace

double DemoLoopFrame::secondsSinceReferenceDate(const QDateTime& date)
{
    return double(date.toMSecsSinceEpoch() - referenceDateUnixSeconds * 1000) / 1000.0;
}

double DemoLoopFrame::phase(double secondsSinceReferenceDate)
{
    return std::fmod(secondsSinceReferenceDate, loopSeconds);
}

DemoLoopFrame DemoLoopFrame::atPhase(double phase)
{
    DemoLoopFrame frame;
    // At phase 0.21 this gives 0.28 × (1 − 0.11 / 0.22) = 0.14. The flash starts at 0.28 and is
    // gone by 0.32 s.
    frame.flashOpacity = 0.28 * (1 - clamp((phase - 0.1) / 0.22));
    frame.selectionFade = 1 - clamp((phase - 0.55) / 0.35);
    frame.islandProgress = clamp((phase - 0.8) / 0.45);
    frame.stripProgress = clamp((phase - 1.2) / 0.45);
    frame.chipProgress = clamp((phase - 2.1) / 0.45);
    return frame;
}
