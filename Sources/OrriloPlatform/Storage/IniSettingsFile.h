#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

// The entries of a desktop tool's settings file in the "[group]" and "key=value" form: KDE's
// configuration files (nested "[a][b]" groups, "key[$e]" entries whose $HOME is expanded, \s and
// \xHH escapes), Qt's INI files (quoted values with C escapes) and Xfce's plain resource files
// (entries before any group). Localised entries ("Name[de]") are left out; a later entry wins.
class IniSettingsFile
{
public:
    enum class Dialect { plain, kconfig, qsettings };

    // Settings files are small; a larger one is not read.
    static constexpr qint64 maximumSize = 1024 * 1024;

    static IniSettingsFile parse(const QByteArray& contents, Dialect dialect);
    // None when the file is missing, not a regular file, too large or unreadable.
    static std::optional<IniSettingsFile> read(const QString& path, Dialect dialect);

    // `group` is empty for entries before the first group; nested KDE groups are joined with "/".
    std::optional<QString> value(const QString& group, const QString& key) const;
    bool hasGroup(const QString& group) const { return m_groups.contains(group); }

private:
    QHash<QString, QHash<QString, QString>> m_groups;
};
