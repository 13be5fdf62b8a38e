/*
 * Wraps the platform's atomic and exclusive file calls so that every temporary file carries the
 * editor's hidden name. A file left behind after a crash is therefore one that
 * EditorTemporaryFiles recognises and removes.
 */
#include "Editor/Export/EditorFileWriter.h"

#include "Editor/Document/EditorTemporaryFiles.h"
#include "OrriloPlatform/Files/AtomicFile.h"
#include "OrriloPlatform/Files/ExclusiveFile.h"

#include <QFile>

namespace EditorFileWriter {

QString temporaryPath(const QString& target) { return EditorTemporaryFiles::pathBeside(target); }

bool writeImageData(const QByteArray& data, const QString& target, QString* errorDescription)
{
    AtomicFile::Options options;
    options.durability = FileDurability::synced;
    // Passed so that the temporary file AtomicFile uses is named the way isTemporary() recognises.
    options.temporaryPathFor = temporaryPath;
    return AtomicFile::write(target, data, options, errorDescription);
}

bool writeNewFile(const QByteArray& data, const QString& target, QString* errorDescription)
{
    const QString temporary = temporaryPath(target);
    // The content is fully written and synced under the temporary name before the move, so the
    // target never appears partly written.
    if (!ExclusiveFile::create(temporary, data, ExclusiveFile::defaultMode(), FileDurability::synced, errorDescription))
        return false;
    // Put the file in place only if the name is still free.
    if (!moveWithoutReplacing(temporary, target, errorDescription)) {
        // The temporary file is removed when the move fails so no hidden file lingers; the result
        // of that removal is ignored.
        QFile::remove(temporary);
        return false;
    }
    return true;
}

bool moveWithoutReplacing(const QString& from, const QString& to, QString* errorDescription)
{
    return ExclusiveFile::moveWithoutReplacing(from, to, errorDescription);
}

} // namespace EditorFileWriter
