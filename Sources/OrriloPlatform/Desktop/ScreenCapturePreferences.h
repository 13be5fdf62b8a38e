#pragma once

#include <QString>
#include <QVariant>
#include <optional>

// The desktop's screen-capture preferences (domain "com.apple.screencapture": "location",
// "show-thumbnail"), kept in the same preferences store and read fresh on every call.
namespace ScreenCapturePreferences {

inline constexpr char domainName[] = "com.apple.screencapture";

std::optional<QVariant> value(const QString& key);
// Both return whether the change reached the file.
bool setValue(const QString& key, const QVariant& value);
bool removeValue(const QString& key);
bool synchronize();
// The file the preferences are kept in.
QString settingsPath();

} // namespace ScreenCapturePreferences
