#pragma once

#include <QString>

// The permissions one permission check found.
struct OnboardingPermissionState
{
    bool screenRecordingGranted = false;
    // The folder Orrilo watches (the Desktop where the desktop saves screenshots there) and whether
    // it can be read.
    QString desktopFolderURL;
    bool desktopFolderReadable = false;

    bool operator==(const OnboardingPermissionState&) const = default;
};
