#include "Services/ScreenshotFileClassifier.h"

#include "ScreenCaptureMetadata.h"

#include <QFileInfo>

namespace ScreenshotFileClassifier {

std::optional<bool> screenCaptureMetadata(const QString& fileURL)
{
    return ScreenCaptureMetadata::isScreenCapture(fileURL);
}

const QRegularExpression& fallbackNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^(screen ?shot|screenshot) \\d{4}-\\d{2}-\\d{2}( at .+)?$"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

Verdict classify(const QString& fileURL)
{
    if (const auto marked = screenCaptureMetadata(fileURL))
        return *marked ? Verdict::screenshot : Verdict::notScreenshot;
    const QFileInfo info(fileURL);
    const QString suffix = info.suffix();
    const QString name = suffix.isEmpty() ? info.fileName() : info.fileName().chopped(suffix.size() + 1);
    return fallbackNamePattern().match(name).hasMatch() ? Verdict::screenshot : Verdict::undecided;
}

} // namespace ScreenshotFileClassifier
