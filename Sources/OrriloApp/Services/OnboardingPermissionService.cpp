#include "Services/OnboardingPermissionService.h"

#include "ScreenCapturePermission.h"
#include "SystemSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <dirent.h>

namespace {

bool openPane(const QString& address)
{
    const QUrl url(address);
    return url.isValid() && SystemSettings::open(url);
}

} // namespace

bool OnboardingPermissionService::openScreenRecordingSettings() const
{
    return openPane(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"));
}

bool OnboardingPermissionService::openFilesAndFoldersSettings() const
{
    return openPane(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_FilesAndFolders"));
}

QString OnboardingPermissionService::desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

bool OnboardingPermissionService::isReadableFolder(const QString& path)
{
    const QFileInfo folder(path);
    if (path.isEmpty() || !folder.exists() || !folder.isDir() || !folder.isReadable())
        return false;
    DIR* directory = ::opendir(QFile::encodeName(path).constData());
    if (!directory)
        return false;
    ::closedir(directory);
    return true;
}

OnboardingPermissionState OnboardingPermissionService::currentState()
{
    OnboardingPermissionState state;
    state.screenRecordingGranted = ScreenCapturePermission::preflight();
    state.desktopFolderURL = desktopFolder();
    state.desktopFolderReadable = isReadableFolder(state.desktopFolderURL);
    return state;
}
