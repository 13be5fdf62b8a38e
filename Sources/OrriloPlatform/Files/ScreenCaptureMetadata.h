#pragma once

#include <QString>
#include <optional>

// Whether a file is marked as a screen capture: the extended attribute user.kMDItemIsScreenCapture
// ("1"/"true" true, "0"/"false" false, ignoring case and surrounding white space; anything else or
// none: absent).
namespace ScreenCaptureMetadata {

std::optional<bool> isScreenCapture(const QString& path);
// Writes "1" or "0"; false (and one log line) when the file system refuses.
bool setScreenCapture(const QString& path, bool isScreenCapture);

} // namespace ScreenCaptureMetadata
