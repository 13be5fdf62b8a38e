/*
 * Decides whether a test reset may empty a folder, remove a settings suite or delete keychain
 * items. protectedFolders builds the homes, data roots and user folders from an environment and a
 * few paths, and currentProtectedFolders supplies those inputs from the running process.
 * refusalForFolder resolves the requested path's links itself. It compares both the link to
 * replace and its target against each protected folder, written and resolved. It then checks that
 * the temporary folder is usable, and finally requires the candidate to sit in a visible entry
 * below it.
 */
#include "OrriloSupport/OrriloReleaseTestResetSafety.h"

#include "OrriloPlatform/Desktop/ScreenCapturePreferences.h"
#include "OrriloPlatform/Desktop/UserDirectories.h"
#include "OrriloPlatform/Files/SymbolicLink.h"
#include "OrriloPlatform/Runtime/UserAccount.h"
#include "OrriloPlatform/Storage/Keychain.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef ORRILO_RELEASE_BUNDLE_IDENTIFIER
// This value applies only when the build defines no identifier, and both the suite check and the
// keychain check compare against it.
#define ORRILO_RELEASE_BUNDLE_IDENTIFIER "app.orrilo.Orrilo"
#endif

namespace {

// More links than this in one path are taken for a loop, as the kernel does.
constexpr int maximumLinks = 40;

QString cleaned(const QString& path) { return QDir::cleanPath(path); }

// `inner` lies strictly below `outer`.
bool isInside(const QString& inner, const QString& outer)
{
    // The added slash stops "/tmp/ab" from counting as inside "/tmp/a". The size test stops
    // "/tmp/a/" from counting as inside "/tmp/a".
    const QString prefix = outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/');
    return inner.size() > prefix.size() && inner.startsWith(prefix);
}

// `inner` is `outer` or lies below it.
bool isSameOrInside(const QString& inner, const QString& outer) { return inner == outer || isInside(inner, outer); }

QString joined(const QString& folder, const QString& name)
{
    // This avoids a doubled slash at the root: joined("/", "tmp") gives "/tmp".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // With no slash, or only the leading one, the result is the root, so parentOf("/tmp") and
    // parentOf("/") are both "/" and ".." never climbs above it.
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

std::optional<QString> linkTarget(const QString& path)
{
    const std::optional<QByteArray> target = SymbolicLink::target(path);
    if (!target)
        return std::nullopt;
    // The link's raw bytes are converted with the file-system encoding.
    return QFile::decodeName(*target);
}

// An absolute path with every symbolic link in it resolved, the last one included, component by
// component as the kernel walks it ("link/.." is the parent of the link's target). What does not
// exist yet is taken as written. None when the links go round in a loop.
std::optional<QString> resolvedPath(const QString& path)
{
    // Resolution always starts at the root, so a path without a leading slash is read as if it
    // were absolute.
    QStringList pending = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = QStringLiteral("/");
    int links = 0;
    while (!pending.isEmpty()) {
        const QString component = pending.takeFirst();
        if (component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            // ".." is applied to the already resolved prefix, which is what makes "link/.." the
            // parent of the target rather than the folder that holds the link.
            current = parentOf(current);
            continue;
        }
        const QString next = joined(current, component);
        // A component that does not exist is not a link, so it is appended as written and the
        // remaining components continue from it.
        if (!QFileInfo(next).isSymLink()) {
            current = next;
            continue;
        }
        const std::optional<QString> target = linkTarget(next);
        // The counter is never reset, so the limit covers every link met along the whole path,
        // distinct links included. A link whose target cannot be read also gives none.
        if (!target || ++links > maximumLinks)
            return std::nullopt;
        // The target's components go in front of what remains. For "/a/l/x" with l pointing to
        // "b/c", pending becomes b, c, x while current stays "/a", giving "/a/b/c/x" when none of
        // them is a link.
        pending = target->split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
        // A relative target continues from the folder that holds the link, and an absolute one
        // restarts at the root.
        if (target->startsWith(QLatin1Char('/')))
            current = QStringLiteral("/");
    }
    return current;
}

// The path as written and with its links resolved: a protected folder reached either way counts.
QStringList spellingsOf(const QString& path)
{
    if (path.isEmpty())
        return {};
    // Cleaning removes "." and ".." by text alone, which can differ from the resolved spelling
    // when links are involved, so both are kept without duplicates.
    QStringList result{cleaned(path)};
    if (const auto resolved = resolvedPath(cleaned(path)); resolved && !result.contains(*resolved))
        result.append(*resolved);
    return result;
}

QString xdgFolder(const QHash<QString, QString>& environment, const char* variable, const QString& fallback)
{
    const QString configured = environment.value(QLatin1String(variable));
    // An empty or relative value falls back: XDG_DATA_HOME=share with HOME=/home/u gives
    // "/home/u/.local/share".
    return !configured.isEmpty() && QDir::isAbsolutePath(configured) ? configured : fallback;
}

// Today's refusals: the root, the homes and what holds them, the data and configuration roots and
// what holds them, the user's own folders with what holds them and what lies inside them.
std::optional<QString> refusalOfUsersFolders(const QString& candidate,
                                             const OrriloReleaseTestResetSafety::ProtectedFolders& folders)
{
    if (candidate == QLatin1String("/"))
        return QStringLiteral("it is the root folder");
    for (const QString& home : folders.homes)
        for (const QString& spelling : spellingsOf(home)) {
            if (candidate == spelling)
                return QStringLiteral("it is the home folder");
            // This refuses the home and any ancestor of it. A folder inside the home is not
            // refused here; the temporary-folder rule handles it later.
            if (isInside(spelling, candidate))
                return QStringLiteral("it holds the home folder");
        }
    // Roots refuse themselves and every ancestor but not what lies inside them, so a subfolder of
    // the cache root passes this loop.
    for (const auto& folder : folders.roots)
        for (const QString& protectedPath : spellingsOf(folder.path))
            if (isSameOrInside(protectedPath, candidate))
                return candidate == protectedPath ? QStringLiteral("it is %1").arg(folder.name)
                                                  : QStringLiteral("it holds %1").arg(folder.name);
    for (const auto& folder : folders.userData)
        for (const QString& protectedPath : spellingsOf(folder.path)) {
            if (candidate == protectedPath)
                return QStringLiteral("it is %1").arg(folder.name);
            if (isInside(protectedPath, candidate))
                return QStringLiteral("it holds %1").arg(folder.name);
            // User folders, unlike roots, also refuse everything inside them, such as a candidate
            // below the Documents folder.
            if (isInside(candidate, protectedPath))
                return QStringLiteral("it lies inside %1").arg(folder.name);
        }
    return std::nullopt;
}

// A temporary folder that is the root, a home, or one of the user's folders offers no place of its
// own. It may hold a HOME of its own (a test session's), but not the user's home of record.
std::optional<QString> refusalOfTemporaryFolder(const OrriloReleaseTestResetSafety::ProtectedFolders& folders)
{
    const QString& temporary = folders.temporary;
    // An unresolvable temporary folder is stored as "/", so it is refused here, and that blocks
    // every folder reset.
    if (temporary == QLatin1String("/"))
        return QStringLiteral("it is the root folder");
    for (const QString& home : folders.homes)
        for (const QString& spelling : spellingsOf(home))
            if (temporary == spelling)
                return QStringLiteral("it is the home folder");
    // A non-absolute database home is stored empty, and spellingsOf then yields nothing, so this
    // check passes.
    for (const QString& spelling : spellingsOf(folders.databaseHome))
        if (isInside(spelling, temporary))
            return QStringLiteral("it holds the home folder");
    // Roots only refuse equality here, so a temporary folder below a root, such as one under the
    // cache root, is accepted.
    for (const auto& folder : folders.roots)
        for (const QString& protectedPath : spellingsOf(folder.path))
            if (temporary == protectedPath)
                return QStringLiteral("it is %1").arg(folder.name);
    for (const auto& folder : folders.userData)
        for (const QString& protectedPath : spellingsOf(folder.path))
            if (isSameOrInside(temporary, protectedPath))
                return QStringLiteral("it is or lies inside %1").arg(folder.name);
    return std::nullopt;
}

// Only a folder of its own below the temporary folder: not the temporary folder itself, nor a
// hidden entry of it (the desktop's sockets and caches live there) or anything below one.
std::optional<QString> refusalOutsideTemporaryFolder(const QString& candidate, const QString& temporary)
{
    if (candidate == temporary)
        return QStringLiteral("it is the temporary folder");
    if (!isInside(candidate, temporary))
        return QStringLiteral("it does not lie below the temporary folder %1").arg(temporary);
    // joined(temporary, "") gives the prefix with one trailing slash, so this also works for "/".
    // With "/tmp" and "/tmp/.x/y", relative is ".x/y" and entry is ".x", so the candidate lies
    // inside a hidden entry.
    const QString relative = candidate.mid(joined(temporary, QString()).size());
    const QString entry = relative.section(QLatin1Char('/'), 0, 0);
    if (entry.startsWith(QLatin1Char('.')))
        return entry == relative ? QStringLiteral("it is a hidden entry of the temporary folder")
                                 : QStringLiteral("it lies inside a hidden entry of the temporary folder");
    return std::nullopt;
}

} // namespace

OrriloReleaseTestResetSafety::ProtectedFolders
OrriloReleaseTestResetSafety::protectedFolders(const QHash<QString, QString>& environment,
                                               const QString& temporaryFolder, const QString& databaseHome,
                                               const QList<ProtectedFolder>& usersFolders)
{
    ProtectedFolders folders;
    // If the temporary folder cannot be resolved it becomes "/", which refusalOfTemporaryFolder
    // then rejects.
    folders.temporary = resolvedPath(cleaned(temporaryFolder)).value_or(QStringLiteral("/"));
    folders.databaseHome = QDir::isAbsolutePath(databaseHome) ? cleaned(databaseHome) : QString();
    const QString fromEnvironment = environment.value(QStringLiteral("HOME"));
    if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment))
        folders.homes.append(cleaned(fromEnvironment));
    // HOME comes first, so it alone sets the fallback roots below. The database home stands in
    // only when HOME is unset or relative: with HOME unset and "/home/u" from the database, the
    // data root falls back to "/home/u/.local/share".
    if (!folders.databaseHome.isEmpty() && !folders.homes.contains(folders.databaseHome))
        folders.homes.append(folders.databaseHome);
    // With no home at all the fallbacks begin with "//", which spellingsOf later cleans to a path
    // under the root.
    const QString home = folders.homes.value(0, QStringLiteral("/"));
    // dataHome serves only to place Orrilo's application-support folder at the end.
    const QString dataHome = xdgFolder(environment, "XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    const struct
    {
        const char* name;
        const char* variable;
        const char* fallback;
    } roots[] = {
        {"the data folder", "XDG_DATA_HOME", "/.local/share"},
        {"the configuration folder", "XDG_CONFIG_HOME", "/.config"},
        {"the state folder", "XDG_STATE_HOME", "/.local/state"},
        {"the cache folder", "XDG_CACHE_HOME", "/.cache"},
    };
    // Each root is protected where the environment puts it and also at its default place under
    // every home. XDG_CONFIG_HOME=/tmp/c with HOME=/home/u protects both "/tmp/c" and
    // "/home/u/.config". The same path may be listed twice.
    for (const auto& root : roots) {
        const QString name = QLatin1String(root.name);
        folders.roots.append({name, xdgFolder(environment, root.variable, home + QLatin1String(root.fallback))});
        for (const QString& other : folders.homes)
            folders.roots.append({name, other + QLatin1String(root.fallback)});
    }
    for (const ProtectedFolder& folder : usersFolders) {
        // A desktop without that folder names the home folder, which is protected anyway.
        if (!folder.path.isEmpty() && !folders.homes.contains(cleaned(folder.path))
            && cleaned(folder.path) != QLatin1String("/"))
            folders.userData.append(folder);
    }
    folders.userData.append(
        {QStringLiteral("Orrilo's application-support folder"), dataHome + QStringLiteral("/Orrilo")});
    return folders;
}

