/*
 * Turns one analytics event into its JSON body and back. encoded() copies the metadata map into a
 * JSON object and passes the five members to the platform encoder in a fixed order. decoded()
 * accepts a document only when it is an object whose four text members are strings and whose
 * metadata is an object holding only string values.
 */
#include "Services/AnalyticsPayload.h"

#include "OrriloPlatform/Runtime/JSONEncoder.h"

#include <QJsonDocument>
#include <QJsonObject>

QByteArray AnalyticsPayload::encoded() const
{
    // QMap iterates in key order, so the keys go in sorted. An empty map still gives an empty
    // object, so "metadata" is always written.
    QJsonObject metadataObject;
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it)
        metadataObject.insert(it.key(), it.value());
    return JSONEncoder().encode(JSONEncoder::OrderedMembers{
        {QStringLiteral("event"), event},
        {QStringLiteral("installationId"), installationId},
        {QStringLiteral("appVersion"), appVersion},
        {QStringLiteral("metadata"), metadataObject},
        {QStringLiteral("occurredAt"), occurredAt},
    });
}

std::optional<AnalyticsPayload> AnalyticsPayload::decoded(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // A missing key gives an undefined value, which fails isString(), so absent members and
    // mistyped members are both rejected.
    for (const char* key : {"event", "installationId", "appVersion", "occurredAt"}) {
        if (!object.value(QLatin1String(key)).isString())
            return std::nullopt;
    }
    if (!object.value(QLatin1String("metadata")).isObject())
        return std::nullopt;

    AnalyticsPayload payload;
    payload.event = object.value(QLatin1String("event")).toString();
    payload.installationId = object.value(QLatin1String("installationId")).toString();
    payload.appVersion = object.value(QLatin1String("appVersion")).toString();
    payload.occurredAt = object.value(QLatin1String("occurredAt")).toString();
    const QJsonObject metadataObject = object.value(QLatin1String("metadata")).toObject();
    for (auto it = metadataObject.begin(); it != metadataObject.end(); ++it) {
        // A single non-string value, such as {"count": 3}, rejects the whole payload rather than
        // dropping just that entry.
        if (!it.value().isString())
            return std::nullopt;
        payload.metadata.insert(it.key(), it.value().toString());
    }
    return payload;
}
