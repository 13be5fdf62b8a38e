#pragma once

#include <QString>
#include <QtGlobal>

// What tells one state of a file apart from the next without reading it: whether something is
// there, of which kind, and (for a file) its identity, size and modification time to the
// nanosecond. A link is followed. Taking a stamp costs one stat call.
struct FileChangeStamp
{
    bool exists = false;
    bool isDirectory = false;
    bool isRegularFile = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modificationSeconds = 0;
    qint64 modificationNanoseconds = 0;

    static FileChangeStamp of(const QString& path);
    // A folder's stamp leaves out what changes with its contents, so adding a file does not change it.
    static FileChangeStamp ofFolder(const QString& path);

    bool operator==(const FileChangeStamp&) const = default;
};
