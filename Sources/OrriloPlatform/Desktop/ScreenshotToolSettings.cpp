/*
 * Reads each screenshot tool's save folder from that tool's own settings store and turns the raw
 * value into a clean absolute path through folderFromSetting, which every folder reader shares. A
 * reader answers none when its key is missing or when its value is no local absolute path.
 * gnomeShellFolderName and the settings-path helpers only build a name or a path from their
 * argument and read no settings.
 */
#include "OrriloPlatform/Desktop/ScreenshotToolSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace ScreenshotToolSettings {

std::optional<QString> folderFromSetting(const QString& value, const QString& home)
{
    // Spaces and newlines around the stored value are not part of the folder.
    QString path = value.trimmed();
    if (path.startsWith(QLatin1String("file:"))) {
        const QUrl url(path);
        // A value that does not parse as a URL, or whose scheme makes it no local file, gives none
        // rather than a guessed path.
        if (!url.isValid() || !url.isLocalFile())
            return std::nullopt;
        path = url.toLocalFile();
    } else if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/"))) {
        // mid(1) drops only the tilde and keeps the slash: "~/Pictures" with home "/home/u" gives
        // "/home/u/Pictures", and "~" alone gives the home itself.
        path = home + path.mid(1);
    } else if (path == QLatin1String("$HOME") || path.startsWith(QLatin1String("$HOME/"))) {
        // mid(5) drops the five characters of "$HOME": "$HOME/Bilder" gives "/home/u/Bilder".
        path = home + path.mid(5);
    }
    // Relative paths and forms no branch expands, such as "~user/x", stay relative and give none,
    // as an empty value does.
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    // cleanPath folds "." and ".." and drops a trailing slash, so "/home/u/Pictures/" and
    // "/home/u/./Pictures" give the same folder.
    return QDir::cleanPath(path);
}

std::optional<QString> gnomeScreenshotFolder(const DconfDatabase& database, const QString& home)
{
    const auto value = database.string(QStringLiteral("/org/gnome/gnome-screenshot/auto-save-directory"));
    // An unset key gives none, just as a value that is no folder does.
    return value ? folderFromSetting(*value, home) : std::nullopt;
}

std::optional<QString> mateScreenshotFolder(const DconfDatabase& database, const QString& home)
{
    const auto value = database.string(QStringLiteral("/org/mate/screenshot/last-save-directory"));
    return value ? folderFromSetting(*value, home) : std::nullopt;
}

std::optional<QString> spectacleFolder(const IniSettingsFile& spectaclerc, const QString& home)
{
    // Spectacle 24 and later, then the earlier versions' key.
    for (const auto& [group, key] : {std::pair{QStringLiteral("ImageSave"), QStringLiteral("imageSaveLocation")},
                                     std::pair{QStringLiteral("Save"), QStringLiteral("defaultSaveLocation")}}) {
        // A key that is present but holds no usable folder falls through to the older key instead
        // of ending the search.
        if (const auto value = spectaclerc.value(group, key)) {
            if (const auto folder = folderFromSetting(*value, home))
                return folder;
        }
    }
    return std::nullopt;
}

std::optional<QString> xfceScreenshooterFolder(const IniSettingsFile& settings, const QString& home)
{
    const auto value = settings.value(QString(), QStringLiteral("screenshot_dir"));
    if (!value)
        return std::nullopt;
    const auto folder = folderFromSetting(*value, home);
    if (!folder)
        return std::nullopt;
    const QFileInfo info(*folder);
    static const QStringList imageSuffixes{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                           QStringLiteral("bmp"), QStringLiteral("webp")};
    // An existing file, or a path that does not exist yet but ends in an image suffix, is the last
    // saved file, so its folder counts: "/home/u/Pictures/shot.PNG" gives "/home/u/Pictures",
    // since the suffix is lowercased first.
    if (info.isFile() || (!info.isDir() && imageSuffixes.contains(info.suffix().toLower())))
        return info.absolutePath();
    // An existing folder, or a path without an image suffix, stands as the folder itself.
    return folder;
}

std::optional<QString> flameshotFolder(const IniSettingsFile& flameshotIni, const QString& home)
{
    const auto value = flameshotIni.value(QStringLiteral("General"), QStringLiteral("savePath"));
    return value ? folderFromSetting(*value, home) : std::nullopt;
}

QString gnomeShellFolderName(const ToolTranslations::Translator& translate)
{
    // Without a translator the English name is used.
    const QString name = translate ? translate("gnome-shell", "Screenshots") : QString();
    // A translation that is no plain folder name is not used.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("Screenshots");
    return name;
}

QString spectacleSettingsPath(const QString& configHome) { return configHome + QStringLiteral("/spectaclerc"); }

QString xfceScreenshooterSettingsPath(const QString& configHome)
{
    return configHome + QStringLiteral("/xfce4/xfce4-screenshooter");
}

QString flameshotSettingsPath(const QString& configHome)
{
    return configHome + QStringLiteral("/flameshot/flameshot.ini");
}

} // namespace ScreenshotToolSettings
