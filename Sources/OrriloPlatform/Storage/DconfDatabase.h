#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The values of a dconf database file (GSettings' store on GNOME, ~/.config/dconf/user), read
// straight from the file: no settings daemon is started and nothing is written. The file is a
// GVariant database (a hash table of keys whose values are serialized GVariants); only
// little-endian files, as dconf writes them on this machine, are read. String and string-list
// values are decoded; others read as none. Keys are full paths ("/org/gnome/shell/keybindings/screenshot").
class DconfDatabase
{
public:
    // dconf databases stay small; a larger file is not read.
    static constexpr qint64 maximumSize = 16 * 1024 * 1024;

    // None when the bytes are not a well-formed database.
    static std::optional<DconfDatabase> parse(const QByteArray& contents);
    // None when the file is missing, not a regular file, too large, unreadable or malformed.
    static std::optional<DconfDatabase> read(const QString& path);
    // The user's database: $XDG_CONFIG_HOME/dconf/user.
    static QString userDatabasePath();

    std::optional<QString> string(const QString& key) const;
    std::optional<QStringList> stringList(const QString& key) const;
    bool contains(const QString& key) const { return m_values.contains(key); }

private:
    // Each key's serialized value, its type string and data.
    struct Value
    {
        QByteArray type;
        QByteArray data;
    };
    QHash<QString, Value> m_values;
};
