/*
 * Formats and parses date-times as UTC text in whole seconds.
 */
#include "OrriloPlatform/Runtime/ISO8601.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace ISO8601 {

QString format(const QDateTime& date)
{
    QDateTime utc = date.toUTC();
    // Drops the milliseconds: 18:41:55.900 formats as 18:41:55.
    utc.setTime(QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
    return utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> parse(const QString& text)
{
    // Requires seconds and either Z or a numeric offset; +02:00 comes back converted to UTC.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:?\\d{2})$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

} // namespace ISO8601
