#pragma once

#include <QString>

// The permissions one permission check found.
struct OnboardingPermissionState
{
    bool screenRecordingGranted = false;
    QString desktopFolderURL;
    bool desktopFolderReadable = false;

    bool operator==(const OnboardingPermissionState&) const = default;
};
