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
// Puts the files on the clipboard as write() does, without an image. One file that a check off the
// GUI thread then finds to read as an image follows as that image, if the files are still on the
// clipboard: the file's own bytes for the format it is in (a PNG's for "image/png"), every other
// image format encoded off the GUI thread when a program asks for it. The GUI thread never decodes
// or encodes the picture. True when the display server took the application as the clipboard's
// owner for the files.
bool writeFiles(const QStringList& filePaths);
// Waits until the checks and encodings started so far have ended, and takes their results (tests).
void waitForPictures();

} // namespace Pasteboard
