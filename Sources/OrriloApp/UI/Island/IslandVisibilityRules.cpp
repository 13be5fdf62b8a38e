/*
 * Pure rules that decide whether the island must stay up. When it need not, they pick which hide
 * timer to arm and measure how far its countdown has run.
 */
#include "UI/Island/IslandVisibilityRules.h"

#include <algorithm>
#include <cmath>

namespace IslandVisibilityRules {

bool shouldRemainVisible(const Inputs& inputs)
{
    if (inputs.isHovered || inputs.isWindowDragging || inputs.isItemDragging || inputs.isRenaming
        || inputs.isPreviewing)
        return true;
    if (inputs.pinnedKeepsVisible && inputs.anyItemPinned)
        return true;
    return inputs.durationMode == IslandDurationMode::neverHide;
}

std::optional<HidePlan> planHide(IslandDurationMode mode, double durationSeconds, bool selectedItemIsPinned)
{
    switch (mode) {
    case IslandDurationMode::neverHide:
        return std::nullopt;
    case IslandDurationMode::hideWhenInactive:
        return HidePlan{hideWhenInactiveDelay, false};
    case IslandDurationMode::timed:
        break;
    }
    // NaN falls back to the minimum, and any shorter duration is raised to it, so 0.3 s becomes 1
    // s.
    const double delay = std::isnan(durationSeconds) ? minimumTimedDelay : std::max(durationSeconds, minimumTimedDelay);
    // A pinned selection still hides on the timer but shows no countdown.
    return HidePlan{delay, !selectedItemIsPinned};
}

double remainingFraction(double elapsedSeconds, double durationSeconds)
{
    // Example: 2.5 s into 10 s leaves 0.75; past the end it stays at 0.
    return std::max(0.0, 1.0 - elapsedSeconds / durationSeconds);
}

} // namespace IslandVisibilityRules
