/*
 * Reads the screenshot keys each desktop has configured and turns them into Qt key combinations.
 * current() starts from defaults() and replaces the full-screen key and the area key separately,
 * each only when the desktop's settings yield one parseable key. GNOME's dconf strings and Xfce's
 * channel entries go through fromGtkAccelerator, and KDE's kglobalshortcutsrc entries go through
 * fromKdeShortcut; both end in singleKey, which lets Qt parse one key. xfceCommands first flattens
 * Xfce's XML into lists of custom and default commands.
 */
#include "OrriloPlatform/Desktop/ScreenshotKeyBindings.h"

#include "OrriloPlatform/Files/RegularFile.h"
#include "OrriloPlatform/Storage/DconfDatabase.h"
#include "OrriloPlatform/Storage/IniSettingsFile.h"

#include <QHash>
#include <QKeySequence>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

// The most RegularFile::read is asked to read of the Xfce channel file (1 MiB).
constexpr qint64 maximumChannelSize = 1024 * 1024;

std::optional<QKeyCombination> singleKey(const QString& text)
{
    // Accepts exactly one chord with a real key, and modifiers in the text stay in the result:
    // "Meta+Shift+Print" gives Meta|Shift + Print, while "Ctrl+A, B" (two chords) or empty text
    // gives none.
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown || sequence[0].key() == 0)
        return std::nullopt;
    return sequence[0];
}

// GDK's names where Qt's differ.
QString qtKeyName(const QString& gdkName)
{
    // Only the names listed here are rewritten; any other name, such as "Print", passes through
    // unchanged for Qt to parse.
    static const QHash<QString, QString> names{
        {QStringLiteral("Sys_Req"), QStringLiteral("SysReq")},
        {QStringLiteral("Page_Up"), QStringLiteral("PgUp")},
        {QStringLiteral("Page_Down"), QStringLiteral("PgDown")},
        {QStringLiteral("space"), QStringLiteral("Space")},
        {QStringLiteral("KP_Enter"), QStringLiteral("Enter")},
        {QStringLiteral("BackSpace"), QStringLiteral("Backspace")},
    };
    return names.value(gdkName, gdkName);
}

// The channel's command entries as (accelerator, command) pairs in file order, kept apart by the
// subtree they came from.
struct XfceCommands
{
    QList<QPair<QString, QString>> custom;
    QList<QPair<QString, QString>> defaults;
};

XfceCommands xfceCommands(const QByteArray& channel)
{
    XfceCommands commands;
    QXmlStreamReader reader(channel);
    // A stack of the names of the property elements now open. A command entry is a string property
    // exactly two levels below "commands", such as commands/custom/<Shift>Print with the value
    // "xfce4-screenshooter -r".
    QStringList path;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("property")) {
            const QString name = reader.attributes().value(QLatin1String("name")).toString();
            if (path.size() == 2 && path[0] == QLatin1String("commands")
                && reader.attributes().value(QLatin1String("type")) == QLatin1String("string")) {
                const QPair<QString, QString> entry{name, reader.attributes().value(QLatin1String("value")).toString()};
                if (path[1] == QLatin1String("custom"))
                    commands.custom.append(entry);
                else if (path[1] == QLatin1String("default"))
                    commands.defaults.append(entry);
            }
            // Every property, leaf or not, is pushed. Its end element, which the reader also
            // reports for self-closing elements, pops it and keeps the stack in step; on malformed
            // XML the reader stops and the entries read so far are returned.
            path.append(name);
        } else if (reader.isEndElement() && reader.name() == QLatin1String("property") && !path.isEmpty()) {
            path.removeLast();
        }
    }
    return commands;
}

} // namespace

ScreenshotKeyBindings ScreenshotKeyBindings::defaults(DesktopEnvironment desktop)
{
    switch (desktop) {
    case DesktopEnvironment::gnome:
        // Pairs are {fullScreen, area} in member order, so on GNOME Shift+Print is the full-screen
        // key and Print is the area key.
        return {QKeyCombination(Qt::ShiftModifier, Qt::Key_Print), QKeyCombination(Qt::Key_Print)};
    case DesktopEnvironment::kde:
        return {QKeyCombination(Qt::ShiftModifier, Qt::Key_Print),
                QKeyCombination(Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_Print)};
    case DesktopEnvironment::xfce:
    case DesktopEnvironment::mate:
    case DesktopEnvironment::other:
        break;
    }
    // Xfce, MATE and other desktops fall through to Print for the full screen and Shift+Print for
    // an area.
    return {QKeyCombination(Qt::Key_Print), QKeyCombination(Qt::ShiftModifier, Qt::Key_Print)};
}

std::optional<QKeyCombination> ScreenshotKeyBindings::fromGtkAccelerator(const QString& accelerator)
{
    static const QRegularExpression modifier(QStringLiteral("^<([A-Za-z0-9_]+)>"));
    QString rest = accelerator.trimmed();
    Qt::KeyboardModifiers modifiers;
    // Strips leading <Name> prefixes one at a time, case-insensitively. For "<Shift><Super>Print"
    // this gives Shift, then Meta, leaving "Print" and the result Shift|Meta + Print. An unknown
    // prefix name rejects the whole accelerator.
    while (true) {
        const QRegularExpressionMatch match = modifier.match(rest);
        if (!match.hasMatch())
            break;
        const QString name = match.captured(1).toLower();
        if (name == QLatin1String("shift"))
            modifiers |= Qt::ShiftModifier;
        else if (name == QLatin1String("control") || name == QLatin1String("ctrl") || name == QLatin1String("primary"))
            modifiers |= Qt::ControlModifier;
        else if (name == QLatin1String("alt") || name == QLatin1String("mod1"))
            modifiers |= Qt::AltModifier;
        else if (name == QLatin1String("super") || name == QLatin1String("meta") || name == QLatin1String("mod4")
                 || name == QLatin1String("hyper"))
            modifiers |= Qt::MetaModifier;
        else
            return std::nullopt;
        rest = rest.mid(match.capturedLength());
    }
    // Nothing left, or a '+' left over, is refused, so that modifiers can come only from the <...>
    // prefixes.
    if (rest.isEmpty() || rest.contains(QLatin1Char('+')))
        return std::nullopt;
    const auto key = singleKey(qtKeyName(rest));
    // A key name that Qt would read with a modifier of its own is refused for the same reason.
    if (!key || key->keyboardModifiers() != Qt::NoModifier)
        return std::nullopt;
    return QKeyCombination(modifiers, key->key());
}

