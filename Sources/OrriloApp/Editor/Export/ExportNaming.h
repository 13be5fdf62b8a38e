#pragma once

#include <QString>

// The names the editor gives the files it writes.
namespace ExportNaming {

// Whether anything (a file, a folder, a link, even a dangling one) has that name.
bool itemExists(const QString& path);
// folder/baseName.ext, else folder/baseName-n.ext for the first free n of 2 ... 999, else
// folder/baseName-<UUID>.ext; ext is lower-cased.
QString uniqueDownloadURL(const QString& folder, const QString& baseName, const QString& ext);
// `preferred` when it is the current file or free, else "name n.ext" for the first n of 2 ... 9999
// that is the current file or free; `preferred` again when all are taken.
QString uniqueRenameURL(const QString& current, const QString& preferred);
// The folder of the copies handed to the share picker: one of this user's own in the shared
// temporary folder, "orrilo-shared-" + the user's numeric id.
QString sharedCopyFolder();
// The draft cleaned as the island's renames are (see TypedFileName): trimmed, "/" and ":" turned
// into "-", control characters into one space, leading dots dropped.
QString cleanedFileName(const QString& draft);

} // namespace ExportNaming
