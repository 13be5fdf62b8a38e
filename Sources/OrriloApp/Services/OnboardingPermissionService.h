#pragma once

#include "Models/OnboardingPermissionState.h"

#include <QString>

// What the onboarding checks and asks for: whether the screen may be captured and the Desktop
// folder read, and the privacy settings where the user grants them. This desktop has no privacy
// panes: opening one is only logged.
class OnboardingPermissionService
{
public:
    // Each answers whether a settings program opened (it then lies in front of the onboarding).
    bool openScreenRecordingSettings() const;
    bool openFilesAndFoldersSettings() const;

    // The user's Desktop folder.
    static QString desktopFolder();
    // A folder counts as readable when it exists, is a folder, is readable and can be listed; any
    // failure counts as unreadable.
    static bool isReadableFolder(const QString& path);
    // Screen capture as the system's check answers it (without asking) and the Desktop folder's
    // readability.
    static OnboardingPermissionState currentState();
};
