#pragma once

#include "OrriloPlatform/Files/FolderEntry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace FolderListing {

// Whether the folder can be opened to list its entries: it exists, is a folder (a link to one
// counts) and this user may read it.
bool isListable(const QString& path);

// The names of the folder's direct entries, in the file system's order, without "." and "..";
// every name as PathEncoding decodes it, so one that is no UTF-8 is listed too and opens under its
// own bytes. None when the folder cannot be listed (the reason in `errorDescription`).
std::optional<QStringList> entryNames(const QString& path, QString* errorDescription = nullptr);
// The entries with their kinds and identities as the listing gives them: an entry is examined only
// where the file system leaves its kind out, so a folder of thousands of files costs no call per file.
std::optional<QList<FolderEntry>> entries(const QString& path, QString* errorDescription = nullptr);

} // namespace FolderListing
