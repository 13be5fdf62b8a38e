/*
 * Parses "[group]" and "key=value" settings text into a table of groups, each holding its entries,
 * and decodes each value according to the chosen dialect. parse walks the text line by line and
 * remembers the current group from the last header line. It splits each entry at its first '=',
 * drops KDE's localised keys and strips their flags, then unescapes the value for the dialect and,
 * for "[$e]" entries, expands variables. read loads the file with a size limit and passes its
 * bytes to parse. value looks up the group first and then the key.
 */
#include "OrriloPlatform/Storage/IniSettingsFile.h"

#include "OrriloPlatform/Files/RegularFile.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Gives the digit's value from 0 to 15, or -1 for any byte that is not a hex digit, so callers
// test for >= 0 before using the result.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// KDE writes bytes outside printable ASCII as \xHH and spaces at the ends as \s.
QString unescapeKConfig(const QByteArray& raw)
{
    // Collects raw bytes and converts to UTF-8 only at the end, so a character written as several
    // escapes, such as "\xc3\xa9", comes back as the single character "é".
    QByteArray bytes;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // A backslash that is the last byte of the value is kept as it is.
        if (c != '\\' || i + 1 >= raw.size()) {
            bytes.append(c);
            continue;
        }
        const char next = raw[++i];
        switch (next) {
        case 's':
            bytes.append(' ');
            break;
        case 't':
            bytes.append('\t');
            break;
        case 'n':
            bytes.append('\n');
            break;
        case 'r':
            bytes.append('\r');
            break;
        case 'x':
            // Two hex digits must follow the x; otherwise the backslash and the x are kept as
            // written and scanning goes on after the x.
            if (i + 2 < raw.size() && hexValue(raw[i + 1]) >= 0 && hexValue(raw[i + 2]) >= 0) {
                bytes.append(char(hexValue(raw[i + 1]) * 16 + hexValue(raw[i + 2])));
                i += 2;
            } else {
                bytes.append("\\x");
            }
            break;
        default:
            // Any other escaped character stands for itself, so a doubled backslash gives one
            // backslash.
            bytes.append(next);
            break;
        }
    }
    return QString::fromUtf8(bytes);
}

// Qt's INI values: optionally quoted, C escapes, \x with up to four hex digits for a character.
QString unescapeQSettings(const QByteArray& raw)
{
    QString text;
    // Holds runs of plain bytes so that a multi-byte UTF-8 sequence is decoded as a whole; text
    // holds what is already finished.
    QByteArray pending;
    const auto flush = [&] {
        text += QString::fromUtf8(pending);
        pending.clear();
    };
    bool inQuotes = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // Each double quote is dropped from the value wherever it appears.
        if (c == '"') {
            inQuotes = !inQuotes;
            continue;
        }
        if (c != '\\' || i + 1 >= raw.size()) {
            pending.append(c);
            continue;
        }
        const char next = raw[++i];
        switch (next) {
        case 'a':
            pending.append('\a');
            break;
        case 'b':
            pending.append('\b');
            break;
        case 'f':
            pending.append('\f');
            break;
        case 'n':
            pending.append('\n');
            break;
        case 'r':
            pending.append('\r');
            break;
        case 't':
            pending.append('\t');
            break;
        case 'v':
            pending.append('\v');
            break;
        case 'x': {
            char32_t code = 0;
            int digits = 0;
            // Reads at most four hex digits: "\x00e9" gives U+00E9, and "\x41z" stops at the z
            // with the code 0x41.
            while (digits < 4 && i + 1 < raw.size() && hexValue(raw[i + 1]) >= 0) {
                code = code * 16 + char32_t(hexValue(raw[++i]));
                ++digits;
            }
            // Flushes the pending bytes first so they stay ahead of this character in the output.
            flush();
            text += QString::fromUcs4(&code, 1);
            break;
        }
        default:
            pending.append(next);
            break;
        }
    }
    flush();
    return text;
}

