#pragma once

#include <QString>

namespace FolderListing {

// Whether the folder can be opened to list its entries: it exists, is a folder (a link to one
// counts) and this user may read it.
bool isListable(const QString& path);

} // namespace FolderListing