OrriloReleaseTestResetSafety::ProtectedFolders OrriloReleaseTestResetSafety::currentProtectedFolders()
{
    QList<ProtectedFolder> usersFolders;
    const struct
    {
        const char* name;
        UserDirectories::Kind kind;
    } wellKnown[] = {
        {"Desktop", UserDirectories::Kind::desktop},     {"Documents", UserDirectories::Kind::documents},
        {"Downloads", UserDirectories::Kind::downloads}, {"Music", UserDirectories::Kind::music},
        {"Pictures", UserDirectories::Kind::pictures},   {"Videos", UserDirectories::Kind::videos},
        {"Public", UserDirectories::Kind::publicShare},  {"Templates", UserDirectories::Kind::templates},
    };
    // Each path is passed on as returned; protectedFolders drops empty ones and those equal to a
    // home.
    for (const auto& folder : wellKnown)
        usersFolders.append({QStringLiteral("the user's %1 folder").arg(QLatin1String(folder.name)),
                             UserDirectories::path(folder.kind)});
    // The screenshot folder is protected only when the preference holds an absolute path;
    // otherwise it is skipped.
    if (const auto location = ScreenCapturePreferences::value(QStringLiteral("location"))) {
        const QString path = location->toString();
        if (QDir::isAbsolutePath(path))
            usersFolders.append({QStringLiteral("the folder the desktop saves screenshots into"), path});
    }
    usersFolders.append({QStringLiteral("Orrilo's preferences"), UserDefaults::preferencesDirectory()});
    // The folder holding the keychain file is protected, because only folders are compared.
    usersFolders.append(
        {QStringLiteral("Orrilo's keychain file"), QFileInfo(Keychain::defaultFileStorePath()).absolutePath()});
    return protectedFolders(OrriloReleaseTestConfiguration::processEnvironment(), QDir::tempPath(),
                            UserAccount::homeFolder(), usersFolders);
}

