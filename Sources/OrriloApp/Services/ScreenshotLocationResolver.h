#pragma once

#include "Services/ScreenshotFolder.h"

#include <QString>
#include <QStringList>

class AppSettings;
class OrriloReleaseTestConfiguration;
class ScreenshotSaveLocation;

// Which folder holds the screenshots: the test folder, else the folder the user chose, else the
// configured screenshot location when it exists, else the folder this desktop's screenshot tool
// saves into (which ends with the Desktop). Never fails.
namespace ScreenshotLocationResolver {

QString resolveFolder(const AppSettings& settings, const OrriloReleaseTestConfiguration& configuration,
                      ScreenshotSaveLocation& desktopLocation);
// The same folder, and, when the desktop tool's settings moved it there, when they changed.
ScreenshotFolder resolve(const AppSettings& settings, const OrriloReleaseTestConfiguration& configuration,
                         ScreenshotSaveLocation& desktopLocation);
// The settings files and folders the resolution reads: a change at any of them may move the folder.
QStringList settingsPaths(const ScreenshotSaveLocation& desktopLocation);

} // namespace ScreenshotLocationResolver
