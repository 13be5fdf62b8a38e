#pragma once

#include <QString>
#include <optional>

// Whether a file is marked as a screen capture: the extended attribute user.kMDItemIsScreenCapture
// ("1"/"true" true, "0"/"false" false, anything else or none: absent).
namespace ScreenCaptureMetadata {

std::optional<bool> isScreenCapture(const QString& path);
bool setScreenCapture(const QString& path, bool isScreenCapture);

} // namespace ScreenCaptureMetadata
