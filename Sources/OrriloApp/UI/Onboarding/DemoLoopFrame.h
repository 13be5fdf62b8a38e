#pragma once

#include <QDateTime>

// One drawing of the demo loop: where its four-second animation stands at a moment of the wall
// clock. The capture flash fades, the selection fades, the island grows in, the thumbnail strip
// appears and last the island's action chips; from 2.55 s everything rests until the loop wraps.
struct DemoLoopFrame
{
    static constexpr double loopSeconds = 4;

    double flashOpacity = 0;
    double selectionFade = 0;
    double islandProgress = 0;
    double stripProgress = 0;
    double chipProgress = 0;

    double islandScale() const { return 0.92 + 0.08 * islandProgress; }

    // Seconds since 1 January 2001, 00:00:00 UTC.
    static double secondsSinceReferenceDate(const QDateTime& date);
    // The remainder of the seconds divided by the loop length, with the sign of the seconds.
    static double phase(double secondsSinceReferenceDate);
    static DemoLoopFrame atPhase(double phase);
    static DemoLoopFrame at(const QDateTime& date) { return atPhase(phase(secondsSinceReferenceDate(date))); }
};
