#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

// The system clipboard.
namespace Pasteboard {

void clearContents();
// Puts the image (as PNG data, when given) and the files (as file URLs, also in the form file
// managers paste from) on the clipboard, replacing what was there. True when the display server took
// the application as the clipboard's owner; a write it refused is tried once more, dated with the
// server's current time, and a second refusal is logged and answered false.
bool write(const std::optional<QImage>& image, const QStringList& filePaths);

} // namespace Pasteboard
