#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// Which file a name leads to, as the file system tells it: its device and inode, and the moment it
// was born where the file system records one. A file keeps its identity through writes, renames and
// attribute changes; a file made anew under a name has another, even where the file system hands it
// the inode number a deleted file had (its birth then differs). A link is not followed.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    // Nanoseconds since the epoch; 0 where unknown (a listing gives none, some file systems record none).
    qint64 birthNanoseconds = 0;

    // None when nothing can be examined at the path.
    static std::optional<FileIdentity> of(const QString& path);

    bool isKnown() const { return inode != 0; }
    // The same device and inode and, where both births are known, the same birth.
    bool isSameFileAs(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode
               && (birthNanoseconds == 0 || other.birthNanoseconds == 0 || birthNanoseconds == other.birthNanoseconds);
    }
    bool operator==(const FileIdentity&) const = default;
};
