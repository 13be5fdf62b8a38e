/*
 * Resolves the screenshot folder on demand and caches the answer. folder() reuses the cached
 * answer until hasChanged() finds a stamp that differs among the observations the last resolve()
 * recorded; it then clears them and resolves again. resolve() tries, in order, the desktop's own
 * tool, the installed tools, the tools' default folders, the Desktop and home. Each settings file
 * it opens (observeFile) and each folder it considers (acceptFolder) is stamped along the way, so
 * the watch list matches the path the last answer took.
 */
#include "OrriloPlatform/Desktop/ScreenshotSaveLocation.h"

#include "OrriloPlatform/Desktop/ScreenshotToolSettings.h"
#include "OrriloPlatform/Desktop/UserDirectories.h"
#include "OrriloPlatform/Files/FolderCheck.h"
#include "OrriloPlatform/Files/RegularFile.h"
#include "OrriloPlatform/Storage/DconfDatabase.h"
#include "OrriloPlatform/Storage/IniSettingsFile.h"

#include <QDir>
#include <QStandardPaths>

ScreenshotSaveLocation::ScreenshotSaveLocation(Environment environment) : m_environment(std::move(environment))
{
    // An unset probe is replaced by a PATH lookup; installedToolFolder calls it with no emptiness
    // check, and calling an empty std::function throws.
    if (!m_environment.isInstalled)
        m_environment.isInstalled = [](const QString& program) {
            return !QStandardPaths::findExecutable(program).isEmpty();
        };
}

ScreenshotSaveLocation::Environment ScreenshotSaveLocation::systemEnvironment(const QProcessEnvironment& environment)
{
    // The empty braces leave isInstalled unset, for the constructor to fill.
    return {detectDesktopEnvironment(environment), ToolTranslations::system(), {}};
}

QStringList ScreenshotSaveLocation::dedicatedFolders(const QString& pictures,
                                                     const ToolTranslations::Translator& translate)
{
    // Both names are cleaned, so a translated name equal to "Screenshots" collapses into one
    // entry; the English folder is always first.
    QStringList folders{QDir::cleanPath(pictures + QStringLiteral("/Screenshots"))};
    const QString translated =
        QDir::cleanPath(pictures + QLatin1Char('/') + ScreenshotToolSettings::gnomeShellFolderName(translate));
    if (!folders.contains(translated))
        folders.append(translated);
    return folders;
}

QString ScreenshotSaveLocation::folder()
{
    // Taken before resolving, so that m_lastCheck marks the start of this call, the last moment at
    // which everything observed matched.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (!m_folder || hasChanged()) {
        const std::optional<QString> previous = m_folder;
        // Must be computed before m_observations is cleared, because it compares against the old
        // stamps; on the first call there is no previous answer and no change time.
        const QDateTime changedAt = previous ? latestChangeTime() : QDateTime();
        m_observations.clear();
        m_folder = resolve();
        ++m_resolutionCount;
        // A change time is recorded only when the folder actually differs, so a re-read that lands
        // on the same folder keeps the earlier time.
        if (previous && *previous != *m_folder)
            m_folderChangedAt = changedAt.isValid() ? std::optional(changedAt) : std::nullopt;
    }
    m_lastCheck = now;
    return *m_folder;
}

QDateTime ScreenshotSaveLocation::latestChangeTime() const
{
    QDateTime latest;
    for (const Observation& observation : m_observations) {
        const FileChangeStamp now =
            observation.isFolder ? FileChangeStamp::ofFolder(observation.path) : FileChangeStamp::of(observation.path);
        if (now == observation.stamp)
            continue;
        // A folder, or a file that has gone, gives no usable modification time, so the previous
        // call's start stands in as the last moment it was still unchanged.
        QDateTime changedAt = m_lastCheck;
        if (!observation.isFolder && now.exists)
            changedAt = QDateTime::fromMSecsSinceEpoch(
                now.modificationSeconds * 1000 + now.modificationNanoseconds / 1'000'000, Qt::UTC);
        if (!latest.isValid() || changedAt > latest)
            latest = changedAt;
    }
    return latest;
}

