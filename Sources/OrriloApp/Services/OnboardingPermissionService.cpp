/*
 * Answers the onboarding's two questions, whether the screen may be captured and whether the
 * watched folder can be read, and opens the two matching privacy panes of the system settings.
 * Both pane openers go through openPane. currentState pairs the system's preflight answer with
 * isReadableFolder on the given folder. createMissingFolder ends with the same readability check,
 * so one rule decides everywhere whether a folder is usable.
 */
#include "Services/OnboardingPermissionService.h"

#include "OrriloPlatform/Desktop/ScreenCapturePermission.h"
#include "OrriloPlatform/Desktop/SystemSettings.h"
#include "OrriloPlatform/Files/FolderListing.h"
#include "OrriloPlatform/Files/UserFolder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>

namespace {

bool openPane(const QString& address)
{
    const QUrl url(address);
    // An address that does not parse never reaches SystemSettings and gives false.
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

bool OnboardingPermissionService::isReadableFolder(const QString& path)
{
    const QFileInfo folder(path);
    // The cheap checks run first, so FolderListing is asked only about an existing, readable
    // folder.
    if (path.isEmpty() || !folder.exists() || !folder.isDir() || !folder.isReadable())
        return false;
    return FolderListing::isListable(path);
}

bool OnboardingPermissionService::createMissingFolder(const QString& path)
{
    const QFileInfo entry(path);
    // A dangling link or any other entry at the path is not the user's folder to replace.
    if (path.isEmpty() || !entry.isAbsolute() || entry.exists() || entry.isSymLink())
        return false;
    // Cleared so that a cause printed below comes from this attempt rather than from an earlier
    // call.
    errno = 0;
    if (!UserFolder::make(path)) {
        qWarning().noquote() << "Could not create the screenshot folder:" << std::strerror(errno);
        return false;
    }
    // Being made is not enough: the new folder must also pass the readable check.
    return isReadableFolder(path);
}

OnboardingPermissionState OnboardingPermissionService::currentState(const QString& screenshotFolder)
{
    OnboardingPermissionState state;
    state.screenRecordingGranted = ScreenCapturePermission::preflight();
    state.desktopFolderURL = screenshotFolder;
    state.desktopFolderReadable = isReadableFolder(state.desktopFolderURL);
    return state;
}
