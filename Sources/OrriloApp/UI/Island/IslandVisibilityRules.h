#pragma once

#include "Models/IslandDurationMode.h"

#include <optional>

// When the island hides by itself, as plain decisions over the controller's state.
namespace IslandVisibilityRules {

constexpr double minimumTimedDelay = 1.0;
constexpr double hideWhenInactiveDelay = 0.8;
constexpr double countdownTickSeconds = 0.033;

struct Inputs
{
    bool isHovered = false;
    bool isWindowDragging = false;
    bool isItemDragging = false;
    // The file-name row's rename field is open: the keys typed are the name's.
    bool isRenaming = false;
    // The preview opened from the island shows: its keys come back to the island when it closes.
    bool isPreviewing = false;
    bool pinnedKeepsVisible = true;
    bool anyItemPinned = false;
    IslandDurationMode durationMode = IslandDurationMode::timed;
};

// The island is being used or the user wants it kept up: nothing may hide it.
bool shouldRemainVisible(const Inputs& inputs);

// What an armed hide looks like: the delay, and whether the close control counts it down.
struct HidePlan
{
    double delay = 0;
    bool showsCountdown = false;
};

// The hide to arm for a visible island that nothing keeps up; none in "never hide" mode.
std::optional<HidePlan> planHide(IslandDurationMode mode, double durationSeconds, bool selectedItemIsPinned);

// Fraction of the countdown still to run, from 1 down to 0.
double remainingFraction(double elapsedSeconds, double durationSeconds);

} // namespace IslandVisibilityRules
