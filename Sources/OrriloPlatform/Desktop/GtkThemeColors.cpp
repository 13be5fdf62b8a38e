/*
 * Finds a GTK theme's window background by reading its style files and evaluating GTK colour
 * expressions. windowBackground looks for the theme in each folder through gtk3Background. That
 * function picks the newest gtk-3.N/gtk.css, gathers @define-color definitions across the theme's
 * own imports with collectDefinitions, and evaluates theme_bg_color or bg_color with evaluateAt.
 * Only when no folder yields a GTK 3 colour does gtk2Background read gtk-2.0/gtkrc. The constants
 * below cap file size, file count and reference depth.
 */
#include "OrriloPlatform/Desktop/GtkThemeColors.h"

#include "OrriloPlatform/Files/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Style sheets of real themes stay well below this; the whole theme is read at most this often.
constexpr qint64 maximumFileSize = 2 * 1024 * 1024;
// Every read attempt in one collection counts, including the top sheet, missing files and repeated
// imports of the same sheet.
constexpr int maximumFiles = 32;
// References between definitions deeper than this are a loop.
constexpr int maximumDepth = 16;

// Rejects names that would leave the themes folder once appended to it, such as ".." or "a/b".
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

// The arguments of "name(a, b, c)" split at the commas of its own level.
std::optional<QStringList> arguments(const QString& expression, const QString& function)
{
    // Both ends must match exactly: "shade( @a, 0.9)" parses, but "shades(@a)" fails the prefix
    // test and a space before "(" makes the whole expression unmatched.
    if (!expression.startsWith(function + QLatin1Char('(')) || !expression.endsWith(QLatin1Char(')')))
        return std::nullopt;
    const QString inner = expression.mid(function.size() + 1, expression.size() - function.size() - 2);
    QStringList parts;
    int level = 0;
    qsizetype start = 0;
    // Commas inside nested parentheses stay in their part: "mix(shade(@a, 0.9), #fff, 0.5)" splits
    // into "shade(@a, 0.9)", "#fff" and "0.5". While level is negative, no comma splits.
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner.at(i) == QLatin1Char('('))
            ++level;
        else if (inner.at(i) == QLatin1Char(')'))
            --level;
        else if (inner.at(i) == QLatin1Char(',') && level == 0) {
            parts.append(inner.mid(start, i - start).trimmed());
            start = i + 1;
        }
    }
    // The last part is always added, so "f()" yields one empty part, which later evaluates to
    // none.
    parts.append(inner.mid(start).trimmed());
    return parts;
}

