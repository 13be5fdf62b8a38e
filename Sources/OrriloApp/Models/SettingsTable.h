#pragma once

#include "Models/FlagKey.h"
#include "Models/IslandDurationMode.h"
#include "Models/IslandSide.h"
#include "Models/IslandSize.h"
#include "Models/OnboardingProgressState.h"
#include "Models/OrriloOnboardingStep.h"
#include "Models/ScreenshotLocationMode.h"
#include "Models/SettingKey.h"

#include <algorithm>

// Every key the application keeps in its user defaults, with its type, its default and its
// normalisation. Whatever reads or writes one of these keys goes through its row here.
namespace SettingsTable {

// The settings: "settings." followed by the property name of AppSettings.
inline const QString settingsPrefix = QStringLiteral("settings.");
inline const SettingKey<bool> islandEnabled{QStringLiteral("settings.islandEnabled"), true};
inline const SettingKey<IslandDurationMode> islandDurationMode{QStringLiteral("settings.islandDurationMode"),
                                                               IslandDurationMode::timed};
inline const SettingKey<double> islandDurationSeconds{QStringLiteral("settings.islandDurationSeconds"), 30.0};
// At least one item is kept.
inline const SettingKey<qint64> maxHistory{QStringLiteral("settings.maxHistory"), 10,
                                           [](qint64 value) { return std::max<qint64>(value, 1); }};
inline const SettingKey<IslandSize> islandSize{QStringLiteral("settings.islandSize"), IslandSize::extraSmall};
inline const SettingKey<IslandSide> islandSide{QStringLiteral("settings.islandSide"), IslandSide::right};
inline const SettingKey<bool> pinnedKeepsVisible{QStringLiteral("settings.pinnedKeepsVisible"), true};
inline const SettingKey<ScreenshotLocationMode> detectLocationMode{QStringLiteral("settings.detectLocationMode"),
                                                                   ScreenshotLocationMode::automatic};
// Absent while no folder was chosen.
inline const SettingKey<QByteArray> manualScreenshotFolderBookmark{
    QStringLiteral("settings.manualScreenshotFolderBookmark"), {}};
inline const SettingKey<bool> launchAtLogin{QStringLiteral("settings.launchAtLogin"), false};
// One JSON object: island positions by display identifier.
inline const SettingKey<QByteArray> displayPositions{QStringLiteral("settings.displayPositions"), {}};

// The system's floating thumbnail: the user's wish, whether the user ever chose, and whether the
// application has switched it off.
inline const FlagKey disableFloatingThumbnailRequested{QStringLiteral("settings.disableFloatingThumbnail.requested")};
inline const FlagKey disableFloatingThumbnailHasExplicitPreference{
    QStringLiteral("settings.disableFloatingThumbnail.hasExplicitPreference")};
inline const FlagKey disableFloatingThumbnailActive{QStringLiteral("settings.disableFloatingThumbnail.active")};

// The onboarding.
inline const SettingKey<OnboardingProgressState> onboardingProgressState{QStringLiteral("onboarding.progressState"),
                                                                         OnboardingProgressState::pending};
inline const SettingKey<OrriloOnboardingStep> onboardingAutoResumeStep{QStringLiteral("onboarding.autoResumeStep"),
                                                                       OrriloOnboardingStep::welcome};
inline const FlagKey onboardingFloatingThumbnailV1Completed{
    QStringLiteral("onboarding.floatingThumbnail.v1.completed")};
inline const FlagKey onboardingQuickV2Completed{QStringLiteral("onboarding.quick.v2.completed")};
inline const FlagKey onboardingQuickV3Completed{QStringLiteral("onboarding.quick.v3.completed")};
inline const FlagKey onboardingQuickV2InstallMarker{QStringLiteral("onboarding.quick.v2.installMarker")};
inline const FlagKey onboardingQuickV3InstallMarker{QStringLiteral("onboarding.quick.v3.installMarker")};

// Usage analytics: the first screenshot has been reported.
inline const FlagKey firstScreenshotTracked{QStringLiteral("analytics.firstScreenshotTracked")};

} // namespace SettingsTable
