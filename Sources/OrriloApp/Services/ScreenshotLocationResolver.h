#pragma once

#include <QString>

class AppSettings;
class OrriloReleaseTestConfiguration;
class ScreenshotSaveLocation;

// Which folder holds the screenshots: the test folder, else the folder the user chose, else the
// configured screenshot location when it exists, else the folder this desktop's screenshot tool
// saves into (which ends with the Desktop). Never fails.
namespace ScreenshotLocationResolver {

QString resolveFolder(const AppSettings& settings, const OrriloReleaseTestConfiguration& configuration,
                      ScreenshotSaveLocation& desktopLocation);

} // namespace ScreenshotLocationResolver
