#include "Services/ScreenshotLocationResolver.h"

#include "Bookmark.h"
#include "FileAttributes.h"
#include "Models/AppSettings.h"
#include "OrriloReleaseTestConfiguration.h"
#include "ScreenCapturePreferences.h"
#include "SystemLog.h"

#include <QDir>
#include <QStandardPaths>

namespace ScreenshotLocationResolver {

QString resolveFolder(const AppSettings& settings)
{
    return resolveFolder(settings, OrriloReleaseTestConfiguration::current());
}

QString resolveFolder(const AppSettings& settings, const OrriloReleaseTestConfiguration& configuration)
{
    if (const auto testFolder = configuration.screenshotDirectory())
        return *testFolder;

    if (settings.detectLocationMode() == ScreenshotLocationMode::manual) {
        if (const auto bookmark = settings.manualScreenshotFolderBookmark()) {
            QString error;
            if (const auto resolution = Bookmark::resolve(*bookmark, &error)) {
                if (resolution->isStale)
                    SystemLog::log(QStringLiteral("Screenshot folder bookmark is stale"));
                Bookmark::startAccessing(resolution->path);
                return resolution->path;
            }
            SystemLog::log(QStringLiteral("Failed to resolve screenshot folder bookmark: ") + error);
        }
    }

    const auto location = ScreenCapturePreferences::value(QStringLiteral("location"));
    if (location && location->typeId() == QMetaType::QString && !location->toString().isEmpty()) {
        QString path = location->toString();
        if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
            path = QDir::homePath() + path.mid(1);
        if (FileAttributes::exists(path))
            return path;
    }

    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty())
        return desktop;
    return QDir::homePath() + QStringLiteral("/Desktop");
}

} // namespace ScreenshotLocationResolver
