#include "Services/OnboardingPermissionService.h"

#include "SystemSettings.h"

#include <QUrl>

void OnboardingPermissionService::openFilesAndFoldersSettings() const
{
    const QUrl url(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_FilesAndFolders"));
    if (!url.isValid())
        return;
    SystemSettings::open(url);
}
