#pragma once

#include <QRegularExpression>
#include <QString>
#include <optional>

// Decides whether a finished image file is a screenshot: the screen-capture mark on the file when
// it has one, else its name.
namespace ScreenshotFileClassifier {

enum class Verdict { screenshot, notScreenshot, undecided };

std::optional<bool> screenCaptureMetadata(const QString& fileURL);
// "Screenshot 2024-05-01 at 10.15.30", "screen shot 2024-05-01", ... (case-insensitive, whole
// name without its last extension).
const QRegularExpression& fallbackNamePattern();
Verdict classify(const QString& fileURL);

} // namespace ScreenshotFileClassifier