std::optional<QString> OrriloReleaseTestResetSafety::refusalForFolder(const QString& path,
                                                                      const ProtectedFolders& folders)
{
    // A path of white space alone counts as empty.
    if (path.trimmed().isEmpty())
        return QStringLiteral("the path is empty");
    if (!QDir::isAbsolutePath(path))
        return QStringLiteral("the path is relative");
    // The path is resolved as given, not cleaned, because resolvedPath treats "." and ".." itself
    // in the order the kernel would.
    const std::optional<QString> resolved = resolvedPath(path);
    if (!resolved)
        return QStringLiteral("its symbolic links cannot be resolved");
    // What the path leads to, and, for a link, the link that a reset replaces.
    QStringList candidates{*resolved};
    // For "/tmp/run/link" pointing to "/tmp/x", both "/tmp/run/link" and "/tmp/x" must pass each
    // check.
    if (const QString place = placeToReset(path); !candidates.contains(place))
        candidates.prepend(place);

    // User-folder refusals for every candidate come first, then the temporary folder's own check,
    // then placement, so a protected-folder reason wins over "not below the temporary folder".
    for (const QString& candidate : candidates)
        if (const auto refusal = refusalOfUsersFolders(candidate, folders))
            return refusal;
    if (const auto refusal = refusalOfTemporaryFolder(folders))
        return QStringLiteral("the temporary folder %1 is not a place of its own: %2").arg(folders.temporary, *refusal);
    for (const QString& candidate : candidates)
        if (const auto refusal = refusalOutsideTemporaryFolder(candidate, folders.temporary))
            return refusal;
    return std::nullopt;
}

