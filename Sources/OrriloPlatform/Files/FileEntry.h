#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// What one name in a folder is. `itself` looks at the entry (a symbolic link is reported as a
// link); `followed` looks at what a link names.
struct FileEntry
{
    enum class Kind { regularFile, directory, symbolicLink, other };

    Kind kind = Kind::other;
    qint64 modificationSeconds = 0;
    // Whether the user this process runs as owns the entry.
    bool isOwnedByUser = false;

    // None when nothing can be examined at the path; `missing` tells a free name from a failure,
    // which `errorDescription` describes.
    static std::optional<FileEntry> itself(const QString& path, bool* missing = nullptr,
                                           QString* errorDescription = nullptr);
    static std::optional<FileEntry> followed(const QString& path, bool* missing = nullptr,
                                             QString* errorDescription = nullptr);
    // The kind a file mode (st_mode) gives.
    static Kind kindOfMode(quint32 mode);
    // Whether the name is taken, by anything (a dangling link too).
    static bool exists(const QString& path) { return itself(path).has_value(); }

    bool isRegularFile() const { return kind == Kind::regularFile; }
    bool isDirectory() const { return kind == Kind::directory; }
    bool isSymbolicLink() const { return kind == Kind::symbolicLink; }
};
