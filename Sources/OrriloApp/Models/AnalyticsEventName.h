/*
 * Lists the thirteen usage events as an enum and pairs each one with its lowercase,
 * underscore-separated string through ORRILO_RAW_VALUES.
 */
#pragma once

#include "Models/RawValueEnum.h"

// The usage events the backend knows; the raw value is what it receives.
enum class AnalyticsEventName {
    appLaunched,
    onboardingShown,
    onboardingCompleted,
    installPromptShown,
    installPromptMoveSucceeded,
    firstScreenshotTaken,
    screenshotDeleted,
    screenshotRestored,
    screenshotRenamed,
    editorShared,
    editorDownloaded,
    updateCheckRequested,
    updateFound,
};

// The strings, not the enumerator names, are what the backend gets. An enumerator can be renamed
// without effect, but a changed string reaches the backend as a different event.
ORRILO_RAW_VALUES(AnalyticsEventName, {AnalyticsEventName::appLaunched, "app_launched"},
                  {AnalyticsEventName::onboardingShown, "onboarding_shown"},
                  {AnalyticsEventName::onboardingCompleted, "onboarding_completed"},
                  {AnalyticsEventName::installPromptShown, "install_prompt_shown"},
                  {AnalyticsEventName::installPromptMoveSucceeded, "install_prompt_move_succeeded"},
                  {AnalyticsEventName::firstScreenshotTaken, "first_screenshot_taken"},
                  {AnalyticsEventName::screenshotDeleted, "screenshot_deleted"},
                  {AnalyticsEventName::screenshotRestored, "screenshot_restored"},
                  {AnalyticsEventName::screenshotRenamed, "screenshot_renamed"},
                  {AnalyticsEventName::editorShared, "editor_shared"},
                  {AnalyticsEventName::editorDownloaded, "editor_downloaded"},
                  {AnalyticsEventName::updateCheckRequested, "update_check_requested"},
                  {AnalyticsEventName::updateFound, "update_found"});
