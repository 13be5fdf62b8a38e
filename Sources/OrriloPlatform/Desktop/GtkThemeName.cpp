/*
 * Judges a GTK theme name by its text alone, ignoring surrounding spaces and letter case. isDark
 * looks for a "dark" part between dashes or underscores, or for the inverse high-contrast name.
 * isHighContrast matches the two high-contrast names exactly.
 */
#include "OrriloPlatform/Desktop/GtkThemeName.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

const QLatin1String highContrast("HighContrast");
const QLatin1String highContrastInverse("HighContrastInverse");

bool sameName(const QString& name, QLatin1String other) { return name.compare(other, Qt::CaseInsensitive) == 0; }

} // namespace

namespace GtkThemeName {

bool isDark(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (sameName(trimmed, highContrastInverse))
        return true;
    static const QRegularExpression separators(QStringLiteral("[-_]"));
    // Splitting keeps empty parts, so "-dark" still yields a "dark" part, while "Darker" stays one
    // part and does not match.
    const QStringList parts = trimmed.split(separators);
    return std::any_of(parts.cbegin(), parts.cend(),
                       [](const QString& part) { return sameName(part, QLatin1String("dark")); });
}

bool isHighContrast(const QString& name)
{
    const QString trimmed = name.trimmed();
    return sameName(trimmed, highContrast) || sameName(trimmed, highContrastInverse);
}

} // namespace GtkThemeName
