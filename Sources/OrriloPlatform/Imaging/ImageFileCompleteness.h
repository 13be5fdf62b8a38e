#pragma once

#include <QString>

// Whether an image file's writer has finished it, told from its bytes. A PNG (a file that starts
// with the PNG signature) is whole once its chunks run through the end of its IEND chunk; a JPEG
// (a file that starts with the start-of-image marker) once its image data is followed by the
// end-of-image marker at the end of the file, zero bytes of padding after it allowed. A file that
// holds only the start of either signature is unfinished. Any other file, and one that cannot be
// read, counts as whole: its kind says nothing here. Reads little (the PNG chunk headers, the
// JPEG headers and tail); safe on any thread.
namespace ImageFileCompleteness {

bool isWhole(const QString& path);

} // namespace ImageFileCompleteness
