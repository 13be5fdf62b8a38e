#pragma once

#include "OrriloSupport/OrriloReleaseTestPermissionSnapshot.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// The application's observable state as the test driver sees it in "state.json".
struct OrriloReleaseTestState
{
    QString runID;
    std::optional<QString> appVersion;
    std::optional<QDateTime> launchedAt;
    std::optional<QDateTime> lastUpdatedAt;
    bool onboardingVisible = false;
    std::optional<QString> onboardingState;
    std::optional<QString> onboardingCurrentStep;
    bool installPromptVisible = false;
    qint64 screenshotCount = 0;
    std::optional<QString> latestScreenshotPath;
    std::optional<QString> selectedScreenshotPath;
    bool floatingThumbnailDisabledRequested = false;
    bool statusItemVisible = false;
    std::optional<QString> lastInteractiveScreenshotTrigger;
    OrriloReleaseTestPermissionSnapshot permissionState;

    bool operator==(const OrriloReleaseTestState&) const = default;

    // Absent optionals are left out; dates are ISO 8601 UTC with whole seconds.
    QJsonObject toJson() const;
    static std::optional<OrriloReleaseTestState> fromJson(const QJsonObject& object);
};
