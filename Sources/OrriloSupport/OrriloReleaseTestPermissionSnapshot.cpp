/*
 * Converts the two permission flags to and from a JSON object whose member names match the field
 * names. Reading accepts only an object that carries both members as booleans.
 */
#include "OrriloSupport/OrriloReleaseTestPermissionSnapshot.h"

QJsonObject OrriloReleaseTestPermissionSnapshot::toJson() const
{
    return QJsonObject{
        {QStringLiteral("screenRecordingGranted"), screenRecordingGranted},
        {QStringLiteral("desktopFolderReadable"), desktopFolderReadable},
    };
}

std::optional<OrriloReleaseTestPermissionSnapshot>
OrriloReleaseTestPermissionSnapshot::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue screen = object.value(QStringLiteral("screenRecordingGranted"));
    const QJsonValue desktop = object.value(QStringLiteral("desktopFolderReadable"));
    // A missing member reads as undefined, not as a boolean, so an absent flag rejects the whole
    // snapshot instead of defaulting to false.
    if (!screen.isBool() || !desktop.isBool())
        return std::nullopt;
    return OrriloReleaseTestPermissionSnapshot{screen.toBool(), desktop.toBool()};
}
