/*
 * Picks free names for downloads and renames by probing with FileEntry::exists, which counts any
 * entry, including a dangling link. Also supplies this user's share folder and the filename
 * cleaning shared with renames. Each probe only reflects the folder at that moment.
 */
#include "Editor/Export/ExportNaming.h"

#include "OrriloPlatform/Files/FileEntry.h"
#include "OrriloPlatform/Files/PrivateFolder.h"
#include "OrriloPlatform/Files/TypedFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace ExportNaming {

namespace {

// After 999 numbered tries the download name falls back to a UUID, so uniqueDownloadURL always
// returns a name.
constexpr int lastDownloadNumber = 999;
constexpr int lastRenameNumber = 9999;

} // namespace

bool itemExists(const QString& path) { return FileEntry::exists(path); }

QString uniqueDownloadURL(const QString& folder, const QString& baseName, const QString& ext)
{
    const QDir directory(folder);
    const QString extension = QLatin1Char('.') + ext.toLower();
    const QString first = directory.filePath(baseName + extension);
    if (!itemExists(first))
        return first;
    // Example: base "photo", ext "PNG", with photo.png and photo-2.png present, gives photo-3.png.
    for (int number = 2; number <= lastDownloadNumber; ++number) {
        const QString candidate = directory.filePath(baseName + QLatin1Char('-') + QString::number(number) + extension);
        if (!itemExists(candidate))
            return candidate;
    }
    return directory.filePath(baseName + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                              + extension);
}

QString uniqueRenameURL(const QString& current, const QString& preferred)
{
    // Renaming to the file's own current name counts as free, so an unchanged name comes back as
    // it is.
    if (preferred == current || !itemExists(preferred))
        return preferred;
    const QFileInfo info(preferred);
    // completeBaseName keeps inner dots: "a.b.png" gives base "a.b" and suffix ".png", so the
    // first candidate is "a.b 2.png".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int number = 2; number <= lastRenameNumber; ++number) {
        const QString candidate = info.dir().filePath(base + QLatin1Char(' ') + QString::number(number) + suffix);
        if (candidate == current || !itemExists(candidate))
            return candidate;
    }
    // When every numbered name is taken, the taken preferred name is returned unchanged.
    return preferred;
}

QString sharedCopyFolder()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("orrilo-shared-") + PrivateFolder::currentUserId());
}

QString cleanedFileName(const QString& draft) { return TypedFileName::cleaned(draft); }

} // namespace ExportNaming
