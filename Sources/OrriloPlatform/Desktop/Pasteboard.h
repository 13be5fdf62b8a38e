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
// Puts the files on the clipboard as write() does, in one change of owner. One file whose header
// reads as an image goes as that image too, offered at once in every image format: the file's own
// bytes for the format it is in (a PNG's for "image/png"), read off the GUI thread, and every
// other format encoded off the GUI thread when a program asks for it; a paste that asks before
// the bytes are ready is answered once they are. The GUI thread reads the header only. True when
// the display server took the application as the clipboard's owner.
bool writeFiles(const QStringList& filePaths);
// Puts the clipboard's picture back on it alone, without its files, with the empty format `marker`
// beside it, in one change of owner; true when the application's clipboard held a picture and now
// holds it so. For a clipboard history that keeps a file's address rather than its picture.
bool writePictureAlone(const QString& marker);
// Waits until the reads and encodings started so far have ended, and takes their results (tests).
void waitForPictures();

} // namespace Pasteboard
