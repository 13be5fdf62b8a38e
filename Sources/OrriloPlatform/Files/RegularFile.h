#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class QFile;

// Orrilo's own files (preferences, the pinned list, the release-test files, images it decodes)
// are opened only when they are regular files (a link to one counts), never in a way that can
// block: a FIFO, a device or a socket in a file's place is refused at once. Reads are bounded, so
// a huge file or a link to /dev/zero cannot exhaust memory.
namespace RegularFile {

enum class Failure {
    missing,    // nothing at the path (or a dangling link)
    notRegular, // a folder, FIFO, device or socket
    tooLarge,   // more bytes than the caller accepts
    unreadable, // no permission, an I/O error, ...
};

struct ReadResult
{
    std::optional<QByteArray> contents;
    Failure failure = Failure::missing; // meaningful only without contents
    QString errorDescription;

    explicit operator bool() const { return contents.has_value(); }
};

// The whole file when it is a regular file of at most `maximumSize` bytes.
ReadResult read(const QString& path, qint64 maximumSize);

// A regular file opened for reading without blocking; none (with the reason) otherwise.
std::unique_ptr<QFile> openForReading(const QString& path, Failure* failure = nullptr,
                                      QString* errorDescription = nullptr);

// Appends to a regular file, creating it when missing; refuses anything else without blocking.
bool append(const QString& path, const QByteArray& bytes, QString* errorDescription = nullptr);

// Appends the bytes in one write, so lines of other processes never land inside them, to a
// regular file this user owns. A link is not followed; a new file is readable by the user alone.
// For files in folders every user can write to.
bool appendToOwnFile(const QString& path, const QByteArray& bytes);

// Copies a regular file (a link is not followed) to a destination that must not exist yet.
bool copy(const QString& source, const QString& destination, QString* errorDescription = nullptr);

QString describe(Failure failure);

} // namespace RegularFile
