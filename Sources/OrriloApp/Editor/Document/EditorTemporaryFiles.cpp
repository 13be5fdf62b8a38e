/*
 * Names, recognises and cleans up the editor's hidden working files. pathBeside puts a file in the
 * target's folder, named from a fixed prefix, an upper-case UUID and the target's extension.
 * isTemporary and removeStale accept only names of that exact shape. removeStale deletes such
 * files when they are old enough.
 */
#include "Editor/Document/EditorTemporaryFiles.h"

#include "OrriloPlatform/Files/FileEntry.h"
#include "OrriloPlatform/Files/FileRemoval.h"
#include "OrriloPlatform/Files/FolderListing.h"
#include "OrriloPlatform/Runtime/SystemLog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

namespace EditorTemporaryFiles {
namespace {

const QLatin1String prefix(".orrilo-edit-");

// What pathBeside() makes, letter for letter: a target's extension is letters and digits.
const QRegularExpression& shape()
{
    static const QRegularExpression expression(
        QStringLiteral("^\\.orrilo-edit-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.[A-Za-z0-9]+$"));
    return expression;
}

// The cheap prefix test comes first and spares the regular expression for most names.
bool hasShape(const QString& name) { return name.startsWith(prefix) && shape().match(name).hasMatch(); }

} // namespace

QString pathBeside(const QString& target)
{
    const QFileInfo info(target);
    // A target with no extension gets "tmp", so "shot" becomes ".orrilo-edit-<UUID>.tmp".
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("tmp") : info.suffix();
    return info.dir().filePath(prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.')
                               + suffix);
}

bool isTemporary(const QString& path) { return hasShape(QFileInfo(path).fileName()); }

void removeStale(const QString& folder)
{
    const std::optional<QStringList> names = FolderListing::entryNames(folder);
    // A folder that cannot be listed is left alone without a message.
    if (!names)
        return;
    const QDir directory(folder);
    // Files modified at or after the cutoff count as in use and are kept.
    const qint64 cutoff = QDateTime::currentSecsSinceEpoch() - std::chrono::seconds(staleAge).count();
    for (const QString& name : *names) {
        if (!hasShape(name))
            continue;
        const QString path = directory.filePath(name);
        // The entry itself, never what a link points at.
        const std::optional<FileEntry> entry = FileEntry::itself(path);
        // Links, folders and other users' files are skipped even when their names match.
        if (!entry || !entry->isRegularFile() || !entry->isOwnedByUser || entry->modificationSeconds >= cutoff)
            continue;
        QString error;
        if (!FileRemoval::removeFile(path, &error)) {
            // A folder that refuses one removal (read-only, not this user's) refuses the others too.
            SystemLog::log(QStringLiteral("Failed to remove the editor's left-behind file ") + path
                           + QStringLiteral(": ") + error);
            return;
        }
    }
}

} // namespace EditorTemporaryFiles
