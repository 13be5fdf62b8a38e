#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>

class ScreenshotToolFileNames;

// Decides whether a finished image file is a screenshot: the screen-capture mark on the file when
// it has one; else its name (the pattern below, or the name a screenshot tool of this desktop gives
// its files, in English or the user's language); else the "Software" text of a PNG written by a
// screenshot tool; else whether it sits in a folder a screenshot tool keeps for screenshots alone.
// Anything else stays undecided, so a photo saved next to the screenshots is not one.
namespace ScreenshotFileClassifier {

enum class Verdict { screenshot, notScreenshot, undecided };

std::optional<bool> screenCaptureMetadata(const QString& fileURL);
// "Screenshot 2024-05-01 at 10.15.30", "screen shot 2024-05-01", ... (case-insensitive, whole
// name without its last extension).
const QRegularExpression& fallbackNamePattern();
// Whether a PNG "Software" text names a screenshot tool.
bool isScreenshotToolSoftware(const QString& software);
// With the user's language and the folders the user's Pictures folder (none when empty) holds for
// screenshots.
Verdict classify(const QString& fileURL, const QString& picturesFolder);
Verdict classify(const QString& fileURL, const ScreenshotToolFileNames& toolNames,
                 const QStringList& screenshotOnlyFolders);

} // namespace ScreenshotFileClassifier
