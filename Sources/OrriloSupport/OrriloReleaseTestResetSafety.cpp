#include "OrriloReleaseTestResetSafety.h"

#include "Keychain.h"
#include "ScreenCapturePreferences.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef ORRILO_RELEASE_BUNDLE_IDENTIFIER
#define ORRILO_RELEASE_BUNDLE_IDENTIFIER "app.orrilo.Orrilo"
#endif

namespace {

QString cleaned(const QString& path) { return QDir::cleanPath(path); }

// `inner` is `outer` or lies below it.
bool isSameOrInside(const QString& inner, const QString& outer)
{
    if (inner == outer)
        return true;
    const QString prefix = outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/');
    return inner.startsWith(prefix);
}

// The path as written and, when it exists, with symbolic links resolved: a link must not lead
// around a refusal.
QStringList spellings(const QString& path)
{
    QStringList result{cleaned(path)};
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty() && !result.contains(canonical))
        result.append(canonical);
    return result;
}

QStringList spellingsOf(const QString& path) { return path.isEmpty() ? QStringList{} : spellings(path); }

QString xdgFolder(const char* variable, const QString& fallback)
{
    const QString configured = qEnvironmentVariable(variable);
    return !configured.isEmpty() && QDir::isAbsolutePath(configured) ? configured : fallback;
}

} // namespace

OrriloReleaseTestResetSafety::ProtectedFolders OrriloReleaseTestResetSafety::currentProtectedFolders()
{
    ProtectedFolders folders;
    folders.home = QDir::homePath();
    const QString dataHome = xdgFolder("XDG_DATA_HOME", folders.home + QStringLiteral("/.local/share"));
    const QString configHome = xdgFolder("XDG_CONFIG_HOME", folders.home + QStringLiteral("/.config"));
    folders.roots = {
        {QStringLiteral("the data folder"), dataHome},
        {QStringLiteral("the configuration folder"), configHome},
        {QStringLiteral("the state folder"),
         xdgFolder("XDG_STATE_HOME", folders.home + QStringLiteral("/.local/state"))},
        {QStringLiteral("the cache folder"), xdgFolder("XDG_CACHE_HOME", folders.home + QStringLiteral("/.cache"))},
    };

    const struct
    {
        const char* name;
        QStandardPaths::StandardLocation location;
    } userFolders[] = {
        {"Desktop", QStandardPaths::DesktopLocation},    {"Documents", QStandardPaths::DocumentsLocation},
        {"Downloads", QStandardPaths::DownloadLocation}, {"Music", QStandardPaths::MusicLocation},
        {"Pictures", QStandardPaths::PicturesLocation},  {"Videos", QStandardPaths::MoviesLocation},
        {"Public", QStandardPaths::PublicShareLocation}, {"Templates", QStandardPaths::TemplatesLocation},
    };
    for (const auto& folder : userFolders) {
        const QString path = QStandardPaths::writableLocation(folder.location);
        // A desktop without that folder names the home folder, which is protected anyway.
        if (!path.isEmpty() && cleaned(path) != cleaned(folders.home))
            folders.userData.append({QStringLiteral("the user's %1 folder").arg(QLatin1String(folder.name)), path});
    }
    if (const auto location = ScreenCapturePreferences::value(QStringLiteral("location"))) {
        const QString path = location->toString();
        if (QDir::isAbsolutePath(path))
            folders.userData.append({QStringLiteral("the folder the desktop saves screenshots into"), path});
    }
    folders.userData.append(
        {QStringLiteral("Orrilo's application-support folder"), dataHome + QStringLiteral("/Orrilo")});
    folders.userData.append({QStringLiteral("Orrilo's preferences"), UserDefaults::preferencesDirectory()});
    folders.userData.append(
        {QStringLiteral("Orrilo's keychain file"), QFileInfo(Keychain::defaultFileStorePath()).absolutePath()});
    return folders;
}

std::optional<QString> OrriloReleaseTestResetSafety::refusalForFolder(const QString& path)
{
    return refusalForFolder(path, currentProtectedFolders());
}

std::optional<QString> OrriloReleaseTestResetSafety::refusalForFolder(const QString& path,
                                                                      const ProtectedFolders& folders)
{
    if (path.trimmed().isEmpty())
        return QStringLiteral("the path is empty");
    if (!QDir::isAbsolutePath(path))
        return QStringLiteral("the path is relative");
    for (const QString& candidate : spellings(path)) {
        if (candidate == QLatin1String("/"))
            return QStringLiteral("it is the root folder");
        for (const QString& home : spellingsOf(folders.home)) {
            if (candidate == home)
                return QStringLiteral("it is the home folder");
            if (isSameOrInside(home, candidate))
                return QStringLiteral("it holds the home folder");
        }
        for (const ProtectedFolder& folder : folders.roots)
            for (const QString& protectedPath : spellingsOf(folder.path))
                if (isSameOrInside(protectedPath, candidate))
                    return candidate == protectedPath ? QStringLiteral("it is %1").arg(folder.name)
                                                      : QStringLiteral("it holds %1").arg(folder.name);
        for (const ProtectedFolder& folder : folders.userData)
            for (const QString& protectedPath : spellingsOf(folder.path)) {
                if (candidate == protectedPath)
                    return QStringLiteral("it is %1").arg(folder.name);
                if (isSameOrInside(protectedPath, candidate))
                    return QStringLiteral("it holds %1").arg(folder.name);
                if (isSameOrInside(candidate, protectedPath))
                    return QStringLiteral("it lies inside %1").arg(folder.name);
            }
    }
    return std::nullopt;
}

std::optional<QString> OrriloReleaseTestResetSafety::refusalForDefaultsSuite(const QString& suiteName)
{
    if (suiteName == QLatin1String(ORRILO_RELEASE_BUNDLE_IDENTIFIER))
        return QStringLiteral("it is Orrilo's own settings domain");
    if (suiteName == QLatin1String("NSGlobalDomain"))
        return QStringLiteral("it is the global settings domain");
    if (suiteName == QLatin1String(ScreenCapturePreferences::domainName))
        return QStringLiteral("it is the desktop's screen-capture settings domain");
    if (!UserDefaults::isAcceptableDomainName(suiteName))
        return QStringLiteral("it is not a valid settings domain name");
    return std::nullopt;
}
