#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// What the file system reports about one item.
struct FileAttributes
{
    // When the file's contents came into being: the older of its birth time and its modification
    // time, or the modification time where no birth time is recorded. A copy, or a move from
    // another file system, is born anew whatever its age; its modification time travels with it
    // (cp -p, mv, rsync -a, tar -x), and a file just written has a fresh one.
    std::optional<QDateTime> creationDate;
    std::optional<qint64> size;
    bool isRegularFile = false;
    bool isDirectory = false;

    // None when nothing exists at the path (or it cannot be examined).
    static std::optional<FileAttributes> read(const QString& path);
    // Whether anything (a file, a folder, ...) exists at the path.
    static bool exists(const QString& path) { return read(path).has_value(); }
};
