/*
 * Turns one event into a JSON object holding its ISO 8601 timestamp, its name and its metadata as
 * string fields.
 */
#include "OrriloSupport/OrriloReleaseTestEvent.h"

#include "OrriloPlatform/Runtime/ISO8601.h"

QJsonObject OrriloReleaseTestEvent::toJson() const
{
    QJsonObject details;
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it)
        details.insert(it.key(), it.value());
    return QJsonObject{
        {QStringLiteral("timestamp"), ISO8601::format(timestamp)},
        {QStringLiteral("name"), name},
        {QStringLiteral("metadata"), details},
    };
}
