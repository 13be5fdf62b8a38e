#pragma once

// Opens the privacy settings the onboarding asks the user to review.
class OnboardingPermissionService
{
public:
    void openFilesAndFoldersSettings() const;
};