QStringList ScreenshotSaveLocation::observedPaths() const
{
    QStringList paths;
    for (const Observation& observation : m_observations)
        paths.append(observation.path);
    // The Pictures folder and shared parents can be observed more than once; removeDuplicates
    // keeps the order of first occurrence.
    paths.removeDuplicates();
    return paths;
}

bool ScreenshotSaveLocation::hasChanged() const
{
    for (const Observation& observation : m_observations) {
        const FileChangeStamp now =
            observation.isFolder ? FileChangeStamp::ofFolder(observation.path) : FileChangeStamp::of(observation.path);
        // Any differing stamp triggers a full resolve; with nothing observed, the answer stays
        // false.
        if (!(now == observation.stamp))
            return true;
    }
    return false;
}

bool ScreenshotSaveLocation::acceptFolder(const QString& path, bool toolMakesFolder)
{
    // The parent too: a folder whose parent appears later may become usable.
    const QString parent = QDir::cleanPath(path + QStringLiteral("/.."));
    // Both are stamped before the check, so a rejected or missing folder is still watched, and its
    // later creation leads to a new answer.
    m_observations.append({path, true, FileChangeStamp::ofFolder(path)});
    m_observations.append({parent, true, FileChangeStamp::ofFolder(parent)});
    // Example: for Pictures/Screenshots the parent is Pictures. A missing folder passes only when
    // toolMakesFolder is true, and an unusable one never passes.
    switch (FolderCheck::of(path)) {
    case FolderCheck::State::existing:
        return true;
    case FolderCheck::State::missing:
        return toolMakesFolder;
    case FolderCheck::State::unusable:
        break;
    }
    return false;
}

void ScreenshotSaveLocation::observeFile(const QString& path)
{
    // Stamped whether or not the file exists, so creating a settings file later also leads to a
    // new resolve.
    m_observations.append({path, false, FileChangeStamp::of(path)});
}

QString ScreenshotSaveLocation::resolve()
{
    const QString home = QDir::homePath();
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The Pictures and Desktop folders follow the user's folder settings.
    observeFile(UserDirectories::settingsPath());
    const RegularFile::ReadResult userDirectories =
        RegularFile::read(UserDirectories::settingsPath(), UserDirectories::maximumSettingsSize);
    // A folder-settings file that cannot be read is passed on as empty text, and
    // UserDirectories::path decides from that and home.
    const QByteArray folderSettings = userDirectories ? *userDirectories.contents : QByteArray();
    QString pictures = UserDirectories::path(UserDirectories::Kind::pictures, folderSettings, home);
    // A Pictures folder that cannot hold one (a file, the root folder, ...) counts as none.
    if (!acceptFolder(pictures, true))
        pictures.clear();

    // The first accepted folder ends the search, so the order of the steps is the order of
    // preference.
    if (const auto folder = desktopToolFolder(home, configHome, pictures))
        return *folder;
    if (const auto folder = installedToolFolder(home, configHome))
        return *folder;

    // Where the desktop's tool saves when its settings name no folder: Spectacle into the Pictures
    // folder, mate-screenshot's save dialog into the Desktop.
    if (m_environment.desktop == DesktopEnvironment::kde && !pictures.isEmpty() && acceptFolder(pictures, true))
        return pictures;
    // Outside MATE only existing folders are taken at this step, Pictures/Screenshots before
    // Pictures itself.
    if (!pictures.isEmpty() && m_environment.desktop != DesktopEnvironment::mate) {
        const QString screenshots = QDir::cleanPath(pictures + QStringLiteral("/Screenshots"));
        if (acceptFolder(screenshots, false))
            return screenshots;
        if (acceptFolder(pictures, false))
            return pictures;
    }
    const QString desktop = UserDirectories::path(UserDirectories::Kind::desktop, folderSettings, home);
    // The Desktop from the user's folder settings is tried first, then ~/Desktop, and either may
    // be missing; home is the last answer and is not checked.
    for (const QString& folder : {desktop, QDir::cleanPath(home + QStringLiteral("/Desktop"))}) {
        if (acceptFolder(folder, true))
            return folder;
    }
    return home;
}

