#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

// The system clipboard.
namespace Pasteboard {

void clearContents();
// Puts the image (as PNG data, when given) and the files (as file URLs, also in the form file
// managers paste from) on the clipboard, replacing what was there.
void write(const std::optional<QImage>& image, const QStringList& filePaths);

} // namespace Pasteboard
