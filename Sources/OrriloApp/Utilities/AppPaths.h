#pragma once

#include <QString>

class OrriloReleaseTestConfiguration;

// The folder where the application keeps its own files, and the carry-over from the product's
// former name.
namespace AppPaths {

// The test folder when one is configured; else "Orrilo" in the user's data folder, after moving or
// merging the former folder into it. Does not create the folder.
QString appSupportDirectoryURL();
// The same for a given configuration.
QString appSupportDirectoryURL(const OrriloReleaseTestConfiguration& configuration);
// Copies into `target` what `source` holds and `target` lacks; never overwrites, keeps symbolic
// links as links.
void mergeLegacyDirectory(const QString& source, const QString& target);
// Where the folder goes when the user has no data folder: a folder only this user can use.
QString privateFallbackDirectory();

} // namespace AppPaths