std::optional<QString> ScreenshotSaveLocation::desktopToolFolder(const QString& home, const QString& configHome,
                                                                 const QString& pictures)
{
    switch (m_environment.desktop) {
    case DesktopEnvironment::gnome: {
        // GNOME Shell has no setting for it; it makes the folder at its first screenshot.
        if (pictures.isEmpty())
            return std::nullopt;
        const QString folder = QDir::cleanPath(pictures + QLatin1Char('/')
                                               + ScreenshotToolSettings::gnomeShellFolderName(m_environment.translate));
        return acceptFolder(folder, true) ? std::optional(folder) : std::nullopt;
    }
    case DesktopEnvironment::kde:
        return spectacleFolder(home, configHome);
    case DesktopEnvironment::xfce:
        return xfceScreenshooterFolder(home, configHome);
    case DesktopEnvironment::mate: {
        const QString path = DconfDatabase::userDatabasePath();
        observeFile(path);
        const auto database = DconfDatabase::read(path);
        // MATE's folder must already exist.
        const auto folder = database ? ScreenshotToolSettings::mateScreenshotFolder(*database, home) : std::nullopt;
        if (folder && acceptFolder(*folder, false))
            return folder;
        return std::nullopt;
    }
    case DesktopEnvironment::other:
        break;
    }
    return std::nullopt;
}

std::optional<QString> ScreenshotSaveLocation::spectacleFolder(const QString& home, const QString& configHome)
{
    const QString path = ScreenshotToolSettings::spectacleSettingsPath(configHome);
    observeFile(path);
    const auto settings = IniSettingsFile::read(path, IniSettingsFile::Dialect::kconfig);
    const auto folder = settings ? ScreenshotToolSettings::spectacleFolder(*settings, home) : std::nullopt;
    // Spectacle makes its folder at its first screenshot.
    if (folder && acceptFolder(*folder, true))
        return folder;
    return std::nullopt;
}

std::optional<QString> ScreenshotSaveLocation::xfceScreenshooterFolder(const QString& home, const QString& configHome)
{
    const QString path = ScreenshotToolSettings::xfceScreenshooterSettingsPath(configHome);
    observeFile(path);
    const auto settings = IniSettingsFile::read(path, IniSettingsFile::Dialect::plain);
    const auto folder = settings ? ScreenshotToolSettings::xfceScreenshooterFolder(*settings, home) : std::nullopt;
    if (folder && acceptFolder(*folder, false))
        return folder;
    return std::nullopt;
}

// Tries Flameshot first, then Spectacle and xfce4-screenshooter unless the desktop step has
// already read them, then gnome-screenshot. Each folder must already exist, except Spectacle's,
// which spectacleFolder allows to be missing.
std::optional<QString> ScreenshotSaveLocation::installedToolFolder(const QString& home, const QString& configHome)
{
    if (m_environment.isInstalled(QStringLiteral("flameshot"))) {
        const QString path = ScreenshotToolSettings::flameshotSettingsPath(configHome);
        observeFile(path);
        const auto settings = IniSettingsFile::read(path, IniSettingsFile::Dialect::qsettings);
        const auto folder = settings ? ScreenshotToolSettings::flameshotFolder(*settings, home) : std::nullopt;
        if (folder && acceptFolder(*folder, false))
            return folder;
    }
    if (m_environment.desktop != DesktopEnvironment::kde && m_environment.isInstalled(QStringLiteral("spectacle"))) {
        if (auto folder = spectacleFolder(home, configHome))
            return folder;
    }
    if (m_environment.desktop != DesktopEnvironment::xfce
        && m_environment.isInstalled(QStringLiteral("xfce4-screenshooter"))) {
        if (auto folder = xfceScreenshooterFolder(home, configHome))
            return folder;
    }
    if (m_environment.isInstalled(QStringLiteral("gnome-screenshot"))) {
        const QString path = DconfDatabase::userDatabasePath();
        // This is the same dconf database the MATE step reads; observing it again only adds a
        // duplicate path.
        observeFile(path);
        const auto database = DconfDatabase::read(path);
        const auto folder = database ? ScreenshotToolSettings::gnomeScreenshotFolder(*database, home) : std::nullopt;
        if (folder && acceptFolder(*folder, false))
            return folder;
    }
    return std::nullopt;
}
