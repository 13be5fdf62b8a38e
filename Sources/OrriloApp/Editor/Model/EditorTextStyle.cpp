/*
 * Adds bullet prefixes to text before it is drawn, working line by line.
 */
#include "Editor/Model/EditorTextStyle.h"

#include <QStringList>

QString EditorTextStyle::preparedText(const QString& text) const
{
    if (!usesBullets || text.trimmed().isEmpty())
        return text;
    static const QChar bullet(0x2022);
    // Splitting on '\n' keeps trailing empty lines, so "a\n" becomes "• a\n•".
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.isEmpty() ? QString(bullet) : bullet + QLatin1Char(' ') + line;
    return lines.join(QLatin1Char('\n'));
}
