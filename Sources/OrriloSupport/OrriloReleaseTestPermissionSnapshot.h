#pragma once

#include <QJsonObject>
#include <optional>

// The permissions the application had at the last full state report.
struct OrriloReleaseTestPermissionSnapshot
{
    bool screenRecordingGranted = false;
    bool desktopFolderReadable = false;

    bool operator==(const OrriloReleaseTestPermissionSnapshot&) const = default;

    QJsonObject toJson() const;
    static std::optional<OrriloReleaseTestPermissionSnapshot> fromJson(const QJsonValue& value);
};
