#pragma once

#include <QString>
#include <QtGlobal>

// Whether an image file's writer has finished it, told from its bytes. A PNG (a file that starts
// with the PNG signature) is whole once its chunks run through the end of its IEND chunk; a JPEG
// (a file that starts with the start-of-image marker) once its image data is followed by the
// end-of-image marker at the end of the file, zero bytes of padding after it allowed. A file that
// holds only the start of either signature is unfinished. Any other file, and one that cannot be
// read, counts as whole: its kind says nothing here.
// The file is read in large blocks and its chunk headers and markers are walked in memory, no
// further than `maximumBytes` read and `maximumSteps` chunks or markers walked (a JPEG's fill
// bytes and restart markers are steps too): a file too odd to judge within them is undecided, and
// its size alone must tell. Safe on any thread.
namespace ImageFileCompleteness {

enum class Verdict { whole, unfinished, undecided };

struct Check
{
    Verdict verdict = Verdict::whole;
    qint64 bytesRead = 0;
    // Chunks or markers walked.
    qint64 steps = 0;
};

// A screenshot's PNG of 8 KB chunks is walked whole up to this size; a JPEG's headers are small.
inline constexpr qint64 maximumBytes = 64 * 1024 * 1024;
inline constexpr qint64 maximumSteps = 1 << 20;

Check check(const QString& path);
// Whether the file may be taken as written to its end: a check that finds it unfinished says no.
bool isWhole(const QString& path);

} // namespace ImageFileCompleteness
