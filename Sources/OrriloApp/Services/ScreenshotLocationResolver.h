#pragma once

#include <QString>

class AppSettings;
class OrriloReleaseTestConfiguration;

// Which folder holds the screenshots: the test folder, else the folder the user chose, else the
// desktop's configured screenshot location when it exists, else the Desktop. Never fails.
namespace ScreenshotLocationResolver {

QString resolveFolder(const AppSettings& settings);
QString resolveFolder(const AppSettings& settings, const OrriloReleaseTestConfiguration& configuration);

} // namespace ScreenshotLocationResolver