std::optional<QKeyCombination> ScreenshotKeyBindings::fromKdeShortcut(const QString& entry)
{
    // "<active keys>,<default keys>,<friendly name>"; several active keys are separated by tabs.
    const QString active = entry.section(QLatin1Char(','), 0, 0).section(QLatin1Char('\t'), 0, 0).trimmed();
    // Trace: "Meta+Shift+Print\tMeta+Shift+S,Meta+Shift+Print,Capture" keeps "Meta+Shift+Print".
    // An empty first field, or "none" in any letter case, means no key.
    if (active.isEmpty() || active.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return singleKey(active);
}

void ScreenshotKeyBindings::readXfceShortcuts(const QByteArray& channel, std::optional<QKeyCombination>& fullScreen,
                                              std::optional<QKeyCombination>& area)
{
    const XfceCommands commands = xfceCommands(channel);
    // The user's own set replaces the defaults as a whole.
    const auto& entries = commands.custom.isEmpty() ? commands.defaults : commands.custom;
    // Each key is filled only while it is still empty, so the first matching entry in file order
    // wins, and values the caller passed in already are kept.
    for (const auto& [accelerator, command] : entries) {
        const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Only commands whose first space-separated word is xfce4-screenshooter count.
        if (words.isEmpty() || words.first() != QLatin1String("xfce4-screenshooter"))
            continue;
        const auto key = fromGtkAccelerator(accelerator);
        if (!key)
            continue;
        // An entry with both -r and -w counts as a region entry, and one with -w alone sets
        // neither key.
        const bool region = words.contains(QLatin1String("-r")) || words.contains(QLatin1String("--region"));
        const bool window = words.contains(QLatin1String("-w")) || words.contains(QLatin1String("--window"));
        // Without a mode the tool opens its dialog, where the entire screen is the default choice.
        if (region && !area)
            area = key;
        else if (!region && !window && !fullScreen)
            fullScreen = key;
    }
}

ScreenshotKeyBindings ScreenshotKeyBindings::current(DesktopEnvironment desktop)
{
    // Each value read below replaces only its own key, so a missing or unparseable one keeps its
    // default.
    ScreenshotKeyBindings keys = defaults(desktop);
    std::optional<QKeyCombination> fullScreen;
    std::optional<QKeyCombination> area;
    switch (desktop) {
    case DesktopEnvironment::gnome:
        if (const auto database = DconfDatabase::read(DconfDatabase::userDatabasePath())) {
            const auto first = [&](const char* key) -> std::optional<QKeyCombination> {
                const auto list =
                    database->stringList(QStringLiteral("/org/gnome/shell/keybindings/") + QLatin1String(key));
                // Only the first accelerator of each list is used; a missing database, a missing
                // key or an empty list leaves the default in place.
                return list && !list->isEmpty() ? fromGtkAccelerator(list->first()) : std::nullopt;
            };
            fullScreen = first("screenshot");
            area = first("show-screenshot-ui");
        }
        break;
    case DesktopEnvironment::kde: {
        const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                             + QStringLiteral("/kglobalshortcutsrc");
        if (const auto settings = IniSettingsFile::read(path, IniSettingsFile::Dialect::kconfig)) {
            // Plasma 6 keeps Spectacle's keys under [services], Plasma 5 in a group of its own.
            for (const QString& group :
                 {QStringLiteral("services/org.kde.spectacle.desktop"), QStringLiteral("org.kde.spectacle.desktop")}) {
                // The first group present decides, even if it lacks one or both entries, because
                // the loop stops there.
                if (!settings->hasGroup(group))
                    continue;
                if (const auto value = settings->value(group, QStringLiteral("FullScreenScreenShot")))
                    fullScreen = fromKdeShortcut(*value);
                if (const auto value = settings->value(group, QStringLiteral("RectangularRegionScreenShot")))
                    area = fromKdeShortcut(*value);
                break;
            }
        }
        break;
    }
    case DesktopEnvironment::xfce: {
        const QString relative = QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml/xfce4-keyboard-shortcuts.xml");
        // The user's file first, then the system's defaults.
        for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
            // standardLocations lists the per-user writable folder first. The first file that
            // reads successfully is used alone, so a user file without screenshot entries still
            // hides the system one.
            const RegularFile::ReadResult channel = RegularFile::read(folder + relative, maximumChannelSize);
            if (!channel)
                continue;
            readXfceShortcuts(*channel.contents, fullScreen, area);
            break;
        }
        break;
    }
    case DesktopEnvironment::mate:
    case DesktopEnvironment::other:
        break;
    }
    if (fullScreen)
        keys.fullScreen = *fullScreen;
    if (area)
        keys.area = *area;
    return keys;
}
