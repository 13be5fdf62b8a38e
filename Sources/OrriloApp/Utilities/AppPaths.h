#pragma once

#include <QHash>
#include <QString>

class OrriloReleaseTestConfiguration;

// The folder where the application keeps its own files, and the carry-over from the product's
// former name.
namespace AppPaths {

// The user's data folder in the environment: XDG_DATA_HOME when it is an absolute path (a relative
// one is ignored), else ".local/share" in HOME; empty when HOME is unset or the root.
QString userDataFolder(const QHash<QString, QString>& environment);
// The configuration's test folder when it names one; else "Orrilo" in the user's data folder,
// after moving or merging the former folder into it, or the private fallback without a data
// folder. Does not create the folder.
QString appSupportDirectoryURL(const OrriloReleaseTestConfiguration& configuration, const QString& userDataFolder);
// Copies into `target` what `source` holds and `target` lacks; never overwrites, keeps symbolic
// links as links.
void mergeLegacyDirectory(const QString& source, const QString& target);
// Where the folder goes when the user has no data folder: a folder only this user can use.
QString privateFallbackDirectory();

} // namespace AppPaths
