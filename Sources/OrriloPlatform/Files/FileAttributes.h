#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// What the file system reports about one item.
struct FileAttributes
{
    // The birth time where the file system records one.
    std::optional<QDateTime> creationDate;
    std::optional<qint64> size;
    bool isRegularFile = false;
    bool isDirectory = false;

    // None when nothing exists at the path (or it cannot be examined).
    static std::optional<FileAttributes> read(const QString& path);
    // Whether anything (a file, a folder, ...) exists at the path.
    static bool exists(const QString& path) { return read(path).has_value(); }
};
