#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// How a path's bytes and its text turn into one another, without loss. Linux keeps names as bytes,
// and a name need not be UTF-8 (a Latin-1 "café.png" copied from an old disk). Qt decodes such
// bytes to U+FFFD, and the name can no longer be opened. Here each byte that is not part of valid
// UTF-8 becomes a lone low surrogate U+DC80..U+DCFF, which no valid UTF-8 text decodes to, and goes
// back to that byte: every name read from the system is opened again under the same bytes.
// Valid UTF-8 reads exactly as Qt reads it.
namespace PathEncoding {

QByteArray encode(const QString& path);
QString decode(const QByteArray& bytes);
// Whether the text holds bytes that are no UTF-8 (Qt's own file classes cannot open it).
bool hasUndecodableBytes(const QString& path);
// The text with each such byte shown as U+FFFD: valid UTF-16, for matching and for reading.
QString readable(const QString& path);
// The file URL of an absolute path, naming the file's own bytes (QUrl::fromLocalFile would name
// U+FFFD's where a byte is no UTF-8).
QUrl fileUrl(const QString& path);

} // namespace PathEncoding