QString OrriloReleaseTestResetSafety::placeToReset(const QString& path)
{
    QString written = path;
    // Trailing "/" and "/." are stripped so that "link/" and "link/." name the link. For example,
    // "/tmp/l/./" becomes "/tmp/l/." and then "/tmp/l", and the size test keeps "/" itself.
    while (written.size() > 1 && (written.endsWith(QLatin1Char('/')) || written.endsWith(QLatin1String("/."))))
        written.chop(written.endsWith(QLatin1Char('/')) ? 1 : 2);
    const QString name = written.section(QLatin1Char('/'), -1);
    const std::optional<QString> resolved = resolvedPath(path);
    // An empty name (the path "/") or a final ".." names no link to replace, so the resolved
    // target is used, or the path as written when it cannot be resolved.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return resolved.value_or(path);
    // The parent is resolved so that a link reached through other links is tested where it
    // actually lies.
    const std::optional<QString> folder = resolvedPath(parentOf(written));
    if (!folder)
        return path;
    const QString link = joined(*folder, name);
    // Only the last component is tested as a link. Otherwise the resolved target is returned, or
    // the path as written when resolution fails.
    return QFileInfo(link).isSymLink() ? link : resolved.value_or(path);
}

std::optional<QString> OrriloReleaseTestResetSafety::refusalForDefaultsSuite(const QString& suiteName)
{
    if (suiteName == QLatin1String(ORRILO_RELEASE_BUNDLE_IDENTIFIER))
        return QStringLiteral("it is Orrilo's own settings domain");
    if (suiteName == QLatin1String("NSGlobalDomain"))
        return QStringLiteral("it is the global settings domain");
    if (suiteName == QLatin1String(ScreenCapturePreferences::domainName))
        return QStringLiteral("it is the desktop's screen-capture settings domain");
    // The three named domains are refused by exact, case-sensitive match before any check of name
    // validity.
    if (!UserDefaults::isAcceptableDomainName(suiteName))
        return QStringLiteral("it is not a valid settings domain name");
    return std::nullopt;
}

std::optional<QString> OrriloReleaseTestResetSafety::refusalForKeychainService(const QString& serviceName)
{
    // The release build keeps its credentials under the identifier's reverse-DNS prefix.
    const QString identifier = QStringLiteral(ORRILO_RELEASE_BUNDLE_IDENTIFIER);
    const qsizetype lastDot = identifier.lastIndexOf(QLatin1Char('.'));
    // For "app.orrilo.Orrilo" this gives "app.orrilo.credentials"; an identifier without a dot
    // gets ".credentials" appended to the whole of it.
    const QString releaseService =
        (lastDot > 0 ? identifier.left(lastDot) : identifier) + QStringLiteral(".credentials");
    // Only this exact name is refused, so any other service name passes.
    if (serviceName == releaseService)
        return QStringLiteral("it is the release build's keychain service");
    return std::nullopt;
}