// $NAME and ${NAME} from the process environment, as KDE expands entries marked [$e].
QString expandVariables(const QString& value)
{
    // Static, so the pattern is compiled once; group 1 captures a braced name and group 2 a bare
    // name.
    static const QRegularExpression variable(
        QStringLiteral("\\$(?:\\{([A-Za-z_][A-Za-z0-9_]*)\\}|([A-Za-z_][A-Za-z0-9_]*))"));
    QString result;
    qsizetype last = 0;
    auto match = variable.globalMatch(value);
    while (match.hasNext()) {
        const QRegularExpressionMatch found = match.next();
        // Copies the literal text between the previous match and this one.
        result += value.mid(last, found.capturedStart() - last);
        const QString name = found.captured(1).isEmpty() ? found.captured(2) : found.captured(1);
        // An unset variable expands to nothing; with HOME=/home/a, "$HOME/x" becomes "/home/a/x".
        result += qEnvironmentVariable(name.toLocal8Bit().constData());
        last = found.capturedEnd();
    }
    result += value.mid(last);
    return result;
}

QString groupName(const QByteArray& header)
{
    // "[services][org.kde.spectacle.desktop]" is the group "services/org.kde.spectacle.desktop".
    QStringList parts;
    qsizetype position = 0;
    // Reads adjacent bracketed parts and stops at the first byte that does not open a part, or at
    // a '[' with no ']'; the parts gathered so far are kept.
    while (position < header.size() && header[position] == '[') {
        const qsizetype end = header.indexOf(']', position);
        if (end < 0)
            break;
        parts.append(QString::fromUtf8(header.mid(position + 1, end - position - 1)));
        position = end + 1;
    }
    return parts.join(QLatin1Char('/'));
}

} // namespace

IniSettingsFile IniSettingsFile::parse(const QByteArray& contents, Dialect dialect)
{
    IniSettingsFile file;
    QString group;
    // Splits on '\n' only; the trim below removes a trailing '\r' from CRLF lines.
    for (const QByteArray& rawLine : contents.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            group = groupName(line);
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // Skips lines with no '=' and lines whose key is empty (a leading '=').
        if (equals <= 0)
            continue;
        QByteArray key = line.left(equals).trimmed();
        bool expand = false;
        // "Path[$e]=$HOME/x" becomes the key "Path" with its value expanded, while "Name[de]=…" is
        // skipped.
        if (dialect == Dialect::kconfig && key.endsWith(']')) {
            const qsizetype open = key.indexOf('[');
            const QByteArray flags = key.mid(open);
            // "[de]" marks a translation; "[$e]", "[$i]", ... are flags.
            if (!flags.startsWith("[$"))
                continue;
            expand = flags.contains("$e");
            key = key.left(open).trimmed();
        }
        const QByteArray rawValue = line.mid(equals + 1).trimmed();
        QString value;
        switch (dialect) {
        case Dialect::plain:
            value = QString::fromUtf8(rawValue);
            break;
        case Dialect::kconfig:
            value = unescapeKConfig(rawValue);
            if (expand)
                value = expandVariables(value);
            break;
        case Dialect::qsettings:
            value = unescapeQSettings(rawValue);
            break;
        }
        // operator[] creates a group only when an entry is stored, so a header with no entries
        // does not count for hasGroup; insert replaces an earlier value of the same key.
        file.m_groups[group].insert(QString::fromUtf8(key), value);
    }
    return file;
}

std::optional<IniSettingsFile> IniSettingsFile::read(const QString& path, Dialect dialect)
{
    // parse itself never fails, so the only way to get none here is a failed read.
    const RegularFile::ReadResult result = RegularFile::read(path, maximumSize);
    if (!result)
        return std::nullopt;
    return parse(*result.contents, dialect);
}

std::optional<QString> IniSettingsFile::value(const QString& group, const QString& key) const
{
    // Returns none when either the group or the key is absent.
    const auto groupEntries = m_groups.constFind(group);
    if (groupEntries == m_groups.cend())
        return std::nullopt;
    const auto entry = groupEntries->constFind(key);
    if (entry == groupEntries->cend())
        return std::nullopt;
    return *entry;
}
