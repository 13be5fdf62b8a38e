#pragma once

#include "Models/OnboardingPermissionState.h"

#include <QString>

// What the onboarding checks and asks for: whether the screen may be captured and the folder
// Orrilo watches read (the Desktop, or the folder this desktop saves screenshots into), and the
// privacy settings where the user grants them. This desktop has no privacy panes: opening one is
// only logged.
class OnboardingPermissionService
{
public:
    // Each answers whether a settings program opened (it then lies in front of the onboarding).
    bool openScreenRecordingSettings() const;
    bool openFilesAndFoldersSettings() const;

    // A folder counts as readable when it exists, is a folder, is readable and can be listed; any
    // failure counts as unreadable.
    static bool isReadableFolder(const QString& path);
    // Makes a folder that is missing (with any missing parents) and answers whether it is now
    // readable; anything already at the path is left as it is.
    static bool createMissingFolder(const QString& path);
    // Screen capture as the system's check answers it (without asking) and the readability of the
    // folder screenshots are watched in.
    static OnboardingPermissionState currentState(const QString& screenshotFolder);
};
