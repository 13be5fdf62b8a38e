#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The values of a dconf database file (GSettings' store on GNOME, ~/.config/dconf/user), read
// straight from the file: no settings daemon is started and nothing is written. The file is a
// GVariant database (a hash table of keys whose values are serialized GVariants); only
// little-endian files, as dconf writes them on this machine, are read. String and string-list
// values are decoded; others read as none. Keys are full paths ("/org/gnome/shell/keybindings/screenshot").
//
// The file stores each key as its last part below a parent item, and parts may overlap in the
// file; a full key is never built. Parsing records each item's depth and full key length once;
// a lookup compares the asked key with the items of its length, part by part. So reading a file,
// however its keys are chained, takes time and memory in proportion to its size.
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
    bool contains(const QString& key) const { return value(key).has_value(); }

private:
    struct Item
    {
        quint32 parent = 0;
        quint32 keyStart = 0;
        quint16 keySize = 0;
        char type = 0;
        quint32 valueStart = 0;
        quint32 valueEnd = 0;
        // The length of the full key: the parents' parts and this item's.
        qint64 keyLength = 0;
    };
    // A serialized value: its type string and data.
    struct Value
    {
        QByteArray type;
        QByteArray data;
    };

    std::optional<Value> value(const QString& key) const;
    bool hasKey(const Item& item, const QByteArray& key) const;

    QByteArray m_contents;
    QList<Item> m_items;
};
