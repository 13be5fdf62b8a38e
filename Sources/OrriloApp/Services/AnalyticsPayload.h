#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

// The JSON body of one analytics post. Members go on the wire in the order below.
struct AnalyticsPayload
{
    QString event;
    QString installationId;
    QString appVersion;
    QMap<QString, QString> metadata;
    // ISO 8601 in UTC to the second: "2026-12-14T18:41:55Z".
    QString occurredAt;

    QByteArray encoded() const;
    // None unless every member is there with its type.
    static std::optional<AnalyticsPayload> decoded(const QByteArray& json);

    bool operator==(const AnalyticsPayload&) const = default;
};
