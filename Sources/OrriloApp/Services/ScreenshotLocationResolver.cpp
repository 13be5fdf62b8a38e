/*
 * Picks the screenshot folder in a fixed order: the test configuration's folder, then the user's
 * bookmarked manual folder, then the screen-capture preference "location" when it names an
 * existing path, then desktopLocation's folder. Only the last step can carry a settings change
 * time. The earlier steps turn a bare path into a ScreenshotFolder with none. settingsPaths lists
 * the preference file and desktopLocation's observed paths, where a change may move the folder.
 */
#include "Services/ScreenshotLocationResolver.h"

#include "Models/AppSettings.h"
#include "OrriloPlatform/Desktop/ScreenCapturePreferences.h"
#include "OrriloPlatform/Desktop/ScreenshotSaveLocation.h"
#include "OrriloPlatform/Files/FileAttributes.h"
#include "OrriloPlatform/Runtime/SystemLog.h"
#include "OrriloPlatform/Storage/Bookmark.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"

#include <QDir>

namespace ScreenshotLocationResolver {

QString resolveFolder(const AppSettings& settings, const OrriloReleaseTestConfiguration& configuration,
                      ScreenshotSaveLocation& desktopLocation)
{
    return resolve(settings, configuration, desktopLocation).path;
}

ScreenshotFolder resolve(const AppSettings& settings, const OrriloReleaseTestConfiguration& configuration,
                         ScreenshotSaveLocation& desktopLocation)
{
    if (const auto testFolder = configuration.screenshotDirectory())
        return *testFolder;

    // Manual mode without a bookmark, or with one that fails to resolve, falls through to the
    // automatic steps.
    if (settings.detectLocationMode() == ScreenshotLocationMode::manual) {
        if (const auto bookmark = settings.manualScreenshotFolderBookmark()) {
            QString error;
            if (const auto resolution = Bookmark::resolve(*bookmark, &error)) {
                // A stale bookmark is still used; only the log records it.
                if (resolution->isStale)
                    SystemLog::log(QStringLiteral("Screenshot folder bookmark is stale"));
                // Access is started on the resolved path before that path is handed out.
                Bookmark::startAccessing(resolution->path);
                return resolution->path;
            }
            SystemLog::log(QStringLiteral("Failed to resolve screenshot folder bookmark: ") + error);
        }
    }

    const auto location = ScreenCapturePreferences::value(QStringLiteral("location"));
    // Only a non-empty string counts; a value of any other type is ignored.
    if (location && location->typeId() == QMetaType::QString && !location->toString().isEmpty()) {
        QString path = location->toString();
        // The tilde is expanded by hand: "~/Pictures" becomes the home path plus "/Pictures",
        // while "~user" forms stay as they are.
        if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
            path = QDir::homePath() + path.mid(1);
        // A configured folder that no longer exists is skipped rather than returned.
        if (FileAttributes::exists(path))
            return path;
    }

    // Where this desktop's own screenshot tool saves, else the Desktop.
    const QString folder = desktopLocation.folder();
    return ScreenshotFolder(folder, desktopLocation.folderChangedAt());
}

QStringList settingsPaths(const ScreenshotSaveLocation& desktopLocation)
{
    return QStringList{ScreenCapturePreferences::settingsPath()} + desktopLocation.observedPaths();
}

} // namespace ScreenshotLocationResolver
