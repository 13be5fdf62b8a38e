/*
 * Keeps an XDG autostart entry that runs the bundle's executable at login. desktopEntryPath()
 * names the file after the bundle identifier, or the executable name when that is empty, inside
 * the autostart folder. status() and registerItem() first check that the executable can be run.
 * status() then reads the entry and looks at two keys. registerItem() writes the whole entry
 * atomically, and unregisterItem() deletes it.
 */
#include "OrriloPlatform/Desktop/LoginItem.h"

#include "OrriloPlatform/Files/AtomicFile.h"
#include "OrriloPlatform/Files/RegularFile.h"
#include "OrriloPlatform/Files/UserFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr qint64 maximumDesktopEntrySize = 64 * 1024;

QString autostartFolder()
{
    // An empty or relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require.
    // For example, "cfg" gives "$HOME/.config/autostart".
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart");
}

QString entryValue(const QByteArray& contents, const QByteArray& key)
{
    // The first matching line wins, whatever group it is in. The key must touch '=': "Hidden =
    // true" trims to a line that does not start with "Hidden=", so it is not found. A missing key
    // yields an empty string, which matches neither "true" nor "false".
    for (const QByteArray& rawLine : contents.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith(key + '='))
            return QString::fromUtf8(line.mid(key.size() + 1)).trimmed();
    }
    return {};
}

} // namespace

LoginItem::LoginItem(MainBundle bundle) : m_bundle(std::move(bundle)) {}

QString LoginItem::desktopEntryPath() const
{
    QString name = m_bundle.bundleIdentifier();
    if (name.isEmpty())
        name = m_bundle.executableName();
    return autostartFolder() + QLatin1Char('/') + name + QStringLiteral(".desktop");
}

LoginItem::Status LoginItem::status() const
{
    // This is checked before the entry, so an entry whose executable is gone reports notFound, not
    // enabled.
    if (!QFileInfo(m_bundle.executablePath()).isExecutable())
        return Status::notFound;
    const RegularFile::ReadResult file = RegularFile::read(desktopEntryPath(), maximumDesktopEntrySize);
    // A missing or unreadable entry counts as not registered.
    if (!file)
        return Status::notRegistered;
    const QByteArray& contents = *file.contents;
    // Values compare case-insensitively ("TRUE" hides the entry), but keys must match case
    // exactly.
    if (entryValue(contents, "Hidden").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || entryValue(contents, "X-GNOME-Autostart-enabled").compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return Status::notRegistered;
    return Status::enabled;
}

QString LoginItem::quotedExecArgument(const QString& argument)
{
    // Desktop Entry "Exec" quoting: reserved characters force double quotes, inside which
    // '"', '`', '$' and '\' are escaped; a literal '%' is always written as "%%".
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString escaped = argument;
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // An empty argument is quoted, giving "", so it still stands as one argument.
    bool needsQuotes = escaped.isEmpty();
    for (QChar c : escaped)
        needsQuotes = needsQuotes || reserved.contains(c);
    // "50%" has no reserved character and comes back as 50%% without quotes.
    if (!needsQuotes)
        return escaped;
    QString quoted;
    for (QChar c : escaped) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // The desktop-entry string escapes come on top of the quoting rule.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // Trace of "a$b": '$' is reserved, so quoting gives a\$b, doubling the backslash gives a\\$b,
    // and the result is "a\\$b".
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool LoginItem::registerItem(QString* errorDescription)
{
    if (!QFileInfo(m_bundle.executablePath()).isExecutable()) {
        if (errorDescription)
            *errorDescription =
                QStringLiteral("The application's executable %1 cannot be run.").arg(m_bundle.executablePath());
        return false;
    }
    const QString path = desktopEntryPath();
    if (!UserFolder::make(QFileInfo(path).absolutePath())) {
        if (errorDescription)
            *errorDescription = QStringLiteral("Cannot create the folder %1.").arg(QFileInfo(path).absolutePath());
        return false;
    }
    QString name = m_bundle.object(QStringLiteral("CFBundleDisplayName")).value_or(QVariant()).toString();
    // A blank display name falls back to the executable name.
    if (name.trimmed().isEmpty())
        name = m_bundle.executableName();
    // A newline would end the Name line and start a new key in the entry.
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray contents = QStringLiteral("[Desktop Entry]\n"
                                               "Type=Application\n"
                                               "Name=%1\n"
                                               "Exec=%2\n"
                                               "X-GNOME-Autostart-enabled=true\n"
                                               "Hidden=false\n"
                                               "NoDisplay=false\n")
                                    .arg(name, quotedExecArgument(m_bundle.executablePath()))
                                    .toUtf8();
    // Read by the session at login and written by its owner only: a file others could change would
    // let them choose what runs at the user's login.
    AtomicFile::Options options;
    options.mode = 0644;
    return AtomicFile::write(path, contents, options, errorDescription);
}

bool LoginItem::unregisterItem(QString* errorDescription)
{
    QFile file(desktopEntryPath());
    // A missing entry counts as removed, so unregistering twice succeeds.
    if (!file.exists())
        return true;
    if (!file.remove()) {
        if (errorDescription)
            *errorDescription = file.errorString();
        return false;
    }
    return true;
}
