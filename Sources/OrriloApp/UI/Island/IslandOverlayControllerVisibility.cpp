#include "UI/Island/IslandOverlayController.h"

#include "Models/AppSettings.h"
#include "OrriloPlatform/Desktop/PointerTrail.h"
#include "Services/ScreenshotStore.h"
#include "UI/Island/IslandOverlayPresentationState.h"
#include "UI/Island/IslandPanel.h"
#include "UI/Island/IslandVisibilityRules.h"

bool IslandOverlayController::shouldRemainVisible() const
{
    return shouldRemainVisible(m_settings.islandDurationMode());
}

bool IslandOverlayController::shouldRemainVisible(IslandDurationMode mode) const
{
    IslandVisibilityRules::Inputs inputs;
    inputs.isHovered = m_isHovered;
    inputs.isWindowDragging = m_isWindowDragging;
    inputs.isItemDragging = m_isItemDragging;
    inputs.isRenaming = m_isRenaming;
    inputs.isPreviewing = m_isPreviewing;
    inputs.pinnedKeepsVisible = m_settings.pinnedKeepsVisible();
    inputs.anyItemPinned = std::any_of(m_store.items().cbegin(), m_store.items().cend(),
                                       [](const ScreenshotItem& item) { return item.isPinned; });
    inputs.durationMode = mode;
    return IslandVisibilityRules::shouldRemainVisible(inputs);
}

void IslandOverlayController::scheduleHideIfNeeded()
{
    scheduleHideIfNeeded(m_settings.islandDurationMode(), m_settings.islandDurationSeconds());
}

void IslandOverlayController::scheduleHideIfNeeded(IslandDurationMode mode, double durationSeconds)
{
    m_hideWorkItem.stop();
    stopDismissProgress();
    if (!m_panel->isVisible() || shouldRemainVisible(mode))
        return;
    const auto selected = m_store.selectedItem();
    const auto plan = IslandVisibilityRules::planHide(mode, durationSeconds, selected && selected->isPinned);
    if (!plan)
        return;
    if (plan->showsCountdown)
        startDismissProgress(plan->delay);
    else
        m_presentationState->setShowDismissProgress(false);
    m_hideWorkItem.start(int(plan->delay * 1000));
}

void IslandOverlayController::startDismissProgress(double duration)
{
    m_dismissProgressTimer.stop();
    m_dismissProgressStart = m_clock();
    m_dismissProgressDuration = duration;
    m_presentationState->setDismissProgress(1.0);
    m_presentationState->setShowDismissProgress(true);
    m_dismissProgressTimer.start();
}

void IslandOverlayController::stopDismissProgress()
{
    m_dismissProgressTimer.stop();
    m_presentationState->setShowDismissProgress(false);
    m_presentationState->setDismissProgress(1.0);
}

void IslandOverlayController::syncHoverStateWithCurrentPointer()
{
    if (!m_panel->isVisible())
        return;
    m_isHovered = m_panel->isUnderPointer();
    // Found on the island as it shows or moves: as if it had come to it.
    if (m_isHovered)
        decideKeyboard(KeyboardHolder::Situation::pointerMovedOntoIsland);
    scheduleHideIfNeeded();
}

void IslandOverlayController::recheckHoverAfterShow()
{
    if (!m_panel->isVisible())
        return;
    // By now the pointer's entry may have taken the keyboard, and the user may have opened a window
    // from the island since (Ctrl+E) that holds it. Only a pointer that came to rest on the island
    // unseen takes it here, as its entry would have.
    const bool wasHovered = m_isHovered;
    m_isHovered = m_panel->isUnderPointer();
    if (m_isHovered && !wasHovered && !PointerTrail::restsWhereLastSeen())
        decideKeyboard(KeyboardHolder::Situation::pointerMovedOntoIsland);
    scheduleHideIfNeeded();
}