std::optional<double> number(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// GTK's shade(): lightness and saturation scaled by the factor, in HLS.
QColor shade(const QColor& color, double factor)
{
    // Example: lightness 0.5 and saturation 0.4 with factor 1.3 become 0.65 and 0.52, each clamped
    // to 0–1. Qt gives an achromatic colour hue -1, which is passed on as 0.
    const QColor hsl = color.toHsl();
    const double lightness = std::clamp(hsl.lightnessF() * factor, 0.0, 1.0);
    const double saturation = std::clamp(hsl.hslSaturationF() * factor, 0.0, 1.0);
    return QColor::fromHslF(hsl.hslHueF() < 0 ? 0 : hsl.hslHueF(), saturation, lightness, color.alphaF());
}

std::optional<QColor> evaluateAt(const QString& text, const QHash<QString, QString>& definitions, int depth)
{
    const QString expression = text.trimmed();
    // Depth grows with every reference and function argument, so a definition that names itself,
    // as "a" defined as "@a", stops with none after maximumDepth steps.
    if (depth > maximumDepth || expression.isEmpty())
        return std::nullopt;
    // An unknown name gives none and never falls through to the colour names.
    if (expression.startsWith(QLatin1Char('@')))
        return definitions.contains(expression.mid(1))
                   ? evaluateAt(definitions.value(expression.mid(1)), definitions, depth + 1)
                   : std::nullopt;
    const auto argumentsOf = [&](const char* function) { return arguments(expression, QLatin1String(function)); };
    const auto color = [&](const QString& part) { return evaluateAt(part, definitions, depth + 1); };
    // Each function is matched by name and argument count. A call with the wrong count falls
    // through to the later forms.
    if (const auto parts = argumentsOf("shade"); parts && parts->size() == 2) {
        const auto base = color(parts->at(0));
        const auto factor = number(parts->at(1));
        return base && factor ? std::optional<QColor>(shade(*base, *factor)) : std::nullopt;
    }
    if (const auto parts = argumentsOf("lighter"); parts && parts->size() == 1) {
        const auto base = color(parts->at(0));
        // lighter and darker are shade with the fixed factors 1.3 and 0.7.
        return base ? std::optional<QColor>(shade(*base, 1.3)) : std::nullopt;
    }
    if (const auto parts = argumentsOf("darker"); parts && parts->size() == 1) {
        const auto base = color(parts->at(0));
        return base ? std::optional<QColor>(shade(*base, 0.7)) : std::nullopt;
    }
    if (const auto parts = argumentsOf("alpha"); parts && parts->size() == 2) {
        auto base = color(parts->at(0));
        const auto factor = number(parts->at(1));
        if (!base || !factor)
            return std::nullopt;
        // The existing alpha is multiplied: alpha 0.8 with factor 0.5 gives 0.4.
        base->setAlphaF(float(std::clamp(base->alphaF() * *factor, 0.0, 1.0)));
        return base;
    }
    if (const auto parts = argumentsOf("mix"); parts && parts->size() == 3) {
        const auto first = color(parts->at(0));
        const auto second = color(parts->at(1));
        const auto factor = number(parts->at(2));
        if (!first || !second || !factor)
            return std::nullopt;
        // Blends each channel linearly, alpha included: factor 0 keeps the first colour and 1
        // gives the second, and mix(#000, #fff, 0.25) gives channels of 0.25.
        const auto blend = [&](double a, double b) { return std::clamp(a + (b - a) * *factor, 0.0, 1.0); };
        return QColor::fromRgbF(
            float(blend(first->redF(), second->redF())), float(blend(first->greenF(), second->greenF())),
            float(blend(first->blueF(), second->blueF())), float(blend(first->alphaF(), second->alphaF())));
    }
    // rgb and rgba are treated alike, each taking three or four arguments. "rgb(" never matches
    // "rgba(...)" because the prefix includes the parenthesis.
    for (const char* function : {"rgb", "rgba"}) {
        const auto parts = argumentsOf(function);
        if (!parts || (parts->size() != 3 && parts->size() != 4))
            continue;
        int channels[3] = {};
        for (int i = 0; i < 3; ++i) {
            const QString part = parts->at(i);
            const auto value = number(part.endsWith(QLatin1Char('%')) ? part.chopped(1) : part);
            if (!value)
                return std::nullopt;
            // A percent channel is scaled to 0–255 and rounded, so 100% gives 255. A plain channel
            // is truncated, so 59.9 gives 59. Both are clamped.
            channels[i] = std::clamp(int(part.endsWith(QLatin1Char('%')) ? *value * 2.55 + 0.5 : *value), 0, 255);
        }
        // The fourth argument is a 0–1 alpha, not a percentage: 0.5 becomes int(127.5 + 0.5) =
        // 128, while "50%" fails to parse and gives none.
        const auto alpha = parts->size() == 4 ? number(parts->at(3)) : std::optional<double>(1.0);
        if (!alpha)
            return std::nullopt;
        return QColor(channels[0], channels[1], channels[2], std::clamp(int(*alpha * 255 + 0.5), 0, 255));
    }
    // "#rgb", "#rrggbb" and the colour names of CSS.
    const QColor named = QColor::fromString(expression);
    return named.isValid() ? std::optional<QColor>(named) : std::nullopt;
}

// The @define-color definitions of a style sheet and the sheets it imports, in the order GTK
// reads them: an import's definitions before the rest of the sheet.
void collectDefinitions(const QString& path, const QString& themeFolder, QHash<QString, QString>& definitions,
                        int& filesRead)
{
    // The count is taken before the read, so a missing or oversized import still uses up one of
    // the maximumFiles slots.
    if (++filesRead > maximumFiles)
        return;
    const RegularFile::ReadResult file = RegularFile::read(path, maximumFileSize);
    if (!file)
        return;
    QString text = QString::fromUtf8(*file.contents);
    static const QRegularExpression comments(QStringLiteral("/\\*.*?\\*/"),
                                             QRegularExpression::DotMatchesEverythingOption);
    // Comments are stripped first, so an @define-color or @import inside a comment is not taken.
    text.remove(comments);
    // Capture 1 is an @import path in quotes, optionally inside url(). Captures 2 and 3 are a
    // definition's name and its value up to the semicolon.
    static const QRegularExpression statement(
        QStringLiteral("@import\\s+(?:url\\(\\s*)?[\"']([^\"']+)[\"']\\s*\\)?\\s*;|@define-color\\s+([A-Za-z0-9_-]+)"
                       "\\s+([^;]+);"));
    auto match = statement.globalMatch(text);
    while (match.hasNext()) {
        const QRegularExpressionMatch found = match.next();
        if (!found.captured(2).isEmpty()) {
            // A later definition of the same name replaces an earlier one. Because imports are
            // read where they stand, the sheet's own text after an import wins over the import.
            definitions.insert(found.captured(2), found.captured(3).trimmed());
            continue;
        }
        // Only sheets of the theme itself: a resource of GTK's or a file elsewhere is not read.
        const QString imported = found.captured(1);
        // A colon rules out URIs such as resource: paths.
        if (imported.contains(QLatin1Char(':')) || QDir::isAbsolutePath(imported))
            continue;
        const QString importedPath = QDir::cleanPath(QFileInfo(path).absolutePath() + QLatin1Char('/') + imported);
        // cleanPath resolves ".." first, so "../../other/gtk.css" leaving the theme is skipped.
        // The prefix test relies on themeFolder being in the cleaned form that its callers build.
        if (importedPath.startsWith(themeFolder + QLatin1Char('/')))
            collectDefinitions(importedPath, themeFolder, definitions, filesRead);
    }
}

std::optional<QColor> gtk3Background(const QString& themeFolder)
{
    // GTK 3 reads the sheet of its newest minor version the theme has, else gtk-3.0's.
    for (int minor = 24; minor >= 0; --minor) {
        const QString sheet = themeFolder + QStringLiteral("/gtk-3.%1/gtk.css").arg(minor);
        if (!QFileInfo(sheet).isFile())
            continue;
        QHash<QString, QString> definitions;
        int filesRead = 0;
        collectDefinitions(sheet, themeFolder, definitions, filesRead);
        for (const char* name : {"theme_bg_color", "bg_color"}) {
            const QString key = QString::fromLatin1(name);
            if (definitions.contains(key))
                if (const auto color = evaluateAt(definitions.value(key), definitions, 0))
                    return color;
        }
        // Only the first existing sheet is used: a sheet without a usable colour ends the search
        // rather than moving on to an older minor version.
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QColor> gtk2Background(const QString& themeFolder)
{
    const RegularFile::ReadResult file =
        RegularFile::read(themeFolder + QStringLiteral("/gtk-2.0/gtkrc"), maximumFileSize);
    if (!file)
        return std::nullopt;
    // gtk-color-scheme = "fg_color:#eeeeec\nbg_color:#33393b"; the last one given counts.
    static const QRegularExpression scheme(QStringLiteral("^\\s*gtk-color-scheme\\s*=\\s*\"([^\"]*)\""),
                                           QRegularExpression::MultilineOption);
    // Later gtk-color-scheme lines and later bg_color entries overwrite earlier ones; an invalid
    // colour leaves the previous one in place.
    std::optional<QColor> background;
    auto match = scheme.globalMatch(QString::fromUtf8(*file.contents));
    while (match.hasNext()) {
        const QString entries = match.next().captured(1);
        // Entries are separated by a literal backslash followed by n, as written inside the quoted
        // string, or by a semicolon.
        static const QRegularExpression separators(QStringLiteral("\\\\n|;"));
        for (const QString& entry : entries.split(separators, Qt::SkipEmptyParts)) {
            // section splits at the first colon: the name is before it and the colour is
            // everything after it.
            const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
            const QColor color = QColor::fromString(entry.section(QLatin1Char(':'), 1).trimmed());
            if (name == QLatin1String("bg_color") && color.isValid())
                background = color;
        }
    }
    return background;
}

} // namespace

namespace GtkThemeColors {

QStringList standardThemeFolders()
{
    QStringList folders;
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules require, and
    // ~/.local/share is used instead.
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    folders << dataHome + QStringLiteral("/themes") << QDir::homePath() + QStringLiteral("/.themes");
    QString dataDirectories = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirectories.isEmpty())
        dataDirectories = QStringLiteral("/usr/local/share/:/usr/share/");
    for (const QString& folder : dataDirectories.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder))
            folders << QDir::cleanPath(folder + QStringLiteral("/themes"));
    // removeDuplicates keeps the first occurrence, so the search order is preserved.
    folders.removeDuplicates();
    return folders;
}

std::optional<QColor> windowBackground(const QString& themeName, const QStringList& themeFolders)
{
    const QString name = themeName.trimmed();
    if (!isPlainName(name))
        return std::nullopt;
    // The first folder that has the theme for GTK 3, else for GTK 2, gives its colours.
    for (const QString& folder : themeFolders) {
        const QString themeFolder = QDir::cleanPath(folder + QLatin1Char('/') + name);
        // A folder that holds the theme but yields no GTK 3 colour does not stop the search.
        if (QFileInfo(themeFolder).isDir())
            if (const auto color = gtk3Background(themeFolder))
                return color;
    }
    for (const QString& folder : themeFolders) {
        const QString themeFolder = QDir::cleanPath(folder + QLatin1Char('/') + name);
        if (QFileInfo(themeFolder).isDir())
            if (const auto color = gtk2Background(themeFolder))
                return color;
    }
    return std::nullopt;
}

std::optional<QColor> evaluate(const QString& expression, const QHash<QString, QString>& definitions)
{
    return evaluateAt(expression, definitions, 0);
}

} // namespace GtkThemeColors
