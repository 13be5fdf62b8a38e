/*
 * Finds the user's standard folders from user-dirs.dirs the way the shell that sources it would.
 * Each kind's XDG_<name>_DIR line is unquoted and expanded against the home folder. When no line
 * gives a usable value, the home folder plus the entry's English folder name is the answer.
 * path(kind) reads the file itself, while the three-argument path takes the contents and home as
 * given and reads nothing.
 */
#include "OrriloPlatform/Desktop/UserDirectories.h"

#include "OrriloPlatform/Files/RegularFile.h"

#include <QDir>
#include <QList>
#include <QStandardPaths>

#include <optional>

namespace UserDirectories {
namespace {

struct Entry
{
    Kind kind;
    const char* name;   // XDG_<name>_DIR
    const char* folder; // below the home folder when the file names none
};

constexpr Entry entries[] = {
    {Kind::desktop, "DESKTOP", "Desktop"},        {Kind::documents, "DOCUMENTS", "Documents"},
    {Kind::downloads, "DOWNLOAD", "Downloads"},   {Kind::music, "MUSIC", "Music"},
    {Kind::pictures, "PICTURES", "Pictures"},     {Kind::videos, "VIDEOS", "Videos"},
    {Kind::publicShare, "PUBLICSHARE", "Public"}, {Kind::templates, "TEMPLATES", "Templates"},
};

const Entry& entryFor(Kind kind)
{
    for (const Entry& entry : entries) {
        if (entry.kind == kind)
            return entry;
    }
    // A kind missing from the table falls back to the desktop entry instead of failing.
    return entries[0];
}

// A value as the shell that sources the file reads it: double quotes taken off, a backslash
// escaping the next character.
QByteArray unquote(const QByteArray& raw)
{
    QByteArray value;
    bool quoted = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '"') {
            // Quotes only toggle and are dropped: "\"$HOME/My Music\"" gives $HOME/My Music.
            quoted = !quoted;
        } else if (c == '\\' && i + 1 < raw.size()) {
            value.append(raw[++i]);
        } else {
            value.append(c);
        }
    }
    return value;
}

// "$HOME/Path", "$HOME" or "/Path"; none for anything else.
std::optional<QString> folderFromValue(const QByteArray& raw, const QString& home)
{
    const QString value = QString::fromUtf8(unquote(raw.trimmed()));
    if (value == QLatin1String("$HOME") || value.startsWith(QLatin1String("$HOME/")))
        return QDir::cleanPath(home + value.mid(5));
    if (value.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(value);
    // A relative path or any other variable gives none, and the line is skipped.
    return std::nullopt;
}

} // namespace

QString path(Kind kind, const QByteArray& settings, const QString& home)
{
    const Entry& entry = entryFor(kind);
    const QByteArray prefix = QByteArray("XDG_") + entry.name + "_DIR=";
    std::optional<QString> folder;
    // A later line wins, as in the shell.
    for (const QByteArray& rawLine : settings.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (!line.startsWith(prefix))
            continue;
        // A later line whose value is not usable leaves an earlier usable one standing.
        if (const auto named = folderFromValue(line.mid(prefix.size()), home))
            folder = named;
    }
    // No usable line: home "/home/u" and Kind::downloads give "/home/u/Downloads".
    return folder ? *folder : QDir::cleanPath(home + QLatin1Char('/') + QLatin1String(entry.folder));
}

QString path(Kind kind)
{
    const RegularFile::ReadResult settings = RegularFile::read(settingsPath(), maximumSettingsSize);
    // A file that cannot be read counts as empty, so every kind gets its default folder.
    return path(kind, settings ? *settings.contents : QByteArray(), QDir::homePath());
}

QString settingsPath()
{
    // The writable generic configuration folder, ~/.config unless XDG_CONFIG_HOME names another.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/user-dirs.dirs");
}

} // namespace UserDirectories
