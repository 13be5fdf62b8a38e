#pragma once

#include "OrriloPlatform/Desktop/ToolTranslations.h"
#include "OrriloPlatform/Storage/DconfDatabase.h"
#include "OrriloPlatform/Storage/IniSettingsFile.h"

#include <QString>
#include <optional>

// Where each of the desktop's screenshot tools saves, as its own settings say: gnome-screenshot's
// "auto-save-directory" and mate-screenshot's "last-save-directory" (GSettings, read from the dconf
// database), Spectacle's save location in
// spectaclerc, xfce4-screenshooter's "screenshot_dir", Flameshot's "savePath"; and the folder GNOME
// Shell saves into under the Pictures folder, named in the user's language as GNOME Shell names it.
// Each answer is none when the tool leaves the place to its default.
namespace ScreenshotToolSettings {

// A folder as tools write it: a path, a "file:" URL, "~/..." or "$HOME/..."; none when empty or
// not on this machine. The result is a clean absolute path.
std::optional<QString> folderFromSetting(const QString& value, const QString& home);

std::optional<QString> gnomeScreenshotFolder(const DconfDatabase& database, const QString& home);
// The folder the user last saved into from mate-screenshot's save dialog, which proposes it next.
std::optional<QString> mateScreenshotFolder(const DconfDatabase& database, const QString& home);
std::optional<QString> spectacleFolder(const IniSettingsFile& spectaclerc, const QString& home);
// The tool also keeps the last file name it saved to here: then its folder counts.
std::optional<QString> xfceScreenshooterFolder(const IniSettingsFile& settings, const QString& home);
std::optional<QString> flameshotFolder(const IniSettingsFile& flameshotIni, const QString& home);

// "Screenshots" in the user's language, as GNOME Shell names its folder.
QString gnomeShellFolderName(const ToolTranslations::Translator& translate);

// The settings files, under the user's configuration folder.
QString spectacleSettingsPath(const QString& configHome);
QString xfceScreenshooterSettingsPath(const QString& configHome);
QString flameshotSettingsPath(const QString& configHome);

} // namespace ScreenshotToolSettings
