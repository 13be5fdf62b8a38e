#pragma once

#include <QByteArray>
#include <QString>

// Writes the editor's files so that nothing is lost: bytes are written in full to a temporary file
// beside the target and then renamed into place in one step. A failure leaves the target as it
// was, removes the temporary file and describes the error.
namespace EditorFileWriter {

// Replaces the screenshot's content (or creates the file). A symbolic link keeps pointing at the
// file it names, which receives the bytes. A file the user may not write is refused, as the
// system's own replace would. The file keeps its permissions.
bool writeImageData(const QByteArray& data, const QString& target, QString* errorDescription = nullptr);
// Writes a new file, with the permissions the umask leaves, and never replaces one: fails with
// "File exists" when the name is taken by the time the file is in place.
bool writeNewFile(const QByteArray& data, const QString& target, QString* errorDescription = nullptr);
// Moves a file to a name that must be free: fails with "File exists" rather than replace a file.
bool moveWithoutReplacing(const QString& from, const QString& to, QString* errorDescription = nullptr);
// The hidden temporary name beside the target: ".orrilo-edit-" + a new upper-case UUID + "." + the
// target's extension ("tmp" without one).
QString temporaryPath(const QString& target);

} // namespace EditorFileWriter
