#include "Services/ScreenshotFileClassifier.h"

#include "OrriloPlatform/Desktop/ScreenshotSaveLocation.h"
#include "OrriloPlatform/Desktop/ScreenshotToolFileNames.h"
#include "OrriloPlatform/Files/PathEncoding.h"
#include "OrriloPlatform/Files/ScreenCaptureMetadata.h"
#include "OrriloPlatform/Imaging/PngTextChunks.h"

#include <QDir>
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

bool isScreenshotToolSoftware(const QString& software)
{
    // What the tools write, as seen in their files: gnome-screenshot and GNOME Shell write
    // "gnome-screenshot"; the others are matched by their names should a version write them.
    static const QStringList tools{
        QStringLiteral("gnome-screenshot"), QStringLiteral("GNOME Shell"),         QStringLiteral("Spectacle"),
        QStringLiteral("Flameshot"),        QStringLiteral("xfce4-screenshooter"), QStringLiteral("scrot"),
    };
    const QString trimmed = software.trimmed();
    for (const QString& tool : tools) {
        if (trimmed.compare(tool, Qt::CaseInsensitive) == 0
            || trimmed.startsWith(tool + QLatin1Char(' '), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

Verdict classify(const QString& fileURL, const QString& picturesFolder)
{
    const QStringList screenshotOnlyFolders =
        picturesFolder.isEmpty() ? QStringList()
                                 : ScreenshotSaveLocation::dedicatedFolders(picturesFolder, ToolTranslations::system());
    return classify(fileURL, ScreenshotToolFileNames::forUserLanguage(), screenshotOnlyFolders);
}

Verdict classify(const QString& fileURL, const ScreenshotToolFileNames& toolNames,
                 const QStringList& screenshotOnlyFolders)
{
    if (const auto marked = screenCaptureMetadata(fileURL))
        return *marked ? Verdict::screenshot : Verdict::notScreenshot;
    const QFileInfo info(fileURL);
    const QString suffix = info.suffix();
    // A byte of the name that is no UTF-8 matches as U+FFFD: the patterns see only valid text.
    const QString fileName = PathEncoding::readable(info.fileName());
    const QString name = suffix.isEmpty() ? fileName : fileName.chopped(suffix.size() + 1);
    if (fallbackNamePattern().match(name).hasMatch() || toolNames.matches(name))
        return Verdict::screenshot;
    if (screenshotOnlyFolders.contains(QDir::cleanPath(info.absolutePath())))
        return Verdict::screenshot;
    // Only the first chunks of the file are read, and only of a PNG.
    if (suffix.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0
        && isScreenshotToolSoftware(PngTextChunks::read(fileURL).value(QStringLiteral("Software"))))
        return Verdict::screenshot;
    return Verdict::undecided;
}

} // namespace ScreenshotFileClassifier
