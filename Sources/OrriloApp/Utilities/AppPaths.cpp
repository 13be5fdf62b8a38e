#include "Utilities/AppPaths.h"

#include "OrriloPlatform/Files/FileEntry.h"
#include "OrriloPlatform/Files/PrivateFolder.h"
#include "OrriloPlatform/Files/RegularFile.h"
#include "OrriloPlatform/Files/SymbolicLink.h"
#include "OrriloPlatform/Files/UserFolder.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "Utilities/LegacyIdentifiers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace AppPaths {
namespace {

bool existsAt(const QString& path) { return FileEntry::exists(path); }

} // namespace

QString privateFallbackDirectory()
{
    // The shared temporary folder is writable by everyone: use a subfolder that only this user
    // owns and can enter, and never one that someone else prepared.
    const QString path = QDir::tempPath() + QStringLiteral("/orrilo-") + PrivateFolder::currentUserId();
    return PrivateFolder::prepare(path) ? path : QDir::homePath();
}

QString userDataFolder(const QHash<QString, QString>& environment)
{
    const QString configured = environment.value(QStringLiteral("XDG_DATA_HOME"));
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return configured;
    const QString home = QDir::cleanPath(environment.value(QStringLiteral("HOME")));
    if (home.isEmpty() || home == QLatin1String(".") || home == QLatin1String("/"))
        return {};
    return home + QStringLiteral("/.local/share");
}

QString appSupportDirectoryURL(const OrriloReleaseTestConfiguration& configuration, const QString& dataFolder)
{
    if (const auto testFolder = configuration.appSupportDirectory())
        return *testFolder;
    if (dataFolder.isEmpty())
        return privateFallbackDirectory();
    const QString current = dataFolder + QStringLiteral("/Orrilo");
    const QString former = dataFolder + QLatin1Char('/') + LegacyIdentifiers::previousAppSupportFolderName();
    const bool currentExists = existsAt(current);
    const bool formerExists = existsAt(former);
    if (currentExists && formerExists) {
        mergeLegacyDirectory(former, current);
        return current;
    }
    if (formerExists) {
        if (QDir().rename(former, current))
            return current;
        return former;
    }
    return current;
}

void mergeLegacyDirectory(const QString& source, const QString& target)
{
    if (!QFileInfo(source).isDir())
        return;
    const QString sourcePrefix = QDir(source).absolutePath() + QLatin1Char('/');
    // Links are listed as entries of their own and never followed, so nothing outside the folder
    // is read or copied.
    QDirIterator entries(source, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QFileInfo entry = entries.fileInfo();
        const QString relative = path.startsWith(sourcePrefix) ? path.mid(sourcePrefix.size()) : entry.fileName();
        const QString destination = target + QLatin1Char('/') + relative;
        if (existsAt(destination))
            continue;
        if (entry.isSymLink()) {
            UserFolder::make(QFileInfo(destination).absolutePath());
            if (const std::optional<QByteArray> linkTarget = SymbolicLink::target(path);
                linkTarget && !linkTarget->isEmpty())
                SymbolicLink::create(*linkTarget, destination);
            continue;
        }
        if (entry.isDir()) {
            UserFolder::make(destination);
            continue;
        }
        UserFolder::make(QFileInfo(destination).absolutePath());
        // Regular files only, opened without blocking: a FIFO or device left in the former folder
        // is skipped like any entry that fails to copy.
        RegularFile::copy(path, destination);
    }
}

} // namespace AppPaths
