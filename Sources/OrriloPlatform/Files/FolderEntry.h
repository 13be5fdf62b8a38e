#pragma once

#include "OrriloPlatform/Files/FileEntry.h"
#include "OrriloPlatform/Files/FileIdentity.h"

#include <QString>

// One direct entry of a folder as its listing gives it, without examining the entry itself: its
// name, its kind, and its identity without a birth (the folder's device and the entry's inode).
struct FolderEntry
{
    QString name;
    FileEntry::Kind kind = FileEntry::Kind::other;
    FileIdentity identity;
};
