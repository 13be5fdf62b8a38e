/*
 * The island's origin as a pair of coordinates that round-trips through a JSON object with numeric
 * "x" and "y" members.
 */
#pragma once

#include <QJsonObject>
#include <optional>

// The island panel's origin on one display, as the user last dragged it there.
struct DisplayPosition
{
    double x = 0;
    double y = 0;

    bool operator==(const DisplayPosition&) const = default;

    QJsonObject toJson() const { return QJsonObject{{QStringLiteral("x"), x}, {QStringLiteral("y"), y}}; }

    static std::optional<DisplayPosition> fromJson(const QJsonValue& value)
    {
        const QJsonObject object = value.toObject();
        const QJsonValue x = object.value(QStringLiteral("x"));
        const QJsonValue y = object.value(QStringLiteral("y"));
        // Looking up members of a non-object gives undefined values, so a non-object, a missing
        // coordinate or a non-numeric one all give none; extra members are ignored.
        if (!value.isObject() || !x.isDouble() || !y.isDouble())
            return std::nullopt;
        return DisplayPosition{x.toDouble(), y.toDouble()};
    }
};
